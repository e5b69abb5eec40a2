#pragma once

#include "platform/registry/Profile.h"
#include "platform/registry/Store.h"

#include <chrono>

namespace velloran::trekmod {

// The settings the handheld-analyzer driver reads: "AlwaysPresetInstrument" under the suite's
// shared Instrument key and "TimeOut" in the module's own profile section "Preferences".
// Both are read afresh at each use, so a change made by another program counts at once.
class TrekmodSettings {
public:
    TrekmodSettings(registry::Store store, registry::Profile profile);

    // Whether Preset resets the analyzer first; a missing or unreadable value counts as yes.
    bool AlwaysPreset() const;
    // The time-out of long transfers in ms; `defaultMs` when none is stored.
    int TimeOut(int defaultMs) const;
    // The bound of each wait on the analyzer: "InstrumentWaitLimit" (seconds) under the
    // shared Instrument key; missing, 0 or unreadable: the driver session's default.
    std::chrono::milliseconds WaitLimit() const;

private:
    registry::Store m_store;
    registry::Profile m_profile;
};

} // namespace velloran::trekmod
