#include "instruments/core/InstrumentChoice.h"

#include "instruments/core/MeasModuleInfo.h"
#include "platform/com/ClassRegistry.h"

std::vector<InstrumentModule> ListInstrumentModules(const velloran::registry::Store& store) {
    namespace com = velloran::com;
    std::vector<InstrumentModule> modules;
    for (const com::CLSID& clsid :
         com::classesInCategory(store, velloran::instruments::kNetworkAnalyzerCategory)) {
        InstrumentModule m;
        m.clsid = com::toString(clsid);
        const std::string description = com::classDescription(store, clsid);
        m.description = description.empty() ? m.clsid : description;
        modules.push_back(std::move(m));
    }
    return modules;
}
