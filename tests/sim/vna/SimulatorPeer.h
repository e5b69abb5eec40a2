#pragma once
// The analyzer simulator as the peer of a test: a server on free loopback ports with the
// SCPI command language, on a virtual clock shared with the code under test. Before the
// clock moves, the simulator has carried out every message sent to it, so the time stamps of
// its log are exact.

#include "platform/clock/VirtualClock.h"
#include "sim/vna/ScpiPersonality.h"
#include "sim/vna/Server.h"

#include <memory>

namespace velloran::testing {

struct SimulatorPeer {
    explicit SimulatorPeer(sim::AnalyzerConfig config = {},
                           std::unique_ptr<sim::Personality> personality = nullptr)
        : server(std::move(config),
                 personality ? std::move(personality) : std::make_unique<sim::ScpiPersonality>(),
                 clock) {
        clock.setSettle([this] { server.waitUntilIdle(); });
    }
    ~SimulatorPeer() { clock.setSettle({}); }
    SimulatorPeer(const SimulatorPeer&) = delete;
    SimulatorPeer& operator=(const SimulatorPeer&) = delete;

    clock::VirtualClock clock;
    sim::Server server;
};

} // namespace velloran::testing
