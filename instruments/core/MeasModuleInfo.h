#pragma once

#include "instruments/core/MeasDriver.h"
#include "platform/com/Guid.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

namespace velloran::instruments {

// The identity of the Meas COM class shared by all modules.
inline constexpr com::Guid kInstrumentTypeLibrary =
    com::makeGuid("{F6C91E4F-EFF4-11D2-9508-E759F1224F5A}"); // INSTRUMENTLib
inline constexpr com::CLSID kTypeLibraryMeasClsid =
    com::makeGuid("{F6C91E5E-EFF4-11D2-9508-E759F1224F5A}"); // declared, never created
inline constexpr com::CATID kNetworkAnalyzerCategory =
    com::makeGuid("{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}");
inline constexpr const char* kNetworkAnalyzerCategoryName = "Network analyzer";

// Everything that makes one instrument module different from the next, apart
// from its driver's commands.
struct MeasModuleInfo {
    std::string moduleName; // "Trekmod": ProgIDs are <name>.Meas.1 and <name>.Meas
    com::CLSID clsid;
    std::string progIdDescription;                   // of <name>.Meas.1
    std::string versionIndependentProgIdDescription; // of <name>.Meas
    std::string clsidDescription;                    // of the CLSID key
    com::Guid typeLibrary;                           // the module's TypeLib entry
    com::Guid libid;                                 // given to the module at start

    // Texts of the identification that OpenCardInst accepts, tried in order.
    std::vector<std::string> models;
    // Slots whose result is 0 whatever the driver answered, besides those of
    // every module (Setup_inst, ReadStartFrequency, ReadNumPoints,
    // ReadStopFrequency, SetDisplayScale).
    std::vector<int> alwaysZeroSlots;
    // RecallCalSet first looks the name up in the module's own cal-set list
    // and answers 1 without a command when it is not there.
    bool recallOnlyListedCalSets = false;

    // The module's profile (Software\<root>\<name>); empty: the suite's root and
    // the module name.
    std::string profileRoot;
    std::string profileName;

    // Makes the driver of one new Meas object.
    std::unique_ptr<CMeasDriver> (*makeDriver)() = nullptr;

    std::bitset<98> alwaysZero() const;
};

} // namespace velloran::instruments
