// "Show Errors": sixteen recomputations of the model from moved S-parameters. The NRW band is
// checked against a textbook inversion written here, of S-parameters moved here.

#include "chart/results/MyTrace.h"
#include "tests/engine/line_drivers/Channel.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

using namespace drivertest;

Scene CoaxSample() {
    Scene s;
    s.name = "coax";
    s.holder = COAX;
    s.fStart = 1e9;
    s.fStop = 6e9;
    s.points = 51;
    s.holderLength = 0.01;
    s.distance = 0.0;
    s.thickness = 0.01;
    s.eps = {2.5, -0.05};
    s.mu = {1.0, 0.0};
    return s;
}

// Adds a step of length amount to s, in the direction of s turned by quarterTurns * 90 degrees.
// For s = 0.5 and amount 0.03, turns 0 to 3 give 0.53, 0.5 + 0.03i, 0.47 and 0.5 - 0.03i.
cd Moved(cd s, double amount, int quarterTurns) {
    // Zero has no direction, and s / std::abs(s) would be NaN.
    if (std::abs(s) == 0.0) {
        return s;
    }
    return s + amount * s / std::abs(s) * std::polar(1.0, quarterTurns * std::numbers::pi / 2.0);
}

// Nicolson-Ross-Weir in a coaxial line (no cutoff), the phase branch nearest the electrical
// length that a guess of eps * mu gives.
void TextbookNrw(cd s11, cd s21, double f, double d, cd guessEpsMu, cd& eps, cd& mu) {
    const double lambda0 = slabref::kC / f;
    // Divides by s11, so the caller must pass a reflection other than zero.
    const cd x = (s11 * s11 - s21 * s21 + 1.0) / (2.0 * s11);
    cd gamma = x + std::sqrt(x * x - 1.0);
    // The two roots are reciprocals of each other. The one with magnitude up to 1 is the
    // reflection at a passive sample's face.
    if (std::abs(gamma) > 1.0) {
        gamma = x - std::sqrt(x * x - 1.0);
    }
    const cd t = (s11 + s21 - gamma) / (1.0 - (s11 + s21) * gamma);
    const cd logT = std::log(1.0 / t);
    // std::log gives the phase within half a turn of zero, so whole turns are lost. The guess
    // restores them: with 1.3 turns expected and 0.3 from the logarithm, branch is round(1.0) = 1.
    const double turns = std::real(std::sqrt(guessEpsMu)) * d / lambda0;
    const double branch = std::round(turns - logT.imag() / (2.0 * std::numbers::pi));
    const cd p = logT + cd(0.0, 2.0 * std::numbers::pi * branch);
    const cd invLambda = p / (2.0 * std::numbers::pi * d) * cd(0.0, -1.0); // 1 / Lambda
    const cd gammaPart = (1.0 + gamma) / (1.0 - gamma);
    // mu comes first because eps is the squared index, (lambda0 / Lambda)^2, divided by mu.
    mu = gammaPart * invLambda * lambda0;
    eps = invLambda * invLambda * lambda0 * lambda0 / mu;
}

// Every test starts from a fresh channel holding the coax measurement, set to NRW. Tests of other
// models change options.model before they ask for the bands.
class ShowErrors : public ::testing::Test {
protected:
    void SetUp() override {
        ch.Measure(CoaxSample());
        ch.Mode(1); // averaged only
        ch.line.options.model = NRW;
    }
    Channel ch;
};

// Band 4 * i + j belongs to the reflection moved by 0.03 in direction i and the transmission moved
// by 0.001 in direction j. Bands 0 and 8 thus differ in the reflection alone, moved outwards in
// one and inwards in the other.
TEST_F(ShowErrors, NrwBandIsTheMaterialOfTheMovedSParameters) {
    ASSERT_TRUE(ch.line.Calculate());
    // Kept before the command runs, as the reference for the comparisons at the end of the test.
    const CData s11 = ch.line.working.s11;
    const CData s21 = ch.line.working.s21;
    const CData eKept = ch.host.slots[0].eArray;
    std::vector<ErrorBand> bands;
    ASSERT_TRUE(ch.line.ComputeErrorBands(bands));
    // The loops below index up to bands[15], so a wrong count has to stop the test here.
    ASSERT_EQ(bands.size(), 16u);
    const Scene s = CoaxSample();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const ErrorBand& band = bands[static_cast<std::size_t>(4 * i + j)];
            ASSERT_EQ(band.permittivity.GetSize(), s.points);
            for (int k = 0; k < s.points; k += 10) {
                const double f = ch.line.sweep.frequencyList[k];
                cd eps, mu;
                // The unmoved eps * mu is a good enough guess, since moves this small do not
                // change the phase by anything near half a turn.
                TextbookNrw(Moved(Channel::Get(s11, k), 0.03, i),
                            Moved(Channel::Get(s21, k), 0.001, j), f, s.thickness, s.eps * s.mu,
                            eps, mu);
                SCOPED_TRACE(testing::Message() << "run " << i << "," << j << " point " << k);
                // Results are stored with losses positive.
                EXPECT_NEAR(band.permittivity[k].re, eps.real(), 1e-9 * std::abs(eps));
                EXPECT_NEAR(band.permittivity[k].im, -eps.imag(), 1e-9 * std::abs(eps));
                EXPECT_NEAR(band.permeability[k].re, mu.real(), 1e-9 * std::abs(mu));
                EXPECT_NEAR(band.permeability[k].im, -mu.imag(), 1e-9 * std::abs(mu));
            }
        }
    }
    // The band moves the material: a reflection move of 0.03 is not lost in rounding.
    EXPECT_GT(std::abs(bands[0].permittivity[0].re - bands[8].permittivity[0].re), 1e-3);
    // The command leaves the channel as it found it, the estimate reset.
    for (int k = 0; k < s.points; ++k) {
        // Exact equality: the arrays must hold the very same values, not values moved there and
        // back with rounding.
        EXPECT_EQ(ch.line.working.s11[k].re, s11[k].re);
        EXPECT_EQ(ch.line.working.s21[k].im, s21[k].im);
        EXPECT_EQ(ch.host.slots[0].eArray[k].re, eKept[k].re);
    }
    EXPECT_EQ(ch.line.estimate.estimateEpsReal, 1.0);
    EXPECT_EQ(ch.line.estimate.estimateEpsImag, 0.0);
    EXPECT_EQ(ch.line.estimate.estimateMuReal, 1.0);
    EXPECT_EQ(ch.line.estimate.estimateMuImag, 0.0);
}

TEST_F(ShowErrors, APointWithoutMagnitudeIsNotMoved) {
    // Both reflections, which the averaged calculation combines.
    ch.line.measured.s11[5] = CComplex(0.0, 0.0);
    ch.line.measured.s22[5] = CComplex(0.0, 0.0);
    std::vector<ErrorBand> bands;
    ASSERT_TRUE(ch.line.ComputeErrorBands(bands));
    // Runs that differ in the reflection's direction alone agree where S11 is 0.
    for (int i = 1; i < 4; ++i) {
        // These bands share j = 0, so their transmission is moved alike and a difference could
        // come from the reflection alone. EXPECT_EQ also fails on NaN, so the point must still
        // yield a number.
        EXPECT_EQ(bands[static_cast<std::size_t>(4 * i)].permittivity[5].re,
                  bands[0].permittivity[5].re);
    }
    // The neighbouring point has a reflection and must respond to its direction, which shows that
    // the equality above is not trivial.
    EXPECT_NE(bands[4].permittivity[6].re, bands[0].permittivity[6].re);
}

TEST_F(ShowErrors, ShortBackedReadsNoTransmissionAndIsNonMagnetic) {
    MeasureModel(ch, CoaxSample(), SHORT_BACKED);
    ch.line.options.model = SHORT_BACKED;
    std::vector<ErrorBand> bands;
    ASSERT_TRUE(ch.line.ComputeErrorBands(bands));
    ASSERT_EQ(bands.size(), 16u);
    for (int i = 0; i < 4; ++i) {
        // j = 0 is the reference for each reflection direction. Turning the transmission move must
        // not change a single bit.
        for (int j = 1; j < 4; ++j) {
            const ErrorBand& band = bands[static_cast<std::size_t>(4 * i + j)];
            const ErrorBand& first = bands[static_cast<std::size_t>(4 * i)];
            for (int k = 0; k < band.permittivity.GetSize(); ++k) {
                EXPECT_EQ(band.permittivity[k].re, first.permittivity[k].re);
                EXPECT_EQ(band.permeability[k].re, 1.0);
                EXPECT_EQ(band.permeability[k].im, 0.0);
            }
        }
    }
}

TEST_F(ShowErrors, TheFitsKeepTheirResultAndThePolynomialModelIsRefused) {
    ch.line.options.model = HT_LOW_LOSS;
    std::vector<ErrorBand> bands;
    ASSERT_TRUE(ch.line.ComputeErrorBands(bands));
    // Read after the call, with no Calculate before it: ComputeErrorBands itself leaves the fit's
    // result in slot 0, and each band must repeat it whatever the move.
    const CData result = ch.host.slots[0].eArray;
    for (const ErrorBand& band : bands) {
        ASSERT_EQ(band.permittivity.GetSize(), result.GetSize());
        for (int k = 0; k < result.GetSize(); ++k) {
            EXPECT_EQ(band.permittivity[k].re, result[k].re);
        }
    }

    ch.line.options.model = POLY_UE;
    const size_t before = ch.ops.Messages().size();
    EXPECT_FALSE(ch.line.ComputeErrorBands(bands));
    // bands still held the sixteen entries of the call above, so a refusal has to empty the vector
    // as well as return false.
    EXPECT_TRUE(bands.empty());
    ASSERT_EQ(ch.ops.Messages().size(), before + 1);
    EXPECT_EQ(ch.ops.Messages().back().text,
              "Because of the compulation time required 'Show errors' is not allowed with the "
              "Polynomial Model.");
}

TEST_F(ShowErrors, ArraysShorterThanTheSweepAreRefusedUntouched) {
    ASSERT_TRUE(ch.line.Calculate());
    const CData kept = ch.host.slots[0].eArray;
    // S21 now has 10 points against a sweep of 51. Point 20, checked below, lies beyond the
    // shortened array.
    ch.line.working.s21.SetSize(10);
    EXPECT_FALSE(ch.line.ComputeErrorAnalysis());
    ASSERT_EQ(ch.host.slots[0].eArray.GetSize(), kept.GetSize());
    EXPECT_EQ(ch.host.slots[0].eArray[20].re, kept[20].re);
}

} // namespace
