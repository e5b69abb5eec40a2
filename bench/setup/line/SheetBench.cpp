// Discontinuity detection on a chart refresh, the calculator's curves, and Apply of the
// sheet on large sweeps.

#include "engine/line/Line.h"
#include "setup/line/sheet/DiscontinuityDetector.h"
#include "setup/line/sheet/LineSetup.h"
#include "setup/line/sheet/SampleLengthCalc.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

// e' of a long sample with a spike at each of its half-wavelength resonances.
void DetectorOnResonantSweep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> f(n);
    std::vector<CComplex> eps(n), mu(n, CComplex(1.0, 0.0));
    const double length = 0.5; // m: 300 resonances up to 20 GHz at e' = 4
    const double f1 = 299792458.0 / (2 * length * 2.0);
    for (int i = 0; i < n; ++i) {
        f[i] = 100e6 + (20e9 - 100e6) * i / (n - 1);
        const double phase = std::remainder(f[i] / f1, 1.0);
        eps[i] = CComplex(4.0 + 0.01 / (std::fabs(phase) + 1e-3), 0.0);
    }
    std::vector<IndexRange> ranges;
    for (auto _ : state) {
        CDiscontinuityDetector detector(0.0, length, 0.001, 3.0, f, eps, mu);
        detector.FindOmitRanges(ranges);
        benchmark::DoNotOptimize(ranges.data());
    }
    state.counters["ranges"] = static_cast<double>(ranges.size());
}
BENCHMARK(DetectorOnResonantSweep)->Arg(1601)->Arg(100001)->Unit(benchmark::kMillisecond);

void SampleLengthCurvesOfAGuide(benchmark::State& state) {
    SampleLengthInput in;
    in.waveguide = true;
    in.widthMm = 22.86;
    in.epsR = 4.0;
    in.points = static_cast<int>(state.range(0));
    in.start = 1e9;
    in.stop = 20e9;
    SampleLengthCurves out;
    for (auto _ : state) {
        samplelength::Calculate(in, out);
        benchmark::DoNotOptimize(out.half.data());
    }
}
BENCHMARK(SampleLengthCurvesOfAGuide)->Arg(100001)->Unit(benchmark::kMillisecond);

// Apply with a changed sweep: the record into the channel and its frequency list rebuilt
// (32001 points, the most a channel without an analyzer takes).
void ApplyChangedSweep(benchmark::State& state) {
    CLine line;
    CLineSetup sheet;
    sheet.SetLine(&line);
    int points = 100001;
    for (auto _ : state) {
        sheet.sweepPage.numPoints = points;
        points = points == 100001 ? 100000 : 100001;
        sheet.OnApplyNow();
        benchmark::DoNotOptimize(line.sweep.frequencyList.GetSize());
    }
}
BENCHMARK(ApplyChangedSweep)->Unit(benchmark::kMillisecond);

} // namespace
