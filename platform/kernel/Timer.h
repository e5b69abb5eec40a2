#pragma once

#include "platform/clock/Clock.h"

#include <functional>

namespace velloran::kernel {

class Kernel;

// A one-shot timer with its deferred call, which runs at dispatch level on the kernel's
// timer thread. The destructor disarms the timer and waits for a call in progress.
class Timer {
public:
    Timer(Kernel& kernel, std::function<void()> deferred);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Arms for `delay` from now; true when the timer was already armed (it is re-armed).
    bool set(clock::Duration delay);
    // True when the timer was armed and is now disarmed before its call started.
    bool cancel();

private:
    friend class Kernel;
    void fire() { deferred_(); }
    Kernel& kernel_;
    std::function<void()> deferred_;
};

} // namespace velloran::kernel
