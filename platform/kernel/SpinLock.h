#pragma once

#include "platform/kernel/Irql.h"

#include <mutex>

namespace velloran::kernel {

// A spin lock: acquiring raises the caller to dispatch level, releasing restores the level
// the acquire returned. Not recursive.
class SpinLock {
public:
    [[nodiscard]] Irql acquire() {
        const Irql old = raiseIrql(Irql::Dispatch);
        mutex_.lock();
        return old;
    }
    void release(Irql old) {
        mutex_.unlock();
        lowerIrql(old);
    }

private:
    std::mutex mutex_;
};

// Holds a SpinLock for a scope; unlock() may end the hold early.
class SpinGuard {
public:
    explicit SpinGuard(SpinLock& lock) : lock_(lock), old_(lock.acquire()) {}
    ~SpinGuard() { unlock(); }
    void unlock() {
        if (held_) {
            held_ = false;
            lock_.release(old_);
        }
    }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    SpinLock& lock_;
    Irql old_;
    bool held_ = true;
};

} // namespace velloran::kernel
