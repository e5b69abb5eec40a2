/*
 * Turns a delay into an absolute deadline and leaves arming and disarming to the kernel.
 */
#include "platform/kernel/Timer.h"

#include "platform/kernel/Kernel.h"

namespace velloran::kernel {

Timer::Timer(Kernel& kernel, std::function<void()> deferred)
    : kernel_(kernel), deferred_(std::move(deferred)) {}

Timer::~Timer() {
    kernel_.disarm(*this);
    // Disarming comes first, so only a call already started remains.
    kernel_.waitNotRunning(*this);
}

bool Timer::set(clock::Duration delay) {
    return kernel_.arm(*this, kernel_.now() + delay);
}

bool Timer::cancel() {
    return kernel_.disarm(*this);
}

} // namespace velloran::kernel
