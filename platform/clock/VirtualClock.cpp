#include "platform/clock/VirtualClock.h"

namespace velloran::clock {

Duration VirtualClock::now() const { return Duration(ticks_.load()); }

void VirtualClock::sleep_for(Duration d) {
    if (d <= Duration::zero())
        return;
    ticks_.fetch_add(d.count());
    sleeps_.fetch_add(1);
}

} // namespace velloran::clock
