#pragma once

#include <bitset>
#include <string_view>

// Which instrument module is selected and what that switches in the programs, made in one
// place from the module's "INSTRUMENT CLSID" text (ModuleClassIds.h) and asked where the
// behaviour differs. Ask for the capability the behaviour depends on, not for the family:
// two families may share a capability, and a new family only needs its row.
//
// Recognition is a plain, case-sensitive substring search for each family's identifier
// (without its braces) in the text, so surrounding text does not matter and a text naming
// two identifiers is of both families. Osselmod, an unknown text and an empty one have no
// capability of their own and keep the default of every switch.
//
// To add a family: a ModuleFamily value, its identifier in ModuleClassIds.h, and its row in
// ModuleIdentity.cpp with the capabilities it grants and the default ones it withholds.
namespace velloran::instruments {

enum class ModuleFamily {
    None,         // an empty text: no module selected
    Unknown,      // a text naming no known identifier
    NamedCalSets, // the analyzers with named cal sets ("...4F5F" or "...4F6A", outside the suite)
    Module6E,     // "...4F6E", outside the suite
    Dalqmod,
    Trekmod,
    Osselmod,
    Module6F, // "...4F6F", outside the suite
};
inline constexpr int kModuleFamilyCount = 8;

enum class ModuleCapability {
    // The analyzer keeps its cal sets by name: the cal-set save pages take a typed name, the
    // Select Cal Set page offers interpolation and the wizard, and the calibration check of
    // the trigger sequence runs through the Select Cal Set sheet.
    NamedCalSets,
    // "Select Cal Set..." runs on the analyzer.
    CalSetSelection,
    // Error terms are read back from the analyzer and uploaded to it (the upload commands,
    // the upload offered after a setup file is loaded).
    ErrorTermTransfer,
    // The analyzer's port count is asked when it is connected.
    PortCountQuery,
    // IF bandwidth and source power are set, on every analyzer of the family.
    IfbwAndPower,
    // IF bandwidth and source power are set on the family's models that have them.
    IfbwAndPowerByModel,
    // The analyzer sweeps linearly only: a logarithmic sweep becomes linear before set-up.
    LinearSweepOnly,
    // Default capabilities (every family but those withholding them):
    // the analyzer's settings are verified against the channel,
    SettingsVerification,
    // the model's S-parameter is selected on the analyzer,
    ParameterSelection,
    // the trigger sequence checks the calibration.
    CalibrationCheck,
};
inline constexpr int kModuleCapabilityCount = 10;

class ModuleIdentity {
public:
    // No module selected.
    ModuleIdentity();
    static ModuleIdentity fromClsid(std::string_view clsidText);

    // The family named first in ModuleFamily order: None for an empty text, Unknown for one
    // naming no identifier.
    ModuleFamily family() const;
    // The text names the family's identifier (or is empty, or names none, for None, Unknown).
    bool is(ModuleFamily family) const;
    bool has(ModuleCapability capability) const;

private:
    std::bitset<kModuleFamilyCount> families_;
    std::bitset<kModuleCapabilityCount> capabilities_;
};

} // namespace velloran::instruments
