// CArch's own rules: a new channel's values, copying, the clamps, the frequency lists and the
// gate-shape texts.

#include "methods/arch/channel/Arch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// Exercises a channel mostly without a document or analyzer, so the results come from the
// channel's own values. The sweep is held as numbers with unit texts; the clamps turn these into
// hertz within the limits and store the corrected values back, and building the frequency list
// depends on them. The remaining tests cover the gate-shape texts, what a copy takes over and when
// the calibrated flag is lost. Each test makes its own channels, so their order does not matter.
TEST(ArchChannel, ANewChannelHasItsDocumentedValues) {
    const CArch a;
    EXPECT_EQ(a.m_ifBandwidth, -1.0);
    EXPECT_EQ(a.m_sourcePower, -100.0);
    EXPECT_TRUE(a.m_teAndTm);
    EXPECT_FALSE(a.m_archCalibrated);
    EXPECT_EQ(a.m_calDescription, "");
    EXPECT_EQ(a.m_gateCentreS21, 0.0);
    EXPECT_EQ(a.m_gateCentreS12, 0.0);
    EXPECT_EQ(a.m_searchStartNs, 4.0);
    EXPECT_EQ(a.m_searchStopNs, 8.0);
    EXPECT_EQ(a.m_gateSpanNs, 0.7);
    EXPECT_EQ(a.m_gateShape, 3);
    for (const auto* standard : {&a.m_tePlate, &a.m_teEmpty, &a.m_tmPlate, &a.m_tmEmpty})
        for (const CData& reference : *standard)
            EXPECT_EQ(reference.GetSize(), 0);
    EXPECT_EQ(a.m_verifyEstimate, 0);
    EXPECT_EQ(a.m_lastSetupPage, 2);
    EXPECT_EQ(a.m_measurementPresent, 0);
    EXPECT_EQ(a.m_spareInt, 0);
    EXPECT_EQ(a.InstrumentId(), "");
    EXPECT_EQ(a.m_minFrequency, 2e8);
    EXPECT_EQ(a.m_maxFrequency, 2e10);
    EXPECT_EQ(a.m_minPoints, 1);
    EXPECT_EQ(a.m_maxPoints, 1601);
    EXPECT_FALSE(a.HasStatusDialog());
    EXPECT_EQ(a.m_setupFlag, 0);
    EXPECT_EQ(a.m_document, nullptr);
    EXPECT_EQ(a.m_stopFrequency, 20.0);
    // Start and stop mean nothing without their unit texts: this is 100 MHz, while the stop of 20
    // is in GHz. The start lies below the 2e8 Hz minimum until a clamp raises it.
    EXPECT_EQ(a.m_startFrequency, 100.0);
    EXPECT_EQ(a.m_numPoints, 51);
    EXPECT_EQ(a.m_startUnit, "MHz");
    EXPECT_EQ(a.m_stopUnit, "GHz");
    EXPECT_EQ(a.m_sweepType, 0);
    EXPECT_EQ(a.m_averageCount, 1);
    EXPECT_EQ(a.m_port1, 1);
    EXPECT_EQ(a.m_port2, 2);
    EXPECT_EQ(a.m_gapCorrectionOn, 0);
    // The coax row of the band table (0.00304 m, 0.007 m) in millimetres.
    EXPECT_EQ(a.m_conductorInnerDiameter, 3.04);
    EXPECT_EQ(a.m_conductorOuterDiameter, 7.0);
    EXPECT_EQ(a.m_sampleInnerDiameter, 3.04);
    EXPECT_EQ(a.m_sampleOuterDiameter, 7.0);
    EXPECT_EQ(a.m_coaxUnit, 3);
    EXPECT_EQ(a.m_holderType, 0);
    EXPECT_EQ(a.m_holderUnit, 3);
    EXPECT_EQ(a.m_holderLength, 0.0);
    EXPECT_EQ(a.m_cutoffUnit, "GHz");
    EXPECT_EQ(a.m_model, 0);
    // The same value SetUpInstrument puts back, so a new channel and one freshly set up look alike
    // here.
    EXPECT_EQ(a.m_measuredModel, -1);
    EXPECT_EQ(a.m_waveguideWidth, 0.0);
    EXPECT_EQ(a.m_waveguideUnit, 3);
    EXPECT_EQ(a.GetInstrument(), nullptr);
    EXPECT_EQ(a.m_permittivityEstimate.re, 1.0);
    EXPECT_EQ(a.m_permeabilityEstimate.im, 0.0);
    EXPECT_EQ(a.m_carriedParameters, (std::array<double, 3>{40.0, 90.0, 40.0}));
    EXPECT_EQ(a.m_speedOfLight, 299792458.0);
    EXPECT_EQ(a.m_mu0, 1.256637061435916e-06);
    // Agrees with the two constants above, as 1 / (mu0 * c * c). Changing one of the three alone
    // would break that relation.
    EXPECT_EQ(a.m_epsilon0, 8.8541878176204e-12);
    EXPECT_EQ(a.m_airVelocityFactor, 0.9996756578651);
    EXPECT_EQ(a.GetDescription(), "");
    EXPECT_FALSE(a.IsChannelSelected());
}

// Building the list also rewrites the start: 100 MHz is raised to 2e8 Hz and kept as 200 MHz. The
// 51 points then make 50 equal steps of (2e10 - 2e8) / 50 = 3.96e8 Hz.
TEST(ArchChannel, ANewChannelsListIsClampedToTheConstructorsLimits) {
    CArch a;
    a.BuildFrequencyList();
    ASSERT_EQ(a.m_frequencies.GetSize(), 51);
    EXPECT_EQ(a.m_frequencies[0], 2e8);
    EXPECT_DOUBLE_EQ(a.m_frequencies[50], 2e10);
    EXPECT_DOUBLE_EQ(a.m_frequencies[1] - a.m_frequencies[0], (2e10 - 2e8) / 50);
    EXPECT_EQ(a.m_startFrequency, 200.0);
    EXPECT_EQ(a.m_startUnit, "MHz");
}

struct ClampCase {
    double start;
    const char* startUnit;
    double stop;
    const char* stopUnit;
    double startHz, stopHz; // after clamping
    const char* startUnitAfter;
    double startAfter;
};

// A value outside the limits does not simply move to the nearer one. A start at or above the
// maximum falls to the minimum, and a stop at or below the minimum rises to the maximum, so 20 GHz
// to 20 GHz becomes 2e8 to 2e10 Hz. Otherwise the sweep could shrink to nothing at one end.
TEST(ArchChannel, ClampsOfStartAndStop) {
    const ClampCase cases[] = {
        {1000, "MHz", 10, "GHz", 1e9, 1e10, "GHz", 1.0},      // stored back in its best unit
        {200, "MHz", 200, "MHz", 2e8, 2e10, "MHz", 200.0},    // stop at the minimum: maximum
        {20, "GHz", 20, "GHz", 2e8, 2e10, "MHz", 200.0},      // start at the maximum: minimum
        {199.999, "MHz", 20.001, "GHz", 2e8, 2e10, "MHz", 200.0},
        {5, "Hz", 3, "KHz", 2e8, 2e10, "MHz", 200.0},         // other unit texts count 1
    };
    for (const ClampCase& c : cases) {
        CArch a;
        a.m_startFrequency = c.start;
        a.m_startUnit = c.startUnit;
        a.m_stopFrequency = c.stop;
        a.m_stopUnit = c.stopUnit;
        EXPECT_DOUBLE_EQ(a.ClampStartFrequency(), c.startHz) << c.start << c.startUnit;
        EXPECT_DOUBLE_EQ(a.ClampStopFrequency(), c.stopHz) << c.stop << c.stopUnit;
        EXPECT_EQ(a.m_startUnit, c.startUnitAfter);
        EXPECT_DOUBLE_EQ(a.m_startFrequency, c.startAfter);
    }
}

// The last case has its limits crossed, with a minimum of 20 and a maximum of 5. Capping 10 to 5
// and then raising it gives 20; the other order would give 5. The result is both returned and
// stored.
TEST(ArchChannel, ThePointsClampLetsTheMinimumWin) {
    struct {
        int points, minPoints, maxPoints, expected;
    } cases[] = {{51, 1, 1601, 51}, {2000, 1, 1601, 1601}, {0, 3, 1601, 3}, {10, 20, 5, 20}};
    for (const auto& c : cases) {
        CArch a;
        a.m_numPoints = c.points;
        a.m_minPoints = c.minPoints;
        a.m_maxPoints = c.maxPoints;
        EXPECT_EQ(a.ClampNumPoints(), c.expected);
        EXPECT_EQ(a.m_numPoints, c.expected);
    }
}

// The list has 10 * k + 1 entries with k = (points - 1) / 10 in integers, so its size can be
// smaller than the points asked for. For 55 points k is 5 and the list has 51; for 5 points k is 0
// and just the start remains.
TEST(ArchChannel, LogListsHoldTenSegmentsPlusTheStop) {
    struct {
        int points, expected;
    } cases[] = {{51, 51}, {55, 51}, {60, 51}, {61, 61}, {11, 11}, {21, 21}, {5, 1}, {1, 1}};
    for (const auto& c : cases) {
        CArch a;
        a.m_sweepType = 1;
        a.SetStartFrequency(1e9);
        a.SetStopFrequency(1e10);
        a.m_numPoints = c.points;
        a.BuildFrequencyList();
        ASSERT_EQ(a.m_frequencies.GetSize(), c.expected) << c.points;
        EXPECT_EQ(a.m_frequencies[0], 1e9);
        // With k at 0 there is no stop entry and there are no segments, so the checks below do not
        // apply.
        if (c.expected == 1)
            continue;
        EXPECT_EQ(a.m_frequencies[c.expected - 1], 1e10);
        // Segment c starts at 10^(9 + c/10); inside it the steps are equal.
        const int k = (c.points - 1) / 10;
        for (int s = 1; s < 10; ++s)
            EXPECT_NEAR(a.m_frequencies[s * k], std::pow(10.0, 9.0 + s / 10.0), 1e-3);
        // With k at 1 the entry after a segment's start already opens the next segment, so there
        // is no inner step to measure. For 51 points k is 5, and the step in the second segment is
        // about 3.26e8 / 5 = 6.52e7 Hz.
        if (k >= 2) {
            EXPECT_NEAR(a.m_frequencies[k + 1] - a.m_frequencies[k],
                        (std::pow(10.0, 9.2) - std::pow(10.0, 9.1)) / k, 1e-3);
        }
    }
}

// An unknown type does not fall back to linear, so code that reads the list must cope with a size
// of 0.
TEST(ArchChannel, AnUnknownSweepTypeLeavesTheListEmpty) {
    CArch a;
    a.m_sweepType = 2;
    a.BuildFrequencyList();
    EXPECT_EQ(a.m_frequencies.GetSize(), 0);
}

// Without an analyzer the constructor's limits are replaced by far wider ones, and no list is
// built.
TEST(ArchChannel, LimitsWithoutAnAnalyzerAreThoseOfNone) {
    CArch a;
    a.ApplyFrequencyLimits();
    EXPECT_EQ(a.m_minPoints, 1);
    EXPECT_EQ(a.m_minFrequency, 10000.0);
    EXPECT_EQ(a.m_maxPoints, 32001);
    EXPECT_EQ(a.m_maxFrequency, 2e16);
    EXPECT_EQ(a.m_frequencies.GetSize(), 0);
}

// The texts are matched exactly, including case and trailing spaces, and "Maximun" is the spelling
// that stands for 0. Whatever is not matched becomes 3, and so does a shape number outside 0 to 2
// when turned into text and back.
TEST(ArchChannel, GateShapeTexts) {
    const std::pair<int, const char*> texts[] = {
        {0, "Maximun"}, {1, "Wide"}, {2, "Normal"}, {3, "Minimum"}, {4, "Minimum"}, {-1, "Minimum"}};
    for (const auto& [shape, text] : texts)
        EXPECT_EQ(CArch::GetGateShapeText(shape), text) << shape;
    const std::pair<const char*, int> shapes[] = {{"Maximun", 0}, {"Wide", 1},     {"Normal", 2},
                                                  {"Minimum", 3}, {"Maximum", 3},  {"wide", 3},
                                                  {"", 3},        {"Normal ", 3}};
    for (const auto& [text, shape] : shapes)
        EXPECT_EQ(CArch::GateShapeFromText(text), shape) << '"' << text << '"';
}

TEST(ArchChannel, CopySettingsKeepsTheTargetsDescriptionAndNumber) {
    CArch source;
    source.SetDescription("source");
    source.SetChannelNumber(1);
    source.m_gateSpanNs = 1.5;
    source.m_tePlate[CArch::kS21].SetSize(4);
    source.m_tePlate[CArch::kS21][2] = {0.5, -0.5};
    source.m_archCalibrated = true;
    CArch target;
    target.SetDescription("target");
    target.SetChannelNumber(3);
    target.CopySettingsFrom(source);
    EXPECT_EQ(target.GetDescription(), "target");
    EXPECT_EQ(target.GetChannelNumber(), 3);
    EXPECT_EQ(target.m_gateSpanNs, 1.5);
    ASSERT_EQ(target.m_tePlate[CArch::kS21].GetSize(), 4);
    EXPECT_EQ(target.m_tePlate[CArch::kS21][2].im, -0.5);
    EXPECT_TRUE(target.m_archCalibrated);
    // The arrays are the copy's own.
    source.m_tePlate[CArch::kS21][2] = {9.0, 9.0};
    // The source was changed to 9.0 after the copy. Shared storage would show that here, and a
    // change to one channel's references would silently alter the other's.
    EXPECT_EQ(target.m_tePlate[CArch::kS21][2].re, 0.5);
}

// Switching TM off leaves the TE references usable, so the flag stays. Switching it on asks for a
// second position that the calibration may not have covered, so the flag is cleared.
TEST(ArchChannel, TeAndTmOffKeepsTheCalibrationOnNeedsANewOne) {
    CArch a;
    a.m_archCalibrated = true;
    a.SwitchTeAndTm();
    EXPECT_FALSE(a.m_teAndTm);
    EXPECT_TRUE(a.m_archCalibrated);
    a.SwitchTeAndTm();
    EXPECT_TRUE(a.m_teAndTm);
    EXPECT_FALSE(a.m_archCalibrated);
}

TEST(ArchChannel, ANullDescriptionIsEmpty) {
    CArch a;
    a.SetDescription("x");
    // The text set before shows that null clears the description instead of leaving the old one.
    a.SetDescription(nullptr);
    EXPECT_EQ(a.GetDescription(), "");
}

} // namespace
