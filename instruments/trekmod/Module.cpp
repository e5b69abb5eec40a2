// The Trekmod module library: the Meas class for the handheld analyzers.
#include "instruments/core/InstrumentModule.h"
#include "instruments/core/KnownModules.h"
#include "instruments/trekmod/Q36x.h"
#include "platform/clock/Clock.h"

namespace {

std::unique_ptr<CMeasDriver> makeDriver() {
    const CInstrumentApp* app = CInstrumentApp::Get();
    velloran::trekmod::TrekmodSettings settings(velloran::registry::Store::user(),
                                                app->GetProfile());
    return std::make_unique<CQ36x>(velloran::clock::realClock(), std::move(settings));
}

const velloran::instruments::MeasModuleInfo& TrekmodInfo() {
    static const velloran::instruments::MeasModuleInfo info = [] {
        auto i = velloran::instruments::TrekmodModuleInfo();
        i.makeDriver = &makeDriver;
        return i;
    }();
    return info;
}

} // namespace

VELLORAN_INSTRUMENT_MODULE(TrekmodInfo())
