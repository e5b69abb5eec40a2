/*
 * Reads and inverts on/off values under the shared instrument key, treating any nonzero number as
 * on.
 */
#include "app/frame/InstrumentToggles.h"

#include "platform/registry/InstrumentKey.h"

#include <string>

namespace frame {

bool InstrumentToggleSet(const velloran::registry::Store& store, std::string_view name) {
    return velloran::registry::dwordOr(store, velloran::registry::kInstrumentKey, name, 1) != 0;
}

void ToggleInstrumentValue(velloran::registry::Store& store, std::string_view name) {
    const std::string path(velloran::registry::kInstrumentKey);
    if (!store.keyExists(path))
        return;
    // A missing value reads as 1, so its first toggle writes 0; a stored 5 also becomes 0.
    store.setDword(path, name, InstrumentToggleSet(store, name) ? 0 : 1);
}

} // namespace frame
