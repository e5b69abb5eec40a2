#pragma once

#include "platform/clock/Clock.h"
#include "platform/kernel/NtStatus.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace velloran::kernel {

class Kernel;

// A kernel event. A notification event stays signalled until reset; a synchronization event
// lets one waiter through and resets itself.
class Event {
public:
    enum class Type { Notification, Synchronization };

    Event(Kernel& kernel, Type type, bool signalled);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool signalled() const;

    // STATUS_SUCCESS when signalled, STATUS_TIMEOUT when `timeout` passed first; nullopt
    // waits without limit. A wait with a time-out other than zero needs passive level.
    NtStatus wait(std::optional<clock::Duration> timeout = std::nullopt);

private:
    Kernel& kernel_;
    Type type_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_;
};

} // namespace velloran::kernel
