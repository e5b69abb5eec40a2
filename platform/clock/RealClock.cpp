#include "platform/clock/RealClock.h"

#include <thread>

namespace velloran::clock {

RealClock::RealClock() : origin_(std::chrono::steady_clock::now()) {}

Duration RealClock::now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - origin_);
}

void RealClock::sleep_for(Duration d) {
    if (d > Duration::zero())
        std::this_thread::sleep_for(d);
}

Clock& realClock() {
    static RealClock* const clock = new RealClock; // outlives every static user
    return *clock;
}

} // namespace velloran::clock
