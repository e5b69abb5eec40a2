#pragma once

#include <chrono>

namespace velloran::clock {

// Time as the drivers and the simulator see it: a monotonic count from an arbitrary origin.
using Duration = std::chrono::nanoseconds;

// Every deliberate wait of an instrument driver (pacing, settling, completion polls) goes
// through a Clock, so that tests can run the same code on virtual time without sleeping.
// Implementations must be safe to call from several threads at once.
class Clock {
public:
    virtual ~Clock() = default;

    // Time since this clock's origin.
    virtual Duration now() const = 0;

    // Lets `d` pass: a real clock blocks the calling thread, a virtual one advances at once.
    virtual void sleep_for(Duration d) = 0;
};

// The process-wide real clock (std::chrono::steady_clock); never destroyed.
Clock& realClock();

} // namespace velloran::clock
