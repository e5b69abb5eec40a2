// The GRL computation at 1,601 points with an analyzer that answers at once: the channel's own
// share of the calibration (the algebra, the term arrays, the bookkeeping of every call).

#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using velloran::instruments::FakeMeas;

// The real part grows and the imaginary part shrinks by 1e-4 of its value per point, so
// neighbouring points differ. At index 1600 the factors are 1.16 and 0.84.
std::vector<CComplex> Trace(int n, double re, double im) {
    std::vector<CComplex> t;
    for (int i = 0; i < n; ++i) {
        t.emplace_back(re * (1.0 + 1e-4 * i), im * (1.0 - 1e-4 * i));
    }
    return t;
}

void BM_ComputeGrl(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    velloran::op::ScriptedOperator ops;
    // Declared after ops, so it is destroyed first and never outlives the operator it refers to.
    velloran::op::ScopedOperator use(ops);
    auto meas = FakeMeas::create();
    meas->setNumber("ReadNumPoints", n);
    meas->setNumber("ReadStartFrequency", 8e9);
    meas->setNumber("ReadStopFrequency", 12e9);
    meas->setNumber("FindTimeDomainPeak", 3e-9);
    meas->setTrace("S11", Trace(n, -0.9, 0.1));
    meas->setTrace("S22", Trace(n, -0.85, -0.1));
    meas->setTrace("S21", Trace(n, 0.6, -0.5));
    meas->setTrace("S12", Trace(n, 0.58, -0.52));
    CLine line;
    line.holder.holderType = FREESPACE;
    line.holder.lengthUnit = 4;
    line.holder.holderLength = 0.1;
    // The arrays of both standards get the same n that the analyzer reports as its number of
    // points.
    for (CData* a : line.standards.plate.All()) {
        a->SetSize(n);
    }
    for (CData* a : line.standards.empty.All()) {
        a->SetSize(n);
    }
    line.instrument = meas.get();
    for (auto _ : state) {
        // Clearing the recorded calls keeps them from piling up over the iterations; its cost is
        // part of the timing.
        meas->clearCalls();
        benchmark::DoNotOptimize(line.ComputeGrl());
    }
    // The line holds a plain pointer to the analyzer that meas manages, so it is detached before
    // either is destroyed.
    line.instrument = nullptr;
}
BENCHMARK(BM_ComputeGrl)->Arg(1601)->Unit(benchmark::kMillisecond);

} // namespace
