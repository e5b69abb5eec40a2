// Reading a trace through the Dalqmod driver from the simulator over HiSLIP: the FORM3
// transfer, its byte order and the simulator's own work, with the driver's waits on
// virtual time so that only the work is measured.
#include "instruments/dalqmod/Dalqmod.h"
#include "instruments/dalqmod/DalqmodModule.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"

#include <benchmark/benchmark.h>

namespace {

void RetMeasOf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    velloran::testing::MeasOnPeer<CDalqmod> m(
        DalqmodInfo(), velloran::testing::mnemonicConfig("VELLORAN DalqmodA BENCH 1.0"));
    if (m.meas->OpenCardInst() != 0) {
        state.SkipWithError("no analyzer");
        return;
    }
    std::vector<double> f(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        f[static_cast<std::size_t>(i)] = 1e9 + 1e6 * i;
    m.meas->Setup_inst(f.data(), n, 0);
    m.meas->SetS21();
    m.meas->Hold();
    CData d = velloran::testing::sized(n);
    for (auto _ : state) {
        if (m.meas->RetMeas(&d) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(d.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(RetMeasOf)->Arg(51)->Arg(801)->Arg(1601)->Unit(benchmark::kMicrosecond);
