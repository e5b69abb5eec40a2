#pragma once

#include <cstddef>
#include <iterator>

// The IMeas operations by slot (MeasOperationList.h), for late binding
// (DISPID = slot - 6 for slots 7 to 54), call logs and tests.
namespace velloran::instruments {

inline constexpr int kFirstMeasSlot = 7;
inline constexpr int kLastMeasSlot = 97;
inline constexpr int kLastDispatchSlot = 54;

// The slot of each operation by name: MeasSlot::Init is 9.
struct MeasSlot {
#define MEAS_OPERATION(slot, name, params, args, answer) static constexpr int name = slot;
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION
};

struct MeasOperation {
    int slot;
    const char* name;
    int dispId; // -1: not named to late binding
};

inline constexpr MeasOperation kMeasOperations[] = {
#define MEAS_OPERATION(slot, name, params, args, answer)                                           \
    {slot, #name, (slot) <= kLastDispatchSlot ? (slot)-6 : -1},
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION
};

// The function table is laid out in list order, so the list's slots must count up from
// the first without a gap.
constexpr bool measSlotsConsecutive() {
    for (std::size_t i = 0; i < std::size(kMeasOperations); ++i)
        if (kMeasOperations[i].slot != kFirstMeasSlot + static_cast<int>(i))
            return false;
    return true;
}
static_assert(measSlotsConsecutive(), "MeasOperationList.h: slots out of order");
static_assert(std::size(kMeasOperations) == kLastMeasSlot - kFirstMeasSlot + 1);

// The operation's name for slots 7-97, else null.
const char* measOperationName(int slot);
// The slot of a named operation (exact case), or -1.
int measOperationSlot(const char* name);
// DISPID of a late-bound operation, matched without regard to case, or -1.
int measDispId(const char* name);

} // namespace velloran::instruments
