#include "instruments/trekmod/TrekmodSettings.h"

#include "instruments/core/WaitLimit.h"
#include "platform/registry/InstrumentKey.h"

namespace velloran::trekmod {

TrekmodSettings::TrekmodSettings(registry::Store store, registry::Profile profile)
    : m_store(std::move(store)), m_profile(std::move(profile)) {}

bool TrekmodSettings::AlwaysPreset() const {
    return registry::dwordOr(m_store, registry::kInstrumentKey,
                             registry::instrument::kAlwaysPresetInstrument,
                             registry::instrument::kAlwaysPresetInstrumentDefault) != 0;
}

int TrekmodSettings::TimeOut(int defaultMs) const {
    const int ms = m_profile.getInt("Preferences", "TimeOut", defaultMs);
    return ms < 0 ? defaultMs : ms; // a DWORD beyond the int range is no usable time-out
}

} // namespace velloran::trekmod

namespace velloran::trekmod {

std::chrono::milliseconds TrekmodSettings::WaitLimit() const {
    return instruments::WaitLimitSetting(m_store);
}

} // namespace velloran::trekmod
