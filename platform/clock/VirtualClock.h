#pragma once

#include "platform/clock/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace velloran::clock {

// Virtual time for tests: starts at zero and moves only when someone sleeps on it or calls
// advance(). A driver and a simulator sharing one VirtualClock see one consistent time line.
class VirtualClock final : public Clock {
public:
    Duration now() const override;
    // Returns at once, time moves by d (negative: no move). The settle step, when set, runs
    // first, so a peer on another thread has handled what it was sent before time moves.
    void sleep_for(Duration d) override;
    // Moves time without the settle step (for the peer's own delays).
    void advance(Duration d);

    // A step run at the start of each sleep_for, e.g. "wait until the simulator is idle".
    void setSettle(std::function<void()> settle);

    // Number of sleep_for calls with a positive duration since construction.
    std::int64_t sleeps() const { return sleeps_.load(); }

private:
    std::atomic<std::int64_t> ticks_{0}; // nanoseconds
    std::atomic<std::int64_t> sleeps_{0};
    std::mutex settleMutex_;
    std::function<void()> settle_;
};

} // namespace velloran::clock
