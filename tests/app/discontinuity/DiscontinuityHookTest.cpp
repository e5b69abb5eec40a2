// The discontinuity step of the results path: the cutoff reaches the detector in hertz
// whatever unit the channel keeps it in, and the channel's result containers get the
// segments of the resonances known in closed form.
#include "app/discontinuity/DiscontinuityHook.h"

#include "engine/line/Line.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "setup/line/sheet/DiscontinuityDetector.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr double c0 = 299792458.0;
// A 40 mm sample of e' 4 in a waveguide of cutoff 6.557 GHz, swept over 8.2-12.4 GHz.
constexpr double kCutoffHz = 6.557e9;
// In metres, as the detector call takes it; SetUp gives the holder the same length as 40 mm.
constexpr double kLength = 0.040;
constexpr double kEps = 4.0;
constexpr double kStart = 8.2e9, kStop = 12.4e9;
// 421 points make 420 steps over 4.2 GHz, which is 10 MHz a step.
constexpr int kPoints = 421;

double Frequency(int i) {
    return kStart + (kStop - kStart) * i / (kPoints - 1);
}

// Half a guided wavelength k times in the sample: f_k = hypot(k c / 2L, fc) / sqrt(e' u').
std::vector<double> Resonances() {
    std::vector<double> out;
    // The loop needs no upper bound because f rises with k, so the first value above kStop ends
    // it. Here k = 4 gives about 8.18 GHz, just below the sweep, k = 5 and 6 give about 9.93 and
    // 11.71 GHz, and k = 7 gives about 13.5 GHz and stops. Two resonances remain, in rising order.
    for (int k = 1;; ++k) {
        const double f = std::hypot(k * c0 / (2 * kLength), kCutoffHz) / std::sqrt(kEps);
        if (f > kStop)
            break;
        if (f >= kStart)
            out.push_back(f);
    }
    return out;
}

// Nicolson-Ross results: e' steady except for a sharp excursion at each resonance.
void FillResults(CDataContainer& c) {
    std::vector<double> f;
    std::vector<CComplex> eps, mu;
    const std::vector<double> resonances = Resonances();
    for (int i = 0; i < kPoints; ++i) {
        f.push_back(Frequency(i));
        // A small ripple of 0.001 keeps the steady part from being perfectly flat; it is a tenth
        // of the tolerance set in SetUp.
        double e = kEps + 0.001 * std::sin(i * 0.7);
        for (double r : resonances) {
            // Distance from the resonance in units of 15 MHz. The excursion adds 3 at the centre
            // and half of that 15 MHz away, so with 10 MHz steps several points lie on each peak.
            const double d = (Frequency(i) - r) / 15e6;
            e += 3.0 / (1.0 + d * d);
        }
        eps.emplace_back(e, 0.004);
        mu.emplace_back(1.0, 0.0);
    }
    c.SetFrequencies(f);
    c.SetData(CDataContainer::kPermittivityKey, eps);
    c.SetData(CDataContainer::kPermeabilityKey, mu);
    c.valid = true;
}

std::vector<CDataContainer::Gap> GapsOf(const CDataContainer& c) {
    std::vector<CDataContainer::Gap> gaps;
    c.GetGaps(gaps);
    return gaps;
}

class DiscontinuityHook : public ::testing::Test {
protected:
    void SetUp() override {
        line.options.model = NRW;
        line.holder.lengthUnit = MM;
        line.holder.sampleThickness = kLength * 1000.0;
        // Kinds 0 to 2 of channel 1 get identical data, so one expected list of segments serves
        // for all three.
        for (int kind = 0; kind <= 2; ++kind)
            FillResults(*registry.GetContainer(8, CMeasDataId(1, kind)));
        settings.detectionOn = true;
        settings.tolerance = 0.01;
        settings.threshold = 3.0;
    }
    CLine line;
    CActiveMeasMgr registry;
    DiscontinuitySettings settings;
};

TEST_F(DiscontinuityHook, CutoffReachesTheDetectorInHertzThroughItsUnit) {
    struct Case {
        double value;
        const char* unit;
    };
    // Four spellings of the same 6.557 GHz; a wrong factor for one unit shows up under its own
    // trace.
    const Case cases[] = {{6.557, "GHz"}, {6557.0, "MHz"}, {6557000.0, "KHz"}, {6.557e9, "Hz"}};
    // The segments of a detector given the cutoff in hertz directly.
    CDataContainer& reference = *registry.GetContainer(8, CMeasDataId(9, 0));
    // Channel 9 holds the reference, so marking channel 1 below leaves it alone.
    FillResults(reference);
    discontinuity::DetectDiscontinuities(kCutoffHz, kLength, settings.tolerance, settings.threshold,
                                         false, reference);
    const auto expected = GapsOf(reference);
    // Guards the comparisons below against agreeing on empty lists: two segments are required, one
    // for each resonance.
    ASSERT_EQ(expected.size(), Resonances().size());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.unit);
        line.holder.cutoffFrequency = k.value;
        line.holder.cutoffUnit = k.unit;
        // The relative margin of 1e-12 is about 0.007 Hz, room for the rounding of the unit
        // conversion only.
        EXPECT_NEAR(discontinuity::CutoffHz(line), kCutoffHz, kCutoffHz * 1e-12);
        discontinuity::MarkChannelDiscontinuities(&line, 1, settings, registry);
        for (int kind = 0; kind <= 2; ++kind)
            EXPECT_EQ(GapsOf(*registry.GetContainer(8, CMeasDataId(1, kind))), expected);
    }
}

TEST_F(DiscontinuityHook, SegmentsCoverTheClosedFormResonances) {
    line.holder.cutoffFrequency = 6557.0;
    line.holder.cutoffUnit = "MHz";
    discontinuity::MarkChannelDiscontinuities(&line, 1, settings, registry);
    const auto gaps = GapsOf(*registry.GetContainer(8, CMeasDataId(1, 0)));
    const std::vector<double> resonances = Resonances();
    // The counts must agree before segments and resonances are paired by position, both in rising
    // frequency.
    ASSERT_EQ(gaps.size(), resonances.size());
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        // A segment is a pair of point indices, turned into hertz here. The resonance near 9.926
        // GHz falls between points 172 and 173, so its segment must start at 172 or earlier and
        // end at 173 or later.
        EXPECT_LE(Frequency(gaps[i].first), resonances[i]);
        EXPECT_GE(Frequency(gaps[i].second), resonances[i]);
    }
}

TEST_F(DiscontinuityHook, DetectionOffEmptiesTheSegmentsAndKeepsTheBridgingFlag) {
    line.holder.cutoffFrequency = 6.557;
    settings.omit = true;
    discontinuity::MarkChannelDiscontinuities(&line, 1, settings, registry);
    CDataContainer& results = *registry.GetContainer(8, CMeasDataId(1, 1));
    // Shows that the first run did mark segments, so that finding none later is the effect of
    // switching detection off.
    EXPECT_FALSE(GapsOf(results).empty());
    EXPECT_TRUE(results.GetInterpolateGaps());
    // The omit setting stays on, and the second run must clear the segments of all three kinds
    // without resetting the flag taken from it.
    settings.detectionOn = false;
    discontinuity::MarkChannelDiscontinuities(&line, 1, settings, registry);
    for (int kind = 0; kind <= 2; ++kind)
        EXPECT_TRUE(GapsOf(*registry.GetContainer(8, CMeasDataId(1, kind))).empty());
    EXPECT_TRUE(results.GetInterpolateGaps());
}

TEST_F(DiscontinuityHook, OtherModelsAndNoChannelChangeNothing) {
    line.holder.cutoffFrequency = 6.557;
    // A marker that detection would not produce: points 3 to 5 are 8.23 to 8.25 GHz, far from both
    // resonances. Clearing the list or running the detector would therefore replace it.
    const std::vector<CDataContainer::Gap> marked{{3, 5}};
    registry.GetContainer(8, CMeasDataId(1, 0))->SetGaps(marked);
    discontinuity::MarkChannelDiscontinuities(nullptr, 1, settings, registry);
    EXPECT_EQ(GapsOf(*registry.GetContainer(8, CMeasDataId(1, 0))), marked);
    // Any model value other than NRW serves; the line is otherwise set up as for a normal run, so
    // the model alone must hold the step back.
    line.options.model = NRW + 1;
    discontinuity::MarkChannelDiscontinuities(&line, 1, settings, registry);
    EXPECT_EQ(GapsOf(*registry.GetContainer(8, CMeasDataId(1, 0))), marked);
}

} // namespace
