#pragma once

#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/kernel/DeviceInterfaces.h"
#include "platform/kernel/DeviceRegistry.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/SpinLock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velloran::kernel {

class Timer;

// The system the driver runs in: time, timers with their deferred calls, the delayed work
// queue, the cancel spin lock, pool memory, device interfaces and the devices' registry keys.
//
// Time is either real or virtual. On virtual time a wait that has seen no progress for a
// short real grace period, while no deferred call runs and no work is queued, moves the clock
// to the next point of interest (its own deadline or the earliest timer), so a 120-second wait
// takes milliseconds and a waiter never waits for a timer that is not yet due. Kernel objects
// must not outlive their kernel.
class Kernel {
public:
    Kernel();                                          // real time
    explicit Kernel(clock::VirtualClock& virtualTime); // virtual time
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    clock::Duration now() const { return clock_.now(); }
    bool virtualTime() const { return virtual_ != nullptr; }
    // Moves virtual time (no effect on real time) and lets due timers run.
    void advance(clock::Duration d);

    // Waits under `lock` until `ready()` holds (true) or `deadline` passes (false); nullopt
    // waits without limit. Callers notify `cv` when the condition may have changed.
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   const std::function<bool()>& ready, std::optional<clock::Duration> deadline);

    // A one-shot call at dispatch level after `delay` (a device's delayed completion, say).
    void schedule(clock::Duration delay, std::function<void()> call);
    // Runs `work` at passive level on the delayed work queue.
    void queueWork(std::function<void()> work);
    // Returns once no timer is due, no deferred call runs and the work queue is empty.
    void settle();

    SpinLock& cancelLock() { return cancelLock_; }
    Pool& pool() { return pool_; }
    const Pool& pool() const { return pool_; }
    DeviceInterfaces& interfaces() { return interfaces_; }
    const DeviceInterfaces& interfaces() const { return interfaces_; }
    DeviceRegistry& registry() { return registry_; }

private:
    friend class Timer;
    struct Entry {
        clock::Duration due;
        Timer* timer = nullptr;
        std::function<void()> call;
    };
    bool arm(Timer& t, clock::Duration due);
    bool disarm(Timer& t);
    void waitNotRunning(Timer& t);
    void timerLoop();
    void workLoop();
    void idleAdvance(std::optional<clock::Duration> deadline);

    clock::Clock& clock_;
    clock::VirtualClock* virtual_ = nullptr;
    Pool pool_;
    DeviceInterfaces interfaces_;
    DeviceRegistry registry_;
    SpinLock cancelLock_;

    std::mutex timerMutex_;
    std::condition_variable timerCv_;
    std::vector<Entry> entries_;
    const Timer* running_ = nullptr;
    bool runningCall_ = false;
    bool stopping_ = false;

    std::mutex workMutex_;
    std::condition_variable workCv_;
    std::deque<std::function<void()>> work_;
    bool working_ = false;

    std::thread timerThread_, workThread_;
};

} // namespace velloran::kernel
