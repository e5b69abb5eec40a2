#pragma once
// The analyzer simulator as the peer of a test: a server on free loopback ports with the
// SCPI command language, on a virtual clock shared with the code under test. Before the
// clock moves, the simulator has carried out every message sent to it, so the time stamps of
// its log are exact.

#include "platform/clock/VirtualClock.h"
#include "sim/vna/ScpiPersonality.h"
#include "sim/vna/Server.h"

#include <memory>
#include <string>

namespace velloran::testing {

// The links a controller reaches the simulator by; test suites over every link take this as
// their parameter.
enum class Link { Socket, Hislip, Vxi11 };

inline const char* linkName(Link link) {
    switch (link) {
    case Link::Socket:
        return "Socket";
    case Link::Hislip:
        return "Hislip";
    case Link::Vxi11:
        break;
    }
    return "Vxi11";
}

// For INSTANTIATE_TEST_SUITE_P: test names by link.
struct LinkNames {
    template <class Info> std::string operator()(const Info& info) const {
        return linkName(info.param);
    }
};

struct SimulatorPeer {
    explicit SimulatorPeer(sim::AnalyzerConfig config = {},
                           std::unique_ptr<sim::Personality> personality = nullptr)
        : server(std::move(config),
                 personality ? std::move(personality) : std::make_unique<sim::ScpiPersonality>(),
                 clock) {
        clock.setSettle([this] { server.waitUntilIdle(); });
    }
    ~SimulatorPeer() { clock.setSettle({}); }

    std::string resource(Link link) const {
        switch (link) {
        case Link::Socket:
            return server.socketResource();
        case Link::Hislip:
            return server.hislipResource();
        case Link::Vxi11:
            break;
        }
        return server.vxi11Resource();
    }
    SimulatorPeer(const SimulatorPeer&) = delete;
    SimulatorPeer& operator=(const SimulatorPeer&) = delete;

    clock::VirtualClock clock;
    sim::Server server;
};

} // namespace velloran::testing
