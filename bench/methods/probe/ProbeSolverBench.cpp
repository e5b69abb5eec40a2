// One probe measurement's numerics for every probe type: 1,601 raw readings corrected with the
// calibration's error terms, then solved for permittivity. The sweep and the terms are the
// same as probe_numpy.py makes for its peer run: a Cole-Cole sample (eps_s 40, eps_inf 4,
// tau 20 ps, alpha 0.2) from 200 MHz to 18 GHz, Ed = 0.05 - 0.02j, Es = 0.1 + 0.05j,
// Er = 0.9 - 0.1j at every point.

#include "methods/probe/models/Calibration.h"
#include "methods/probe/models/DielectricStandards.h"
#include "methods/probe/models/ForwardModel.h"
#include "methods/probe/models/InverseSolver.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace velloran::probe;

constexpr int kPoints = 1601;
constexpr ErrorTerms kTerms{{0.05, -0.02}, {0.1, 0.05}, {0.9, -0.1}};

struct Measurement {
    ProbeModel model;
    std::vector<double> f;
    std::vector<CComplex> raw;
    CComplex sample; // the material at the middle point, for the check
};

Measurement Make(int type, int n) {
    Measurement m;
    m.model.coef = *BuiltInCoefficients(type, "");
    m.model.probeType = type;
    for (int i = 0; i < n; ++i) {
        const double f = 200e6 + (18e9 - 200e6) * i / (n - 1);
        const CComplex eps = RelaxationPermittivity(kColeCole, 40.0, 4.0, 0.2, 2e-11, f);
        const CComplex g = ModelReflection(m.model, f, eps);
        // m = Ed + Er G / (1 - Es G)
        const CComplex raw = CComplex::Add(
            kTerms.ed,
            CComplex::Div(CComplex::Mul(kTerms.er, g),
                          CComplex::Sub(CComplex(1.0, 0.0), CComplex::Mul(kTerms.es, g))));
        m.f.push_back(f);
        m.raw.push_back(raw);
        if (i == n / 2)
            m.sample = CComplex(eps.re, -eps.im);
    }
    return m;
}

void BM_ProbeCorrectAndSolve(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const Measurement m = Make(type, kPoints);
    std::vector<CComplex> gamma(kPoints);
    std::vector<CComplex> eps(kPoints);
    std::vector<double> sensitivity(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            gamma[static_cast<std::size_t>(i)] =
                CorrectReflection(m.raw[static_cast<std::size_t>(i)], kTerms);
        ComputePermittivity(m.model, m.f.data(), gamma.data(), eps.data(), sensitivity.data(),
                            kPoints);
        benchmark::DoNotOptimize(eps.data());
        benchmark::ClobberMemory();
    }
    const CComplex mid = eps[kPoints / 2];
    if (std::hypot(mid.re - m.sample.re, mid.im - m.sample.im) >
        1e-6 * std::hypot(m.sample.re, m.sample.im)) {
        state.SkipWithError("the solver does not recover the sample");
        return;
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_ProbeCorrectAndSolve)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
