#include "instruments/core/KnownModules.h"

#include "instruments/core/ModuleClassIds.h"

namespace velloran::instruments {

MeasModuleInfo TrekmodModuleInfo() {
    MeasModuleInfo i;
    i.moduleName = "Trekmod";
    i.clsid = com::makeGuid(kTrekmodClsid);
    i.progIdDescription = "Trekla over LAN.";
    i.versionIndependentProgIdDescription = "Trekla over LAN";
    i.clsidDescription = "Trekla over LAN.";
    i.typeLibrary = com::makeGuid("{F6C91E5E-EFF4-11D2-9508-E759F1224F2D}");
    i.libid = com::makeGuid("{F6C91E4F-EFF4-11D2-9508-E759F1224F2D}");
    i.models = {"T441", "T442", "T445"};
    i.recallOnlyListedCalSets = true;
    i.profileRoot = "Brisdel";
    i.profileName = "Brisdel Technologies Lumex";
    return i;
}

MeasModuleInfo DalqmodModuleInfo() {
    MeasModuleInfo i;
    i.moduleName = "Dalqmod";
    i.clsid = com::makeGuid(kDalqmodClsid);
    i.progIdDescription = "Dalqmod network analyzer.";
    i.versionIndependentProgIdDescription = "Dalqmod network analyzer.";
    i.clsidDescription = "Dalqmod network analyzer";
    i.typeLibrary = com::makeGuid("{F6C91E4F-EFF4-11D2-9508-E759F1224F2B}");
    i.libid = com::makeGuid("{F6C91E4F-EFF4-11D2-9508-E759F1224F2B}");
    i.models = {"DalqmodA", "Dalqmod"};
    // Selections, trace math, gate and transform switches, gate, peak search,
    // two-port calibration transfers and the transform range.
    i.alwaysZeroSlots = {25, 26, 27, 28, 46, 47, 48, 55, 56, 57, 58, 59, 60, 64, 65, 68};
    return i;
}

MeasModuleInfo OsselmodModuleInfo() {
    MeasModuleInfo i;
    i.moduleName = "Osselmod";
    i.clsid = com::makeGuid(kOsselmodClsid);
    i.progIdDescription = "Q316, Q327, Q338, R604 or Q349 network analyzer.";
    i.versionIndependentProgIdDescription = i.progIdDescription;
    i.clsidDescription = i.progIdDescription;
    i.typeLibrary = com::makeGuid("{F6C91E5E-EFF4-11D2-9508-E759F1224F2E}");
    i.libid = com::makeGuid("{F6C91E4F-EFF4-11D2-9508-E759F1224F2E}");
    i.models = {"QV4", "QW4", "Q338"};
    // Selections, trace math, peak search, log-magnitude format and autoscale.
    i.alwaysZeroSlots = {25, 26, 27, 28, 46, 47, 48, 59, 79, 80};
    return i;
}

} // namespace velloran::instruments
