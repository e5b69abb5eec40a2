// Plot values of a 100,001-point trace in each of the 19 formats, next to a bare loop that
// computes 20 log10|z| over the same points; and a limit test over 100,001 points and ten
// segments. Run on one core: taskset -c 2 velloran_bench_chart_model.

#include "chart/limit/LimitTestMgr.h"
#include "chart/trace/NewTrace.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 100001;

// A smooth reflection with a slowly turning phase: every format has work to do.
struct Sweep {
    std::vector<double> f;
    std::vector<CComplex> s;
    Sweep() {
        f.resize(kPoints);
        s.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            f[i] = 1e9 + 1e5 * i;
            const double m = 0.2 + 0.7 * std::fabs(std::sin(i * 1e-4));
            const double p = -i * 2e-3;
            s[i] = CComplex(m * std::cos(p), m * std::sin(p));
        }
    }
};

const Sweep& TheSweep() {
    static const Sweep sweep;
    return sweep;
}

void BareLogMagLoop(benchmark::State& state) {
    const Sweep& w = TheSweep();
    std::vector<double> y(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            y[i] = 20.0 * std::log10(std::hypot(w.s[i].re, w.s[i].im));
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BareLogMagLoop)->Unit(benchmark::kMicrosecond);

// The same with the magnitude as a plain square root (no overflow guard), the cheaper form.
void BareLogMagLoopSqrt(benchmark::State& state) {
    const Sweep& w = TheSweep();
    std::vector<double> y(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            y[i] = 20.0 * std::log10(std::sqrt(w.s[i].re * w.s[i].re + w.s[i].im * w.s[i].im));
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BareLogMagLoopSqrt)->Unit(benchmark::kMicrosecond);

void TraceValues(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const Sweep& w = TheSweep();
    CDataContainerMgr registry;
    CDataContainer* c = registry.Create();
    c->type = format <= 8 ? 8 : 21;
    c->SetFrequencies(w.f);
    if (c->type == 8) {
        c->SetData(CDataContainer::kPermittivityKey, w.s);
        c->SetData(CDataContainer::kPermeabilityKey, w.s);
    } else {
        c->SetData(21, w.s);
    }
    c->valid = true;
    c->AddRef();
    CNewTrace trace;
    trace.SetDataKind(c->type == 8 ? 1 : 2);
    trace.SetType(CNewTrace::kTypeData);
    trace.SetDataContainer(c);
    trace.SetPlotFormat(format);
    for (auto _ : state) {
        trace.UpdateData();
        benchmark::DoNotOptimize(trace.GetYValues().data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(TraceValues)->DenseRange(0, 18)->Unit(benchmark::kMicrosecond);

void LimitTest(benchmark::State& state) {
    const Sweep& w = TheSweep();
    CLimitTestMgr mgr;
    mgr.SetAllChannels(false);
    mgr.SetTestOn(1, true);
    // Ten connected segments over the sweep, alternating levels.
    LimitLine line;
    line.format = 9;
    for (int k = 0; k <= 10; ++k)
        line.points.push_back(
            {w.f.front() + (w.f.back() - w.f.front()) * k / 10.0, k % 2 == 0 ? -3.0 : -1.0, true});
    mgr.SetLines(1, {line});
    std::vector<double> y(kPoints);
    for (int i = 0; i < kPoints; ++i)
        y[i] = 20.0 * std::log10(std::hypot(w.s[i].re, w.s[i].im));
    LimitTestResult out;
    for (auto _ : state) {
        mgr.RunTest(1, 9, w.f, y, out);
        benchmark::DoNotOptimize(out.pointResults.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(LimitTest)->Unit(benchmark::kMicrosecond);

} // namespace
