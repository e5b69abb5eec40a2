#include "instruments/core/MeasModuleInfo.h"

namespace velloran::instruments {

std::bitset<98> MeasModuleInfo::alwaysZero() const {
    std::bitset<98> slots;
    for (int slot : {11, 22, 23, 24, 90})
        slots.set(static_cast<std::size_t>(slot));
    for (int slot : alwaysZeroSlots)
        if (slot >= 0 && slot < 98)
            slots.set(static_cast<std::size_t>(slot));
    return slots;
}

} // namespace velloran::instruments
