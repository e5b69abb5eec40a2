#pragma once
// The analyzer simulator with the mnemonic language as the peer of a test, over
// HiSLIP or VXI-11, on a virtual clock shared with the code under test; and the simulator's log as
// short texts: messages as sent, "#A[n]" for a FORM3 block of n points, "<n bytes>" for
// other binary messages, "STB" for a status-byte read and "CLEAR" for a device clear.

#include "sim/mnemonic/MnemonicPersonality.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <string>
#include <vector>

namespace velloran::testing {

inline sim::AnalyzerConfig mnemonicConfig(std::string identification) {
    sim::AnalyzerConfig c;
    c.identification = std::move(identification);
    c.minFrequency = 30e3;
    c.maxFrequency = 6e9;
    return c;
}

struct MnemonicPeer {
    explicit MnemonicPeer(sim::AnalyzerConfig config,
                          sim::MnemonicPersonality::Options options = {}, Link link = Link::Hislip)
        : mnemonic(new sim::MnemonicPersonality(std::move(options))),
          peer(std::move(config), std::unique_ptr<sim::Personality>(mnemonic)), link(link) {}

    std::string resource() const { return peer.resource(link); }
    // The log since the last clear, once every message sent has been carried out.
    std::vector<std::string> log() {
        peer.server.waitUntilIdle();
        std::vector<std::string> out;
        for (const sim::LogEntry& e : peer.server.log().entries()) {
            using K = sim::LogEntry::Kind;
            if (e.kind == K::StatusQuery)
                out.push_back("STB");
            else if (e.kind == K::DeviceClear)
                out.push_back("CLEAR");
            else if (e.kind == K::Message)
                out.push_back(render(e.text));
        }
        return out;
    }
    void clearLog() {
        peer.server.waitUntilIdle();
        peer.server.log().clear();
    }
    template <typename F> auto with(F&& f) {
        return peer.server.withAnalyzer([&](sim::Analyzer& a) { return f(*mnemonic, a); });
    }

    static std::string render(const std::string& text) {
        if (text.empty())
            return "<0 bytes>";
        if (text.size() >= 4 && text[0] == '#' && text[1] == 'A') {
            const std::size_t bytes = (std::size_t(static_cast<unsigned char>(text[2])) << 8) |
                                      static_cast<unsigned char>(text[3]);
            return "#A[" + std::to_string(bytes / 16) + "]";
        }
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                return "<" + std::to_string(text.size()) + " bytes>";
        return text;
    }

    sim::MnemonicPersonality* mnemonic; // owned by the server
    SimulatorPeer peer;
    Link link;
};

} // namespace velloran::testing
