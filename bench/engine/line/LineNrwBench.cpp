// The Nicolson-Ross calculation with its time-delay estimate, on a coaxial sample measured
// over a linear sweep, and the estimate's delay search alone (fast form, plain loop, and the
// fast form on a logarithmic sweep).

#include "engine/models/DelaySearch.h"
#include "tests/engine/models/ModelCalls.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

// One synthetic sweep: the three arrays run in parallel, with entry i of s11 and s21 belonging to
// frequency f[i].
struct Measurement {
    CFreqList f;
    CData s11;
    CData s21;
};

// A 30 mm slab of eps 2.5 - j0.05 in a TEM line, 100 MHz to 20 GHz.
Measurement Make(int n, bool logarithmic) {
    // The S-parameters follow from the closed formulas for a slab with mu = 1, so the material
    // behind them is known exactly. n must be at least 2, because the sweep position divides by n
    // - 1.
    Measurement m;
    const double c = 299792458.0;
    const std::complex<double> eps(2.5, -0.05);
    const double d = 0.03;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / (n - 1);
        // Both sweeps share their end points, since 100 MHz times 200 is 20 GHz, but halfway the
        // logarithmic one is at about 1.41 GHz and the linear one at 10.05 GHz.
        const double f = logarithmic ? 100e6 * std::pow(200.0, x) : 100e6 + (20e9 - 100e6) * x;
        const std::complex<double> g =
            std::sqrt(-std::pow(2.0 * std::numbers::pi * f / c, 2) * eps);
        const std::complex<double> gamma =
            (1.0 / std::sqrt(eps) - 1.0) / (1.0 / std::sqrt(eps) + 1.0);
        // The sign is chosen so that the real part of g is not negative, which makes the wave
        // decay across the slab and keeps the magnitude of t at or below 1.
        const std::complex<double> t = std::exp(-(g.real() < 0 ? -g : g) * d);
        // The denominator sums the repeated reflections between the two faces.
        const std::complex<double> den = 1.0 - gamma * gamma * t * t;
        const std::complex<double> s11 = gamma * (1.0 - t * t) / den;
        const std::complex<double> s21 = t * (1.0 - gamma * gamma) / den;
        m.f.Add(f);
        m.s11.Add(CComplex(s11.real(), s11.imag()));
        m.s21.Add(CComplex(s21.real(), s21.imag()));
    }
    return m;
}

void BM_NicolsonRossWithEstimate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Measurement m = Make(n, false);
    modeltest::Models line;
    CData eps, mu;
    eps.SetSize(n);
    mu.SetSize(n);
    for (auto _ : state) {
        // Cleared before each call, so that no iteration starts from a flag left set by the one
        // before.
        line.estimate.estimateVerified = false;
        // The 0.03 must match the thickness d used in Make, or the data would describe another
        // slab.
        line.CalculateNrwModel(m.s11, m.s21, eps, mu, 0.03, 0.0, m.f, n);
        benchmark::DoNotOptimize(eps.GetData());
    }
    state.counters["points"] = n;
}
BENCHMARK(BM_NicolsonRossWithEstimate)
    ->Arg(1601)
    ->Arg(16001)
    ->Arg(32001)
    ->Arg(100001)
    ->Unit(benchmark::kMillisecond);

// The shared body of the three searches below. Inside it the engine's type of the same name has to
// be written with its namespace.
void DelaySearch(benchmark::State& state, bool logarithmic, bool plain) {
    const int n = static_cast<int>(state.range(0));
    const Measurement m = Make(n, logarithmic);
    // A tenth of the inverse span: 19.9 GHz gives about 5.03 ps whatever n is. The slab's delay of
    // roughly 158 ps is then about 31 steps.
    const double dt = 1.0 / (10.0 * (m.f[n - 1] - m.f[0]));
    velloran::engine::DelaySearch search;
    for (auto _ : state) {
        const int j =
            plain
                ? velloran::engine::DelayPeakIndexPlain(m.f.GetData(), m.s21.GetData(), n, dt)
                : velloran::engine::DelayPeakIndex(m.f.GetData(), m.s21.GetData(), n, dt, &search);
        benchmark::DoNotOptimize(j);
    }
    // Only the fast form receives search, so this counter tells nothing about the plain loop.
    state.counters["candidates"] = search.candidates;
}

void BM_DelaySearchFast(benchmark::State& state) {
    DelaySearch(state, false, false);
}
void BM_DelaySearchPlain(benchmark::State& state) {
    DelaySearch(state, false, true);
}
void BM_DelaySearchFastLogSweep(benchmark::State& state) {
    DelaySearch(state, true, false);
}

BENCHMARK(BM_DelaySearchFast)
    ->Arg(1601)
    ->Arg(16001)
    ->Arg(32001)
    ->Arg(100001)
    ->Unit(benchmark::kMillisecond);
// A fixed count of one iteration makes each figure a single run, not an average.
BENCHMARK(BM_DelaySearchPlain)
    ->Arg(1601)
    ->Arg(16001)
    ->Arg(32001)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelaySearchFastLogSweep)
    ->Arg(1601)
    ->Arg(16001)
    ->Arg(32001)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
