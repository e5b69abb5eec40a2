#pragma once

// Names of the IMeas operations by slot, for late binding (DISPID = slot - 6
// for slots 7 to 54) and for call logs.
namespace velloran::instruments {

inline constexpr int kFirstMeasSlot = 7;
inline constexpr int kLastMeasSlot = 97;
inline constexpr int kLastDispatchSlot = 54;

// The operation's name for slots 7-97, else null.
const char* measOperationName(int slot);
// The slot of a named operation (exact case), or -1.
int measOperationSlot(const char* name);
// DISPID of a late-bound operation, matched without regard to case, or -1.
int measDispId(const char* name);

} // namespace velloran::instruments
