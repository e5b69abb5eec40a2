#include "instruments/dalqmod/DalqmodModule.h"

#include "instruments/core/KnownModules.h"
#include "instruments/dalqmod/Dalqmod.h"

const velloran::instruments::MeasModuleInfo& DalqmodInfo() {
    static const velloran::instruments::MeasModuleInfo info = [] {
        auto i = velloran::instruments::DalqmodModuleInfo();
        i.makeDriver = [] { return std::unique_ptr<CMeasDriver>(new CDalqmod); };
        return i;
    }();
    return info;
}
