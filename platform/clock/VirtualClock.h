#pragma once

#include "platform/clock/Clock.h"

#include <atomic>
#include <cstdint>

namespace velloran::clock {

// Virtual time for tests: starts at zero and moves only when someone sleeps on it or calls
// advance(). A driver and a simulator sharing one VirtualClock see one consistent time line.
class VirtualClock final : public Clock {
public:
    Duration now() const override;
    void sleep_for(Duration d) override; // returns at once, time moves by d (negative: no move)
    void advance(Duration d) { sleep_for(d); }

    // Number of sleep_for calls with a positive duration since construction.
    std::int64_t sleeps() const { return sleeps_.load(); }

private:
    std::atomic<std::int64_t> ticks_{0}; // nanoseconds
    std::atomic<std::int64_t> sleeps_{0};
};

} // namespace velloran::clock
