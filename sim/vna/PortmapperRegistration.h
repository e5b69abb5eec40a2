#pragma once

#include <cstdint>
#include <mutex>

namespace velloran::sim {

// The simulator's VXI-11 core channel in the system's portmapper (rpcbind), so that a stock
// client, which asks port 111 where the channel is, finds it. Registered when a portmapper
// answers on its local socket (no privilege is needed there), withdrawn by withdraw() or the
// destructor; an entry left by a simulator that ended without withdrawing (its port no
// longer served) is replaced. Only what this object registered is ever withdrawn.
class PortmapperRegistration {
public:
    enum class Outcome {
        NoPortmapper, // none runs: nothing registered
        Registered,
        Taken,   // another live server holds the core channel's entry
        Refused, // the portmapper did not take the entry
    };

    explicit PortmapperRegistration(std::uint16_t corePort); // TCP port on 127.0.0.1
    ~PortmapperRegistration();
    PortmapperRegistration(const PortmapperRegistration&) = delete;
    PortmapperRegistration& operator=(const PortmapperRegistration&) = delete;

    Outcome outcome() const { return outcome_; }
    void withdraw(); // once; safe from any thread
    static const char* describe(Outcome outcome);

private:
    Outcome outcome_ = Outcome::NoPortmapper;
    std::mutex mutex_;
    bool registered_ = false;
};

} // namespace velloran::sim
