#pragma once

#include "platform/clock/Clock.h"

namespace velloran::clock {

// Wall-time clock on std::chrono::steady_clock; sleep_for really blocks.
class RealClock final : public Clock {
public:
    RealClock();
    Duration now() const override;
    void sleep_for(Duration d) override;

private:
    std::chrono::steady_clock::time_point origin_;
};

} // namespace velloran::clock
