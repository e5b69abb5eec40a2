#include "platform/kernel/Event.h"

#include "platform/kernel/Irql.h"
#include "platform/kernel/Kernel.h"

namespace velloran::kernel {

Event::Event(Kernel& kernel, Type type, bool signalled)
    : kernel_(kernel), type_(type), signalled_(signalled) {}

void Event::set() {
    // Notified under the lock: a waiter that sees the event set may destroy it at once.
    std::lock_guard lock(mutex_);
    signalled_ = true;
    cv_.notify_all();
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool Event::signalled() const {
    std::lock_guard lock(mutex_);
    return signalled_;
}

NtStatus Event::wait(std::optional<clock::Duration> timeout) {
    if (!timeout || *timeout > clock::Duration::zero())
        requirePassive("wait at dispatch level");
    std::unique_lock lock(mutex_);
    std::optional<clock::Duration> deadline;
    if (timeout)
        deadline = kernel_.now() + *timeout;
    const bool ok = kernel_.waitUntil(
        lock, cv_, [&] { return signalled_; }, deadline);
    if (!ok)
        return STATUS_TIMEOUT;
    if (type_ == Type::Synchronization)
        signalled_ = false;
    return STATUS_SUCCESS;
}

} // namespace velloran::kernel
