#pragma once

#include <cstdint>

namespace velloran::kernel {

// The interrupt request level of the calling thread. Spin locks raise it to dispatch level;
// completion routines and deferred calls run there. Waiting with a time-out other than zero
// at dispatch level is a driver fault: the model ends the program, as the system would.
enum class Irql : std::uint8_t { Passive = 0, Apc = 1, Dispatch = 2 };

Irql currentIrql();
// Returns the previous level; raising below the current level is a fault.
Irql raiseIrql(Irql to);
void lowerIrql(Irql to);
// Ends the program with `what` when the caller is above passive level.
void requirePassive(const char* what);

// Raises to dispatch level for a scope (completion routines, deferred calls).
class DispatchScope {
public:
    DispatchScope() : old_(raiseIrql(Irql::Dispatch)) {}
    ~DispatchScope() { lowerIrql(old_); }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    Irql old_;
};

} // namespace velloran::kernel
