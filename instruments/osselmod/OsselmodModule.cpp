#include "instruments/osselmod/OsselmodModule.h"

#include "instruments/core/KnownModules.h"
#include "instruments/osselmod/Osselmod.h"

const velloran::instruments::MeasModuleInfo& OsselmodInfo() {
    static const velloran::instruments::MeasModuleInfo info = [] {
        auto i = velloran::instruments::OsselmodModuleInfo();
        i.makeDriver = [] { return std::unique_ptr<CMeasDriver>(new COsselmod); };
        return i;
    }();
    return info;
}
