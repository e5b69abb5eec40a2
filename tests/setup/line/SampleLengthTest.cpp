// The sample-length calculator's curves against the wavelength in the sample written out
// here, its input checks, and where coupled markers land.

#include "setup/line/sheet/SampleLengthCalc.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// In metres per second, so with frequencies in Hz the lengths are in metres.
constexpr double c = 299792458.0;

// The wavelength in the sample is c / (f * sqrt(er * ur)); the three curves are a half, a quarter
// and 20/360 of it.
TEST(SampleLength, CoaxCurvesAreFractionsOfTheWavelength) {
    SampleLengthInput in;
    // With er = 4 and ur = 1 the root is 2, so the wavelength at 1 GHz is 0.1498962 m, half of its
    // free-space value.
    in.epsR = 4.0;
    in.muR = 1.0;
    in.points = 10;
    in.start = 1e9;
    in.stop = 10e9;
    SampleLengthCurves out;
    // Calculate returns a message when it refuses the input, so an empty result means success.
    ASSERT_FALSE(samplelength::Calculate(in, out));
    ASSERT_EQ(out.frequencies.size(), 10u);
    // step = span / N; the last point is replaced by the stop.
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(out.frequencies[i], 1e9 + i * 0.9e9);
    }
    // Ten points from 1 to 10 GHz give a step of 0.9 GHz, so the tenth would fall at 9.1 GHz if
    // the stop did not replace it.
    EXPECT_EQ(out.frequencies[9], 10e9);
    for (size_t i = 0; i < out.frequencies.size(); ++i) {
        const double lambda = c / (out.frequencies[i] * std::sqrt(4.0 * 1.0));
        EXPECT_NEAR(out.half[i], lambda / 2, lambda * 1e-15);
        EXPECT_NEAR(out.quarter[i], lambda / 4, lambda * 1e-15);
        EXPECT_NEAR(out.twentyDegree[i], lambda * 20.0 / 360.0, lambda * 1e-15);
    }
    // The published figures at 1 GHz.
    EXPECT_NEAR(out.half[0], 0.0749481145, 1e-10);
    EXPECT_NEAR(out.quarter[0], 0.03747405725, 1e-11);
    EXPECT_NEAR(out.twentyDegree[0], 0.008327568278, 1e-12);
}

// Four points from 5 to 10 GHz have a step of 1.25 GHz and lie at 5, 6.25, 7.5 and 10 GHz. The
// first two are below the cutoff, so both branches of the loop run.
TEST(SampleLength, WaveguideCurvesUseTheGuidedWavelength) {
    SampleLengthInput in;
    in.waveguide = true;
    in.widthMm = 22.86;
    in.epsR = 1.0;
    in.muR = 1.0;
    in.points = 4;
    in.start = 5e9;
    in.stop = 10e9;
    SampleLengthCurves out;
    ASSERT_FALSE(samplelength::Calculate(in, out));
    const double a = 0.02286;
    // The cutoff of the empty guide, about 6.557 GHz; er and ur are 1 here, so no filling factor
    // is needed.
    const double fc = c / (2 * a);
    for (size_t i = 0; i < out.frequencies.size(); ++i) {
        const double f = out.frequencies[i];
        if (f <= fc) {
            // Below the filled guide's cutoff there is no real length.
            EXPECT_TRUE(std::isnan(out.half[i])) << f;
            continue;
        }
        const double lambda0 = c / f;
        // The root is real only above the cutoff, where lambda0 is less than 2a; that is why the
        // lower points are skipped before this line.
        const double lambdaG = lambda0 / std::sqrt(1.0 - std::pow(lambda0 / (2 * a), 2));
        EXPECT_NEAR(out.half[i], lambdaG / 2, lambdaG * 1e-14) << f;
        EXPECT_NEAR(out.quarter[i], lambdaG / 4, lambdaG * 1e-14);
        EXPECT_NEAR(out.twentyDegree[i], lambdaG / 18, lambdaG * 1e-14);
    }
    EXPECT_TRUE(std::isnan(out.half[0])); // 5 GHz is below 6.557 GHz
    // At 10 GHz lambda0 is 29.979 mm and the root about 0.755, which gives a guided wavelength of
    // 39.707 mm.
    EXPECT_NEAR(out.half.back(), 0.0397071 / 2, 1e-7);
    // A filled guide propagates lower: er = 4 halves the cutoff.
    in.epsR = 4.0;
    ASSERT_FALSE(samplelength::Calculate(in, out));
    // The cutoff is now about 3.279 GHz, so 5 GHz propagates. The output object is reused, so the
    // earlier NaN must have been overwritten.
    EXPECT_FALSE(std::isnan(out.half[0]));
}

// The initialisers run: waveguide, er, ur, points, start, stop, width in mm. Each refused case
// breaks one rule only, so its message is unambiguous; the coax cases leave the width at 0, which
// is accepted there.
TEST(SampleLength, InputChecks) {
    struct Case {
        const char* name;
        SampleLengthInput in;
        const char* message;
    } cases[] = {
        {"er 0", {false, 0.0, 1.0, 11, 1e9, 2e9, 0.0}, "εr estimation must be greater than zero!"},
        {"ur < 0",
         {false, 2.0, -1.0, 11, 1e9, 2e9, 0.0},
         "μr estimation must be greater than zero!"},
        {"start 0",
         {false, 2.0, 1.0, 11, 0.0, 2e9, 0.0},
         "The start frequency must be greater than zero!"},
        {"start = stop",
         {false, 2.0, 1.0, 11, 2e9, 2e9, 0.0},
         "The start frequency must be less than the stop frequency!"},
        {"stop < start",
         {false, 2.0, 1.0, 11, 3e9, 2e9, 0.0},
         "The start frequency must be less than the stop frequency!"},
        {"no width",
         {true, 2.0, 1.0, 11, 1e9, 2e9, 0.0},
         "Waveguide width must be greater than zero!"},
        {"width ignored in coax", {false, 2.0, 1.0, 11, 1e9, 2e9, 0.0}, ""},
    };
    for (const Case& k : cases) {
        SampleLengthCurves out;
        // A leftover value, so that a refusal has a curve to clear.
        out.half = {1.0};
        const auto m = samplelength::Calculate(k.in, out);
        EXPECT_EQ(m ? m->text : std::string(), k.message) << k.name;
        if (m) {
            EXPECT_EQ(m->caption, "Error");
            EXPECT_TRUE(out.half.empty()); // the chart stays empty
        }
    }
}

// Fewer than three points, negative counts included, are raised to 3; larger counts pass
// unchanged.
TEST(SampleLength, PointsAndUnits) {
    EXPECT_EQ(samplelength::CorrectedPoints(1), 3);
    EXPECT_EQ(samplelength::CorrectedPoints(2), 3);
    EXPECT_EQ(samplelength::CorrectedPoints(-7), 3);
    EXPECT_EQ(samplelength::CorrectedPoints(3), 3);
    EXPECT_EQ(samplelength::CorrectedPoints(201), 201);
    EXPECT_EQ(samplelength::UnitFactor("GHz"), 1e9);
    EXPECT_EQ(samplelength::UnitFactor("MHz"), 1e6);
    EXPECT_EQ(samplelength::UnitFactor("kHz"), 1e3);
    EXPECT_EQ(samplelength::UnitFactor("Hz"), 1.0);
}

// The flag couples the marker to the curve's points: coupled, it lands on the nearest frequency;
// uncoupled, it stays where it was put, within the range. The wide gap from 3 to 5 gives an exact
// midpoint at 4 for the tie.
TEST(SampleLength, CoupledMarkerPositions) {
    const std::vector<double> f = {1.0, 2.0, 3.0, 5.0};
    EXPECT_EQ(samplelength::MarkerPosition(f, 2.4, false), 2.4);
    // 2.4 is 0.4 from 2 and 0.6 from 3, so it goes down.
    EXPECT_EQ(samplelength::MarkerPosition(f, 2.4, true), 2.0);
    EXPECT_EQ(samplelength::MarkerPosition(f, 2.6, true), 3.0);
    EXPECT_EQ(samplelength::MarkerPosition(f, 4.0, true), 3.0); // equal distance: the lower
    EXPECT_EQ(samplelength::MarkerPosition(f, 3.0, true), 3.0);
    EXPECT_EQ(samplelength::MarkerPosition(f, 9.0, true), 5.0);
    EXPECT_EQ(samplelength::MarkerPosition(f, 9.0, false), 5.0); // clamped to the range
    EXPECT_EQ(samplelength::MarkerPosition(f, 0.5, false), 1.0);
}

} // namespace
