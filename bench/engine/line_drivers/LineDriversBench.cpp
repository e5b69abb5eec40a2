// CLine::Calculate (averaged calculation) for each model at 201 and 1601 points, all ten
// models in turn, "Show Errors" on NRW, and the Auto polynomial fit with permeability against
// the plain search.

#include "bench/engine/line_drivers/ModelScenes.h"
#include "engine/models/FacePoints.h"
#include "engine/models/Nrw.h"
#include "engine/models/ParallelFor.h"
#include "engine/models/SlabSParameters.h"
#include "tests/engine/line_drivers/Channel.h"
#include "tests/engine/line_drivers/ChannelFits.h"
#include "tests/engine/line_drivers/PlainSearch.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

using namespace drivertest;

void BM_Calculate(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    Channel ch;
    Prepare(ch, model, points);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ch.line.Calculate());
    }
    state.SetLabel(std::to_string(model));
}
BENCHMARK(BM_Calculate)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {201, 1601}})
    ->Unit(benchmark::kMillisecond);

// "Show Errors" on NRW: one calculation and the sixteen recomputations of the band.
void BM_ShowErrorsNrw(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    Channel ch;
    Prepare(ch, NRW, points);
    std::vector<ErrorBand> bands;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ch.line.ComputeErrorBands(bands));
    }
}
BENCHMARK(BM_ShowErrorsNrw)->Arg(1601)->Unit(benchmark::kMillisecond);

// The averaged calculation of NRW on a long sweep, to set against the model alone
// (BM_NicolsonRossWithEstimate) at the same size.
void BM_CalculateNrwLong(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    Channel ch;
    Prepare(ch, NRW, points);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ch.line.Calculate());
    }
}
BENCHMARK(BM_CalculateNrwLong)->Arg(100001)->Unit(benchmark::kMillisecond);

// The NRW model with its estimate alone on the S-parameters the averaged calculation above
// hands it (sample planes at the faces, directions combined).
void BM_NrwKernelLong(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    Channel ch;
    Prepare(ch, NRW, points);
    ch.line.Calculate();
    const CData s11 = ch.line.working.s11;
    const CData s21 = ch.line.working.s21;
    const velloran::engine::SlabGeometry geometry{
        ch.line.holder.GetSampleThicknessM(), ch.line.holder.GetCutoffFrequencyHz(),
        ch.line.sweep.frequencyList, points, ch.line.constants};
    for (auto _ : state) {
        velloran::engine::InitialEstimate estimate;
        benchmark::DoNotOptimize(velloran::engine::CalculateNrwModel(
            s11, s21, geometry, estimate, [](velloran::engine::InitialEstimate&) {}));
    }
}
BENCHMARK(BM_NrwKernelLong)->Arg(100001)->Unit(benchmark::kMillisecond);

// The stages around the model in the averaged calculation, alone on the same long sweep: the
// four reference-plane rotations of the preparation, the directions' polar means, and the
// slab S-parameters recomputed from the solved material.
void BM_RotateFourLong(benchmark::State& state) {
    Channel ch;
    Prepare(ch, NRW, static_cast<int>(state.range(0)));
    CLine& l = ch.line;
    for (auto _ : state) {
        l.PrepareSParameters(l.measured.s11, l.measured.s21, l.measured.s12, l.measured.s22,
                             l.working.s11, l.working.s21, l.working.s12, l.working.s22);
        benchmark::DoNotOptimize(l.working.s22.GetData());
    }
}
BENCHMARK(BM_RotateFourLong)->Arg(100001)->Unit(benchmark::kMillisecond);

void BM_PolarMeansLong(benchmark::State& state) {
    Channel ch;
    Prepare(ch, NRW, static_cast<int>(state.range(0)));
    const CLine& l = ch.line;
    const int n = l.measured.s11.GetSize();
    CData out;
    out.SetSize(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            out[i] = CComplex::PolarMean(l.measured.s11[i], l.measured.s22[i]);
        }
        benchmark::DoNotOptimize(out.GetData());
    }
}
BENCHMARK(BM_PolarMeansLong)->Arg(100001)->Unit(benchmark::kMillisecond);

// The averaged calculation's own preparation, as it runs it on the worker threads: the planes
// moved and the directions combined in one pass (the two above are its separate steps, the
// polar means on the calling thread alone).
void BM_AveragedPreparationLong(benchmark::State& state) {
    namespace fp = velloran::engine::face_points;
    Channel ch;
    Prepare(ch, NRW, static_cast<int>(state.range(0)));
    CLine& l = ch.line;
    const int n = l.measured.s11.GetSize();
    for (CData* w : {&l.working.s11, &l.working.s21, &l.working.s12, &l.working.s22}) {
        w->SetSize(n);
    }
    const CLine::FaceLengths faces = l.SampleFaceLengths();
    const fp::FaceLengths lengths{faces.reflection, faces.transmission, faces.reflection2};
    const fp::Measured measured{l.measured.s11.GetData(), l.measured.s21.GetData(),
                                l.measured.s12.GetData(), l.measured.s22.GetData()};
    const fp::Combined out{l.working.s11.GetData(), l.working.s21.GetData(),
                           l.working.s12.GetData(), l.working.s22.GetData()};
    const double* f = l.sweep.frequencyList.GetData();
    const double fc = l.holder.GetCutoffFrequencyHz();
    for (auto _ : state) {
        velloran::engine::ParallelFor(n, [&](int begin, int end) {
            fp::MoveAndCombine(l.constants, f, fc, lengths, measured, out, begin, end);
        });
        benchmark::DoNotOptimize(l.working.s11.GetData());
    }
}
BENCHMARK(BM_AveragedPreparationLong)->Arg(100001)->Unit(benchmark::kMillisecond);

// A sweep calculated by NRW, whose result slot and holder the slab recompute starts from.
struct CalculatedSlab {
    explicit CalculatedSlab(int n) : points(n) {
        Prepare(ch, NRW, points);
        ch.line.Calculate();
    }
    const CMyTrace& Slot() { return *ch.host.ResultSlot(0); }
    velloran::engine::SlabGeometry Geometry() const {
        return {ch.line.holder.GetSampleThicknessM(), ch.line.holder.GetCutoffFrequencyHz(),
                ch.line.sweep.frequencyList, points, ch.line.constants};
    }
    int points;
    Channel ch;
};

void BM_RecomputeSlabLong(benchmark::State& state) {
    CalculatedSlab calculated(static_cast<int>(state.range(0)));
    const CMyTrace& slot = calculated.Slot();
    const velloran::engine::SlabGeometry geometry = calculated.Geometry();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            velloran::engine::RecomputeSlabSParameters(slot.eArray, slot.uArray, geometry));
    }
}
BENCHMARK(BM_RecomputeSlabLong)->Arg(100001)->Unit(benchmark::kMillisecond);

// The same into arrays kept from one call to the next, as the calculation keeps the set's: the
// one above also pays for fresh pages whenever the allocator maps its arrays anew, which
// depends on what the process freed before.
void BM_RecomputeSlabIntoLong(benchmark::State& state) {
    CalculatedSlab calculated(static_cast<int>(state.range(0)));
    const CMyTrace& slot = calculated.Slot();
    const velloran::engine::SlabGeometry geometry = calculated.Geometry();
    velloran::engine::SlabSParameters out;
    for (auto _ : state) {
        velloran::engine::RecomputeSlabSParameters(slot.eArray, slot.uArray, geometry, out);
        benchmark::DoNotOptimize(out.s11.GetData());
    }
}
BENCHMARK(BM_RecomputeSlabIntoLong)->Arg(100001)->Unit(benchmark::kMillisecond);

void BM_CalculateAllTen(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    Channel channels[kCalcModelCount];
    for (int m = 0; m < kCalcModelCount; ++m) {
        Prepare(channels[m], m, points);
    }
    for (auto _ : state) {
        for (Channel& ch : channels) {
            benchmark::DoNotOptimize(ch.line.Calculate());
        }
    }
}
BENCHMARK(BM_CalculateAllTen)->Arg(201)->Arg(1601)->Unit(benchmark::kMillisecond);

// The Auto fit with permeability on a material whose eps falls across the band, so that
// higher orders are tried: the engine's search and the plain search from the same nodes.
Scene DispersiveMagnetic(int points) {
    Scene s = SceneFor(POLY_UE, points);
    s.holderLength = s.thickness;
    s.distance = 0.0;
    s.dispersive = true;
    s.epsEnd = {2.4, -0.3};
    return s;
}

void BM_AutoFitWithPermeability(benchmark::State& state) {
    Channel ch;
    const Scene s = DispersiveMagnetic(static_cast<int>(state.range(0)));
    ch.Measure(s);
    ch.line.options.model = POLY_UE;
    ch.line.options.fitPermeability = true;
    ch.line.options.polynomialOrder = 0;
    ch.line.options.showFitStatistics = 0;
    for (auto _ : state) {
        ch.line.estimate.estimateVerified = false;
        benchmark::DoNotOptimize(Polynomial(ch.line, s.thickness, s.fc, s.points));
    }
    state.counters["progress steps"] = ch.ops.Window(0).position;
}
BENCHMARK(BM_AutoFitWithPermeability)->Arg(201)->Arg(1601)->Unit(benchmark::kMillisecond);

// The worst case: a measurement that no order follows, so orders 0 to 4 are all fitted.
void BM_AutoFitAllOrders(benchmark::State& state) {
    Channel ch;
    const Scene s = DispersiveMagnetic(static_cast<int>(state.range(0)));
    ch.Measure(s);
    // A ripple with an offset, as a mismatch in the fixture would leave.
    for (int i = 0; i < s.points; ++i) {
        const double x = 40.0 * i / s.points;
        ch.line.measured.s21[i].re += 0.1 * (1.0 + std::sin(x));
        ch.line.measured.s11[i].im += 0.1 * (1.0 + std::cos(x));
    }
    ch.line.options.model = POLY_UE;
    ch.line.options.fitPermeability = true;
    ch.line.options.polynomialOrder = 0;
    ch.line.options.showFitStatistics = 0;
    for (auto _ : state) {
        ch.line.estimate.estimateVerified = false;
        benchmark::DoNotOptimize(Polynomial(ch.line, s.thickness, s.fc, s.points));
    }
    state.counters["progress steps"] = ch.ops.Window(0).position;
}
BENCHMARK(BM_AutoFitAllOrders)->Arg(201)->Arg(1601)->Unit(benchmark::kMillisecond);

// One fixed-order fit of three nodes, the engine's search and the plain one.
template <bool Plain> void BM_ThreeNodeFit(benchmark::State& state) {
    Channel ch;
    const Scene s = DispersiveMagnetic(static_cast<int>(state.range(0)));
    ch.Measure(s);
    ch.line.options.fitPermeability = true;
    ch.line.options.polynomialOrder = 3;
    ch.line.options.showFitStatistics = 0;
    const int n = s.points;
    const double nodeFreqs[3] = {ch.line.sweep.frequencyList[0], ch.line.sweep.frequencyList[n / 2],
                                 ch.line.sweep.frequencyList[n - 1]};
    velloran::engine::PolynomialFitOptions options;
    options.polynomialOrder = 3;
    options.fitPermeability = true;
    velloran::engine::PolynomialFit fit;
    for (auto _ : state) {
        CComplex eps[3] = {{3.5, -0.2}, {3.0, -0.2}, {2.5, -0.2}};
        CComplex mu[3] = {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}};
        if (Plain) {
            PlainPatternSearch(ch.line, eps, mu, nodeFreqs, 3);
        } else {
            velloran::engine::FitPolynomialModel(eps, mu, nodeFreqs, ch.line.measured.s11,
                                                 ch.line.measured.s21, Geometry(ch.line), 3,
                                                 options, fit);
        }
        benchmark::DoNotOptimize(eps[0]);
    }
}
BENCHMARK(BM_ThreeNodeFit<false>)->Arg(1601)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeNodeFit<true>)->Arg(1601)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
