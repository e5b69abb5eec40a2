// Reading a module's first 256 KiB through kusbtmc: fetched from the module, and again from
// the block cache.
#include "sim/usbcal/ModuleRack.h"
#include "usbcal/KernelModuleBus.h"
#include "usbcal/VexadrvrApp.h"
#include "usbcal/vexlink.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

using namespace velloran;

namespace {

struct Bench {
    explicit Bench(int level) {
        ::setenv("XDG_RUNTIME_DIR", "/tmp", 0);
        sim::CalibrationModule::Identity id;
        id.level = level;
        id.product = static_cast<std::uint16_t>(0x0C00 + level);
        id.revision = level == 3 ? 0x0260 : 0x0103;
        rack.plug(id);
        app = std::make_shared<usbcal::VexadrvrApp>(bus, usbcal::HardwareIds::testValues(),
                                                    std::make_shared<usbcal::FileLock>());
        app->start();
        usbcal::installApp(app);
    }
    ~Bench() {
        usbcal::installApp(nullptr);
        app.reset();
    }
    sim::ModuleRack rack;
    usbcal::KernelModuleBus bus{rack.kernel()};
    std::shared_ptr<usbcal::VexadrvrApp> app;
};

void ReadModuleFromTheModule(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    std::vector<unsigned char> buffer(262144);
    for (auto _ : state) {
        b.app->enumerateModules(); // an empty cache each time
        benchmark::DoNotOptimize(ReadModule(buffer.data(), 0, 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 262144);
}
BENCHMARK(ReadModuleFromTheModule)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void ReadModuleFromTheCache(benchmark::State& state) {
    Bench b(3);
    std::vector<unsigned char> buffer(262144);
    ReadModule(buffer.data(), 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadModule(buffer.data(), 0, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 262144);
}
BENCHMARK(ReadModuleFromTheCache)->Unit(benchmark::kMicrosecond);

} // namespace
