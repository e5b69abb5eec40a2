// The iterative single-slab models on synthetic samples over wide linear sweeps, each call as
// a calculation makes it (the starting estimate computed afresh).

#include "tests/engine/models/ModelCalls.h"

#include <benchmark/benchmark.h>

namespace {

const CComplex kOne(1.0, 0.0);

// A dispersive material (Debye relaxation at 5 GHz, kernel sign), so that every point needs
// its own iterations as with measured data.
CComplex Debye(double f, double epsInf, double delta) {
    return CComplex::Add(CComplex(epsInf, 0.0),
                         CComplex::Div(CComplex(delta, 0.0), CComplex(1.0, f / 5e9)));
}

// Points a run left marked unsolved (or, for the Newton stack, unwritten): 0 shows that the
// time is that of solved points.
void CountUnsolved(benchmark::State& state, const CData& result, int n) {
    int unsolved = 0;
    for (int i = 0; i < n; ++i) {
        const CComplex z = i < result.GetSize() ? result[i] : CComplex(9999.0, 9999.0);
        unsolved += (z.re == 9999.0 && z.im == 9999.0) || (z.re == 0.0 && z.im == 0.0);
    }
    state.counters["unsolved"] = unsolved;
}

CFreqList Sweep(double start, double stop, int n) {
    CFreqList f;
    for (int i = 0; i < n; ++i) {
        f.Add(start + (stop - start) * i / (n - 1));
    }
    return f;
}

// A 10 mm slab of the dispersive material in a TEM line, 100 MHz to 20 GHz.
void BM_FastModel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    modeltest::Models line;
    line.SetNumPoints(n);
    const CFreqList f = Sweep(100e6, 20e9, n);
    CData s11, s21, outEps, outMu;
    for (int i = 0; i < n; ++i) {
        const CComplex eps = Debye(f[i], 2.5, 1.0);
        s11.Add(velloran::engine::ComputeSlabS11(line.constants, 0.01, 0.0, f[i], eps, kOne));
        s21.Add(velloran::engine::ComputeSlabS21(line.constants, 0.01, 0.0, f[i], eps, kOne));
    }
    for (auto _ : state) {
        line.estimate.estimateVerified = false;
        line.CalculateFastModel(s11, s21, outEps, outMu, 0.01, 0.0, f, n);
        benchmark::DoNotOptimize(outEps.GetData());
    }
    CountUnsolved(state, outEps, n);
}
BENCHMARK(BM_FastModel)->Arg(1601)->Arg(16001)->Unit(benchmark::kMillisecond);

// The same sample between a 3 mm and a 5 mm port layer.
void BM_FastModelDeembedded(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    modeltest::Models line;
    line.SetNumPoints(n);
    line.holder.lengthUnit = modeltest::MM;
    line.holder.port1Thickness = 3.0;
    line.holder.port1EpsReal = 2.1;
    line.holder.port1EpsImag = 0.001;
    line.holder.port2Thickness = 5.0;
    line.holder.port2EpsReal = 4.0;
    line.holder.port2EpsImag = 0.02;
    const CFreqList f = Sweep(100e6, 18e9, n);
    CData s21, outEps, outMu;
    for (int i = 0; i < n; ++i) {
        const CComplex eps = Debye(f[i], 2.5, 1.0);
        s21.Add(velloran::engine::ComputeThreeLayerS21(
            line.constants, 0.01, 0.0, f[i], eps, kOne, 0.003,
            velloran::engine::PortLayerPermittivity(line.Ports().port1), kOne, 0.005,
            velloran::engine::PortLayerPermittivity(line.Ports().port2), kOne));
    }
    for (auto _ : state) {
        line.estimate.estimateVerified = true; // the estimate of a confirmed calculation
        line.estimate.estimateEpsReal = 2.7;
        line.estimate.estimateEpsImag = 0.0;
        line.CalculateFastModelDeembedded(s21, s21, outEps, outMu, 0.01, 0.0, f, n);
        benchmark::DoNotOptimize(outEps.GetData());
    }
    CountUnsolved(state, outEps, n);
}
BENCHMARK(BM_FastModelDeembedded)->Arg(1601)->Arg(16001)->Unit(benchmark::kMillisecond);

// A 10 mm sample 20 mm into a 0.1 m air line, 100 MHz to 20 GHz.
void BM_PrecisionModel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    modeltest::Models line;
    line.SetNumPoints(n);
    line.holder.lengthUnit = 4;
    line.holder.holderLength = 0.1;
    line.holder.sampleThickness = 0.01;
    line.holder.distanceToSample = 0.02;
    const CFreqList f = Sweep(100e6, 20e9, n);
    CData s11, s21, s22, result;
    for (int i = 0; i < n; ++i) {
        const CComplex eps = Debye(f[i], 2.5, 1.0);
        const double beta0 = 2.0 * CComplex::kPi * f[i] / line.constants.speedOfLight;
        const CComplex p1 = CComplex::Exp(CComplex(0.0, -beta0 * 0.02));
        const CComplex p2 = CComplex::Exp(CComplex(0.0, -beta0 * 0.07));
        const CComplex a =
            velloran::engine::ComputeSlabS11(line.constants, 0.01, 0.0, f[i], eps, kOne);
        const CComplex b =
            velloran::engine::ComputeSlabS21(line.constants, 0.01, 0.0, f[i], eps, kOne);
        s11.Add(p1 * p1 * a);
        s21.Add(p1 * p2 * b);
        s22.Add(p2 * p2 * a);
    }
    for (auto _ : state) {
        line.estimate.estimateVerified = false;
        line.CalculatePrecisionModel(s11, s21, s21, s22, result, 0.01, 0.0, f, n);
        benchmark::DoNotOptimize(result.GetData());
    }
    CountUnsolved(state, result, n);
}
BENCHMARK(BM_PrecisionModel)->Arg(1601)->Arg(16001)->Unit(benchmark::kMillisecond);

// 5 mm of a dispersive material on a short (model 3) or on a mismatched load (model 4), 1 to 20
// GHz.
void ReflectionOnly(benchmark::State& state, bool shorted) {
    const int n = static_cast<int>(state.range(0));
    modeltest::Models line;
    const CFreqList f = Sweep(1e9, 20e9, n);
    CData sample, backing, result;
    for (int i = 0; i < n; ++i) {
        const CComplex eps = Debye(f[i], 4.0, 1.0);
        const CComplex load =
            shorted ? CComplex(-1.0, 0.0)
                    : CComplex::Exp(CComplex(-0.5, -2.0 * CComplex::kPi * f[i] * 0.1e-9));
        backing.Add(load);
        sample.Add(velloran::engine::ComputeBackedSlabReflection(line.constants, load, 0.005, 0.0,
                                                                 f[i], eps, kOne));
    }
    for (auto _ : state) {
        line.CalculateReflectionOnly(sample, backing, result, 0.005, 0.0, f, n);
        benchmark::DoNotOptimize(result.GetData());
    }
    CountUnsolved(state, result, n);
}
void BM_ReflectionOnlyShortBacked(benchmark::State& state) {
    ReflectionOnly(state, true);
}
void BM_ReflectionOnlyArbitraryBacked(benchmark::State& state) {
    ReflectionOnly(state, false);
}
BENCHMARK(BM_ReflectionOnlyShortBacked)->Arg(1601)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflectionOnlyArbitraryBacked)->Arg(1601)->Unit(benchmark::kMillisecond);

// Slab inversion of a 20 mm magnetic slab with its delay estimate (model 5 after the driver's
// conversion), 1 to 20 GHz.
void BM_SlabInversion(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    modeltest::Models line;
    const CFreqList f = Sweep(1e9, 20e9, n);
    const CComplex mu(1.5, -0.1);
    CData s11, s21, outEps, outMu;
    for (int i = 0; i < n; ++i) {
        const CComplex eps = Debye(f[i], 3.0, 1.0);
        s11.Add(velloran::engine::ComputeSlabS11(line.constants, 0.02, 0.0, f[i], eps, mu));
        s21.Add(velloran::engine::ComputeSlabS21(line.constants, 0.02, 0.0, f[i], eps, mu));
    }
    for (auto _ : state) {
        line.estimate.estimateVerified = false;
        line.InvertSlabSParameters(s11, s21, outEps, outMu, 0.02, 0.0, f, n);
        benchmark::DoNotOptimize(outEps.GetData());
    }
    CountUnsolved(state, outEps, n);
}
BENCHMARK(BM_SlabInversion)->Arg(1601)->Arg(16001)->Unit(benchmark::kMillisecond);

struct StackData {
    CFreqList f;
    CData m1, m2;
};

// A 4 mm magnetic sample on a 3 mm backing, the second stack with a 2.25 mm dielectric.
const CComplex kSampleMu(1.5, -0.1);
const CComplex kBackingEps(2.2, -0.01), kDielectricEps(6.89, -0.12);

StackData MakeStack(const modeltest::Models& line, int n) {
    StackData s;
    s.f = Sweep(1e9, 18e9, n);
    for (int i = 0; i < n; ++i) {
        // Backing, sample, then nothing or the dielectric: the sample is the middle layer.
        const CComplex sampleEps = Debye(s.f[i], 3.0, 1.0);
        s.m1.Add(velloran::engine::ComputeThreeLayerS21(line.constants, 0.004, 0.0, s.f[i],
                                                        sampleEps, kSampleMu, 0.003, kBackingEps,
                                                        kOne, 0.0, kOne, kOne));
        s.m2.Add(velloran::engine::ComputeThreeLayerS21(line.constants, 0.004, 0.0, s.f[i],
                                                        sampleEps, kSampleMu, 0.003, kBackingEps,
                                                        kOne, 0.00225, kDielectricEps, kOne));
    }
    return s;
}

// Model 6 as the driver runs it: the closed form at every point, then the slab inversion.
void BM_StackModel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    modeltest::Models line;
    const StackData s = MakeStack(line, n);
    CData s11, s21, outEps, outMu;
    s11.SetSize(n);
    s21.SetSize(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const velloran::engine::SlabPair p =
                velloran::engine::SolveStackSample(line.constants, 0.0, s.f[i], 0.003, kBackingEps,
                                                   0.00225, kDielectricEps, s.m1[i], s.m2[i]);
            s11[i] = p.s11;
            s21[i] = p.s21;
        }
        line.estimate.estimateVerified = false;
        line.InvertSlabSParameters(s11, s21, outEps, outMu, 0.004, 0.0, s.f, n);
        benchmark::DoNotOptimize(outEps.GetData());
    }
    CountUnsolved(state, outEps, n);
}
BENCHMARK(BM_StackModel)->Arg(1601)->Unit(benchmark::kMillisecond);

void BM_StackIterative(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    modeltest::Models line;
    const StackData s = MakeStack(line, n);
    velloran::engine::StackIteration stacks;
    stacks.startEps = CComplex(2.8, -0.1);
    stacks.startMu = CComplex(1.4, 0.0);
    stacks.stack1Before = {0.003, kBackingEps, kOne};
    stacks.stack1After = {0.0, kOne, kOne};
    stacks.stack2Before = {0.003, kBackingEps, kOne};
    stacks.stack2After = {0.00225, kDielectricEps, kOne};
    velloran::engine::Material material;
    for (auto _ : state) {
        velloran::engine::SolveStackIterative(s.m1, s.m2, line.Geometry(0.004, 0.0, s.f, n), stacks,
                                              material);
        benchmark::DoNotOptimize(material.permittivity.GetData());
    }
    const CData& outEps = material.permittivity;
    CountUnsolved(state, outEps, n);
}
BENCHMARK(BM_StackIterative)->Arg(1601)->Unit(benchmark::kMillisecond);

} // namespace
