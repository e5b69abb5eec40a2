// The averaged calculation's one-pass preparation and its calculated set, bit for bit against
// the separate steps they stand for: the four reference-plane rotations of PrepareSParameters,
// the polar means of the directions, the NRW model on their result, and each point's slab
// S-parameters from ComputeSlabS11 and ComputeSlabS21, which find the mode's angle at every
// frequency themselves; on the engine's worker threads and on the calling thread alone.

#include "engine/models/Nrw.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/SlabSParameters.h"
#include "engine/models/WorkerPool.h"
#include "tests/engine/line_drivers/Channel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace drivertest;
namespace models = velloran::engine;

// Both parts equal as bit patterns, so that a -0 or a last-digit change is seen. Any NaN
// equals any NaN: its sign and payload are no value, and the processor passes on whichever
// NaN operand comes first, an order the compiler is free to swap.
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

::testing::AssertionResult SameBits(const CData& got, const CData& want, const char* what) {
    if (got.GetSize() != want.GetSize()) {
        return ::testing::AssertionFailure()
               << what << ": " << got.GetSize() << " points, want " << want.GetSize();
    }
    for (int i = 0; i < got.GetSize(); ++i) {
        if (!SameBits(got[i].re, want[i].re) || !SameBits(got[i].im, want[i].im)) {
            return ::testing::AssertionFailure()
                   << what << " at point " << i << ": " << got[i].re << ", " << got[i].im
                   << " want " << want[i].re << ", " << want[i].im;
        }
    }
    return ::testing::AssertionSuccess();
}

struct PathCase {
    std::string name;
    Scene scene;
};

Scene Sweep(const char* name, int holder, double fc, double fStart, double fStop,
            double holderLength, double distance, double thickness) {
    Scene s;
    s.name = name;
    s.holder = holder;
    s.fc = fc;
    s.fStart = fStart;
    s.fStop = fStop;
    s.points = 10001; // several slices of the worker pool
    s.holderLength = holderLength;
    s.distance = distance;
    s.thickness = thickness;
    s.eps = {3.0, -0.1};
    s.mu = {1.6, -0.2};
    return s;
}

std::vector<PathCase> PathCases() {
    return {
        {"coax", Sweep("coax", COAX, 0.0, 1e9, 10e9, 0.03, 0.008, 0.004)},
        {"waveguide", Sweep("waveguide", WAVEGUIDE, 6.557e9, 8.2e9, 12.4e9, 0.02, 0.005, 0.003)},
        {"freespace", Sweep("freespace", FREESPACE, 0.0, 2e9, 12e9, 0.1, 0.04, 0.003)},
        // The sample in the middle: both reflections move through one length.
        {"centred", Sweep("centred", COAX, 0.0, 1e9, 10e9, 0.03, 0.013, 0.004)},
        // The sample at the port 1 plane: its reflection is not moved at all.
        {"at_face", Sweep("at_face", COAX, 0.0, 1e9, 10e9, 0.03, 0.0, 0.004)},
        // A corrugated holder moves no plane.
        {"corrugated",
         Sweep("corrugated", kCorrugatedWaveguideHolder, 6.557e9, 8.2e9, 12.4e9, 0.02, 0.0, 0.003)},
    };
}

class AveragedPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(AveragedPath, EqualsTheSeparateStepsBitForBit) {
    Channel ch;
    const Scene& s = GetParam().scene;
    ch.Measure(s);
    ch.line.options.model = NRW;
    ch.Mode(1); // the averaged calculation alone
    CLine& l = ch.line;
    const int n = s.points;

    // The separate steps on copies of the measurement.
    CData r11, r21, r12, r22;
    l.PrepareSParameters(l.measured.s11, l.measured.s21, l.measured.s12, l.measured.s22, r11, r21,
                         r12, r22);
    CData reflection, transmission;
    reflection.SetSize(n);
    transmission.SetSize(n);
    for (int i = 0; i < n; ++i) {
        reflection[i] = CComplex::PolarMean(r11[i], r22[i]);
        transmission[i] = CComplex::PolarMean(r21[i], r12[i]);
    }
    models::InitialEstimate estimate;
    const models::SlabGeometry geometry{l.holder.GetSampleThicknessM(),
                                        l.holder.GetCutoffFrequencyHz(), l.sweep.frequencyList, n,
                                        l.constants};
    const models::Material material = models::CalculateNrwModel(
        reflection, transmission, geometry, estimate, [](models::InitialEstimate&) {});

    // The second run writes into the arrays the first one left; the third runs every loop on
    // this thread alone, where the first two share them out among the workers.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " on " +
                     std::to_string(models::WorkerPool::Shared().Threads()) + " workers");
        std::optional<models::WorkerPool::CallerOnly> alone;
        if (run == 2) {
            alone.emplace();
            ASSERT_EQ(models::WorkerPool::Shared().Threads(), 0);
        }
        ASSERT_TRUE(l.Calculate());
        EXPECT_TRUE(SameBits(l.working.s11, reflection, "workingS11"));
        EXPECT_TRUE(SameBits(l.working.s21, transmission, "workingS21"));
        EXPECT_TRUE(SameBits(l.working.s12, r12, "workingS12"));
        EXPECT_TRUE(SameBits(l.working.s22, r22, "workingS22"));
        const CMyTrace& slot = *ch.host.ResultSlot(0);
        EXPECT_TRUE(SameBits(slot.eArray, material.permittivity, "permittivity"));
        EXPECT_TRUE(SameBits(slot.uArray, material.permeability, "permeability"));

        CData s11, s21;
        s11.SetSize(n);
        s21.SetSize(n);
        for (int i = 0; i < n; ++i) {
            const CComplex e(slot.eArray[i].re, -slot.eArray[i].im);
            const CComplex u(slot.uArray[i].re, -slot.uArray[i].im);
            const double f = l.sweep.frequencyList[i];
            s11[i] =
                models::ComputeSlabS11(l.constants, geometry.thickness, geometry.cutoff, f, e, u);
            s21[i] =
                models::ComputeSlabS21(l.constants, geometry.thickness, geometry.cutoff, f, e, u);
        }
        EXPECT_TRUE(SameBits(l.results.calc.s11, s11, "calculated S11"));
        EXPECT_TRUE(SameBits(l.results.calc.s21, s21, "calculated S21"));
        EXPECT_TRUE(SameBits(l.results.calc.s12, s21, "calculated S12"));
        EXPECT_TRUE(SameBits(l.results.calc.s22, s11, "calculated S22"));
    }
}

INSTANTIATE_TEST_SUITE_P(Holders, AveragedPath, ::testing::ValuesIn(PathCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// Points no sample gives, among measured ones: exact zeros of either sign (the polar mean's
// quotient by a zero returns the dividend), axis points (Arg's own branches), NaN and
// infinities, and magnitudes at the ends of the range. The preparation must give each what
// the separate steps give it.
TEST(AveragedPathPoints, OddPointsEqualTheSeparateStepsBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CComplex odd[] = {{0.0, 0.0},   {-0.0, 0.0},      {0.0, -0.0},     {-0.0, -0.0},
                            {0.0, 0.5},   {0.0, -0.5},      {-0.5, 0.0},     {-0.5, -0.0},
                            {0.5, -0.0},  {nan, 0.1},       {0.1, nan},      {inf, 0.2},
                            {-inf, -inf}, {1e-300, 1e-300}, {1e300, -1e300}, {-0.3, 0.4}};
    const int kinds = static_cast<int>(std::size(odd));
    Channel ch;
    Scene s = Sweep("odd", COAX, 0.0, 1e9, 10e9, 0.03, 0.008, 0.004);
    ch.Measure(s);
    ch.line.options.model = NRW;
    ch.Mode(1);
    CLine& l = ch.line;
    // Every pairing of odd values between the arrays, spread over the sweep.
    CData* arrays[] = {&l.measured.s11, &l.measured.s21, &l.measured.s12, &l.measured.s22};
    for (int i = 0; i < kinds * kinds; ++i) {
        const int at = 37 + i * 31;
        (*arrays[0])[at] = odd[i % kinds];
        (*arrays[3])[at] = odd[i / kinds];
        (*arrays[1])[at + 1] = odd[i / kinds];
        (*arrays[2])[at + 1] = odd[i % kinds];
    }
    CData r11, r21, r12, r22;
    l.PrepareSParameters(l.measured.s11, l.measured.s21, l.measured.s12, l.measured.s22, r11, r21,
                         r12, r22);
    CData reflection, transmission;
    reflection.SetSize(s.points);
    transmission.SetSize(s.points);
    for (int i = 0; i < s.points; ++i) {
        reflection[i] = CComplex::PolarMean(r11[i], r22[i]);
        transmission[i] = CComplex::PolarMean(r21[i], r12[i]);
    }
    l.Calculate(); // whatever the model makes of such points
    EXPECT_TRUE(SameBits(l.working.s11, reflection, "workingS11"));
    EXPECT_TRUE(SameBits(l.working.s21, transmission, "workingS21"));
    EXPECT_TRUE(SameBits(l.working.s12, r12, "workingS12"));
    EXPECT_TRUE(SameBits(l.working.s22, r22, "workingS22"));
}

} // namespace

namespace {

// The same for the slab recomputed from materials no sample gives: lossless, gaining and very
// lossy, zero, negative, purely imaginary, NaN, infinite and marked values of either, with and
// without a cutoff, and at frequencies of zero, NaN, infinite or negative; and indices so small
// that the refracted wave's angle, negligible in a line without cutoff, is about to count (1e-6) or
// counts (1e-15), and one so large that it is negligible under a cutoff too. Each point must hold
// what ComputeSlabS11 and ComputeSlabS21 give it.
TEST(AveragedPathPoints, OddMaterialsGiveTheSlabOfEachPointBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CComplex odd[] = {{3.0, 0.1},    {3.0, 0.0},     {3.0, -0.0},   {2.0, -0.5},
                            {0.0, 0.0},    {-0.0, -0.0},   {-4.0, 0.2},   {0.0, 2.0},
                            {1e-300, 0.0}, {1e300, 1e300}, {nan, 0.0},    {1.0, nan},
                            {inf, 0.0},    {1.0, -inf},    {9999.0, 0.0}, {9999.0, 9999.0},
                            {2.0, 2.0},    {1e-6, 1e-6},   {1e-15, 0.0},  {1e200, 1e100}};
    const int kinds = static_cast<int>(std::size(odd));
    // Frequencies no sweep should hold, each at a point of its own past the odd materials: the
    // mode's angle is not the line's there.
    const double oddF[] = {0.0, -0.0, nan, inf, -1e9};
    for (const PathCase& c : PathCases()) {
        SCOPED_TRACE(c.name);
        Channel ch;
        ch.Measure(c.scene);
        const CLine& l = ch.line;
        const int n = c.scene.points;
        CFreqList frequencies = l.sweep.frequencyList;
        for (int i = 0; i < static_cast<int>(std::size(oddF)); ++i) {
            frequencies[kinds * kinds + 7 * i] = oddF[i];
        }
        CData eps, mu;
        eps.SetSize(n);
        mu.SetSize(n);
        for (int i = 0; i < n; ++i) {
            eps[i] = i < kinds * kinds ? odd[i % kinds] : CComplex(3.0, 0.1);
            mu[i] = i < kinds * kinds ? odd[i / kinds] : CComplex(1.6, 0.2);
        }
        const models::SlabGeometry geometry{l.holder.GetSampleThicknessM(),
                                            l.holder.GetCutoffFrequencyHz(), frequencies, n,
                                            l.constants};
        const models::SlabSParameters slab = models::RecomputeSlabSParameters(eps, mu, geometry);
        CData s11, s21;
        s11.SetSize(n);
        s21.SetSize(n);
        for (int i = 0; i < n; ++i) {
            if (eps[i].re == 9999.0 || mu[i].re == 9999.0) {
                s11[i] = s21[i] = CComplex(9999.0, 9999.0);
                continue;
            }
            const CComplex e(eps[i].re, -eps[i].im);
            const CComplex u(mu[i].re, -mu[i].im);
            const double f = frequencies[i];
            s11[i] =
                models::ComputeSlabS11(l.constants, geometry.thickness, geometry.cutoff, f, e, u);
            s21[i] =
                models::ComputeSlabS21(l.constants, geometry.thickness, geometry.cutoff, f, e, u);
        }
        EXPECT_TRUE(SameBits(slab.s11, s11, "S11"));
        EXPECT_TRUE(SameBits(slab.s21, s21, "S21"));
        EXPECT_TRUE(SameBits(slab.s12, s21, "S12"));
        EXPECT_TRUE(SameBits(slab.s22, s11, "S22"));
    }
}

} // namespace
