#pragma once

#include "platform/visa/Transport.h"

#include <functional>

namespace velloran::visa {

// A check that every wait on an instrument asks while it waits, at least every
// kInterruptSlice and with how long the wait has lasted: when it answers true the wait ends
// at once with ErrorAbort (the operator gave the operation up). The check is installed for the calling thread for the length of
// one session call (Session::setInterrupt), so a transport needs no reference to it; waits
// on another thread are not affected.
using Interrupt = std::function<bool(Milliseconds waited)>;

inline constexpr Milliseconds kInterruptSlice{100};

class ScopedInterrupt {
public:
    explicit ScopedInterrupt(const Interrupt* check);
    ~ScopedInterrupt();
    ScopedInterrupt(const ScopedInterrupt&) = delete;
    ScopedInterrupt& operator=(const ScopedInterrupt&) = delete;

private:
    const Interrupt* previous_;
};

// Asks the check in force on this thread; false when there is none.
bool interrupted(Milliseconds waited);

} // namespace velloran::visa
