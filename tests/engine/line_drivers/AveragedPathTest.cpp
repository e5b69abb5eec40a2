// The averaged calculation's one-pass preparation and its calculated set, bit for bit against
// the separate steps they stand for: the four reference-plane rotations of PrepareSParameters,
// the polar means of the directions, the NRW model on their result, and each point's slab
// S-parameters from ComputeSlabS11 and ComputeSlabS21, which find the mode's angle at every
// frequency themselves.

#include "engine/models/Nrw.h"
#include "engine/models/SlabKernels.h"
#include "tests/engine/line_drivers/Channel.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace drivertest;
namespace models = velloran::engine;

// Both parts equal as bit patterns, so that a -0 or a last-digit change is seen.
::testing::AssertionResult SameBits(const CData& got, const CData& want, const char* what) {
    if (got.GetSize() != want.GetSize()) {
        return ::testing::AssertionFailure()
               << what << ": " << got.GetSize() << " points, want " << want.GetSize();
    }
    for (int i = 0; i < got.GetSize(); ++i) {
        if (std::bit_cast<std::uint64_t>(got[i].re) != std::bit_cast<std::uint64_t>(want[i].re) ||
            std::bit_cast<std::uint64_t>(got[i].im) != std::bit_cast<std::uint64_t>(want[i].im)) {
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

    // Twice: the second run writes into the arrays the first one left.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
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
