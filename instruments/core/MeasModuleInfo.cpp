#include "instruments/core/MeasModuleInfo.h"

#include "instruments/core/MeasOperations.h"

namespace velloran::instruments {

std::bitset<98> MeasModuleInfo::alwaysZero() const {
    std::bitset<98> slots;
    for (int slot : {MeasSlot::Setup_inst, MeasSlot::ReadStartFrequency, MeasSlot::ReadNumPoints,
                     MeasSlot::ReadStopFrequency, MeasSlot::SetDisplayScale})
        slots.set(static_cast<std::size_t>(slot));
    for (int slot : alwaysZeroSlots)
        if (slot >= 0 && slot < 98)
            slots.set(static_cast<std::size_t>(slot));
    return slots;
}

} // namespace velloran::instruments
