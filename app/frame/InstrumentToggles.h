#pragma once
// The two toggles of the shared "Instrument" key that the Preferences menu of every method
// application shows: "Always Preset Instrument" (read by the instrument modules' preset) and
// "Single Sweep". A value that is missing or of another type counts as 1.

#include "platform/registry/Store.h"

#include <string_view>

namespace frame {

// The value read as the menu's check mark shows it.
bool InstrumentToggleSet(const velloran::registry::Store& store, std::string_view name);
// Writes the inverse of the value read. The key is opened, never created: without it (no
// analyzer was ever connected) nothing changes.
void ToggleInstrumentValue(velloran::registry::Store& store, std::string_view name);

} // namespace frame
