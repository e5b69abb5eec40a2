// The mathematical library's share of the averaged calculation: its calls alone, made as often
// and on arguments of the same ranges as the steps around the model make them, with no
// arithmetic of ours between them. While those steps keep every bit of their results, they
// cannot take less than this; set it against BM_CalculateNrwLong and BM_NrwKernelLong.

#include "bench/engine/line_drivers/ModelScenes.h"
#include "engine/models/BranchlessComplex.h"
#include "engine/models/ParallelFor.h"
#include "engine/models/ReferencePlane.h"
#include "model/data/Complex.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

using namespace drivertest;

// Per point: the plane rotations' three angles, each direction's mean angle, and the
// recomputed slab's two square roots' half angles and its transmission's phase, all taken
// the sine and cosine of; the means' four arctangents and the square roots' two; the
// transmission's exponential.
struct Arguments {
    static constexpr int kTurns = 8;
    static constexpr int kAtans = 6;
    explicit Arguments(int n) : turn(kTurns * n), atan(kAtans * n), exp(n) {}
    std::vector<double> turn;
    std::vector<double> atan;
    std::vector<double> exp;
};

Arguments Gather(CLine& l, const CData& eps, const CData& mu, int n) {
    namespace ve = velloran::engine;
    Arguments a(n);
    const CLine::FaceLengths faces = l.SampleFaceLengths();
    const double lengths[3] = {faces.reflection, faces.transmission, faces.reflection2};
    const double fc = l.holder.GetCutoffFrequencyHz();
    const double d = l.holder.GetSampleThicknessM();
    for (int i = 0; i < n; ++i) {
        const double f = l.sweep.frequencyList[i];
        const double dispersion = ve::LineDispersion(f, fc);
        double* turn = &a.turn[static_cast<std::size_t>(Arguments::kTurns) * i];
        double* atan = &a.atan[static_cast<std::size_t>(Arguments::kAtans) * i];
        CComplex factor[3];
        for (int q = 0; q < 3; ++q) {
            turn[q] = velloran::engine::branchless::Mod2Pi(
                ve::RotationAngle(l.constants, f, lengths[q], dispersion));
            factor[q] = CComplex(std::cos(turn[q]), std::sin(turn[q]));
        }
        const CComplex pairs[2][2] = {
            {l.measured.s11[i] * factor[0], l.measured.s22[i] * factor[2]},
            {l.measured.s21[i] * factor[1], l.measured.s12[i] * factor[1]}};
        for (int m = 0; m < 2; ++m) {
            const CComplex first = pairs[m][0];
            const CComplex ratio = pairs[m][1] / first;
            atan[2 * m] = first.im / first.re;
            atan[2 * m + 1] = ratio.im / ratio.re;
            turn[3 + m] = velloran::engine::branchless::Mod2Pi(CComplex::Arg(first) +
                                                               CComplex::Arg(ratio) / 2.0);
        }
        const CComplex e(eps[i].re, -eps[i].im);
        const CComplex u(mu[i].re, -mu[i].im);
        const CComplex squares[2] = {u * e, u / e};
        for (int r = 0; r < 2; ++r) {
            atan[4 + r] = squares[r].im / squares[r].re;
            turn[5 + r] = CComplex::Arg(squares[r]) / 2.0;
        }
        const CComplex index = CComplex::Sqrt(u * e);
        const double kd = 2.0 * CComplex::kPi * f * d / l.constants.speedOfLight;
        turn[7] = velloran::engine::branchless::Mod2Pi(-index.re * kd);
        a.exp[i] = index.im * kd;
    }
    return a;
}

void BM_LibraryFloorLong(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Channel ch;
    Prepare(ch, NRW, n);
    ch.line.Calculate();
    const CMyTrace& slot = *ch.host.ResultSlot(0);
    const Arguments a = Gather(ch.line, slot.eArray, slot.uArray, n);
    std::vector<double> c(a.turn.size()), s(a.turn.size()), t(a.atan.size()), x(a.exp.size());
    for (auto _ : state) {
        velloran::engine::ParallelFor(n, [&](int begin, int end) {
            for (int i = begin * Arguments::kTurns; i < end * Arguments::kTurns; ++i) {
                // One call for both, as the engine's sources (built without errno) get.
                ::sincos(a.turn[i], &s[i], &c[i]);
            }
            for (int i = begin * Arguments::kAtans; i < end * Arguments::kAtans; ++i) {
                t[i] = std::atan(a.atan[i]);
            }
            for (int i = begin; i < end; ++i) {
                x[i] = std::exp(a.exp[i]);
            }
        });
        benchmark::DoNotOptimize(c.data());
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(t.data());
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_LibraryFloorLong)->Arg(100001)->Unit(benchmark::kMillisecond);

} // namespace
