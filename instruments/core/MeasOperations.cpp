#include "instruments/core/MeasOperations.h"

#include <cstring>
#include <strings.h>

namespace velloran::instruments {

const char* measOperationName(int slot) {
    if (slot < kFirstMeasSlot || slot > kLastMeasSlot)
        return nullptr;
    return kMeasOperations[slot - kFirstMeasSlot].name;
}

int measOperationSlot(const char* name) {
    if (!name)
        return -1;
    for (const MeasOperation& op : kMeasOperations)
        if (std::strcmp(op.name, name) == 0)
            return op.slot;
    return -1;
}

int measDispId(const char* name) {
    if (!name)
        return -1;
    for (const MeasOperation& op : kMeasOperations)
        if (op.dispId > 0 && ::strcasecmp(op.name, name) == 0)
            return op.dispId;
    return -1;
}

} // namespace velloran::instruments
