#include "platform/clock/VirtualClock.h"

namespace velloran::clock {

Duration VirtualClock::now() const {
    return Duration(ticks_.load());
}

void VirtualClock::sleep_for(Duration d) {
    if (d <= Duration::zero())
        return;
    std::function<void()> settle;
    {
        std::lock_guard lock(settleMutex_);
        settle = settle_;
    }
    if (settle)
        settle();
    advance(d);
}

void VirtualClock::advance(Duration d) {
    if (d <= Duration::zero())
        return;
    ticks_.fetch_add(d.count());
    sleeps_.fetch_add(1);
}

void VirtualClock::setSettle(std::function<void()> settle) {
    std::lock_guard lock(settleMutex_);
    settle_ = std::move(settle);
}

} // namespace velloran::clock
