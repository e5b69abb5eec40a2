// The arch method end to end: the Trekmod module over a loopback socket to the simulator's arch
// fixture, the wizard's empty and plate references, then samples measured in both positions.
// The operator at the fixture answers the prompts by moving the arch through the simulator's
// control lines; the reflectivity must follow the test's own closed form of the metal-backed
// slab within 0.1 dB in the band's middle and within 0.15 dB elsewhere, and never read above
// the plate; where the gate's smearing shows most, within its transition width of the band's
// ends and in nulls, the points are marked as no reading instead, and so are the readings of a
// sample that reflects all wherever the gate lifts them a hair above the plate.

#include "methods/arch/channel/Arch.h"
#include "methods/arch/channel/Reflectivity.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/arch/channel/SlabReflection.h"
#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/methods/arch/support/ArchOnSimulator.h"
#include "tests/methods/arch/wizard/ScriptedArchWizard.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using archtest::cplx;
using archtest::Polarisation;

struct Sample {
    const char* name;
    cplx eps, mu;
    double thickness; // m
};

struct Case {
    Sample sample;
    double incidence; // degrees
};

const Sample kSamples[] = {
    {"lossy_dielectric", {4.2, -0.6}, {1.0, 0.0}, 0.004},
    {"magnetic_absorber", {6.0, -1.2}, {1.6, -0.8}, 0.002},
    // Reflects all at every frequency: any fault of the gate reads above 0 dB.
    {"lossless_dielectric", {4.2, 0.0}, {1.0, 0.0}, 0.004},
};

// The operator at the fixture: prompts to move the arch are carried out on the simulator
// before they are answered.
using FixtureOperator = archtest::AtTheArch<velloran::op::ScriptedOperator>;

velloran::sim::AnalyzerConfig ArchAnalyzer(const Case& c) {
    velloran::sim::AnalyzerConfig config = archtest::ArchFixtureConfig();
    config.arch.incidence = c.incidence;
    config.slab.epsilon = c.sample.eps;
    config.slab.mu = c.sample.mu;
    config.slab.thickness = c.sample.thickness;
    return config;
}

class ArchEndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(ArchEndToEnd, ReflectivityFollowsTheClosedFormInTheBandsMiddle) {
    const Case c = GetParam();
    trektest::TrekmodPeer peer(ArchAnalyzer(c));
    ASSERT_EQ(peer.opened, 0);
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);

    TestArchHost host;
    CArch arch;
    archtest::ActivateOnPeer(arch, host, peer, 401);
    ASSERT_EQ(arch.m_maxFrequency, 20e9);
    ASSERT_EQ(arch.m_frequencies.GetSize(), 401);

    archtest::ScriptedArchWizard wizard;
    wizard.steps.push_back([](auto& s) {
        s.calSet.OnSetActive();
        EXPECT_EQ(s.calSet.calSets, (std::vector<std::string>{"STATE :arch-cal.sta"}));
        return s.calSet.OnWizardNext();
    });
    wizard.steps.push_back([](auto& s) {
        s.timeDomain.OnSetActive();
        s.timeDomain.OnKillActive();
        return true;
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load empty");
        s.empty.OnSetActive();
        return s.empty.OnMeasure();
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load plate");
        s.plate.OnSetActive();
        return s.plate.OnMeasure();
    });
    ASSERT_TRUE(velloran::arch::PerformArchCalibration(arch, wizard));
    ASSERT_TRUE(arch.m_archCalibrated);
    // The gate sits on the plate's reflection, 6 ns out once the analyzer's correction has
    // taken the tracking's delay off the uploaded raw references.
    EXPECT_NEAR(arch.m_gateCentreS21, 6e-9, 0.05e-9);

    op.Control("arch load sample");
    ASSERT_TRUE(arch.Measure());
    ASSERT_EQ(host.record.eArray.GetSize(), 401);

    // A reading is the closed form's, or marked as no reading: within the gate's transition
    // width of the band's ends (1.2 / 0.7 ns, 1.71 GHz) and in a null, where the gate smears.
    const double edgeWidth = 1.2 / 0.7e-9;
    double worstTe = 0.0, worstTm = 0.0, edge = 0.0, top = -200.0;
    for (int i = 0; i <= 400; ++i) {
        const double f = arch.m_frequencies[i];
        const bool nearEnd = f - 2e9 < edgeWidth || 18e9 - f < edgeWidth;
        const bool middle = i >= 60 && i <= 340; // 4.4 GHz to 15.6 GHz
        const double expected[2] = {
            archtest::Db(archtest::MetalBackedSlab(Polarisation::TE, c.sample.eps, c.sample.mu,
                                                   c.sample.thickness, c.incidence, f)),
            archtest::Db(archtest::MetalBackedSlab(Polarisation::TM, c.sample.eps, c.sample.mu,
                                                   c.sample.thickness, c.incidence, f))};
        const double got[2] = {host.record.eArray[i].re, host.record.eArray[i].im};
        for (int p = 0; p < 2; ++p) {
            if (got[p] == velloran::arch::kMarkedDb) {
                EXPECT_TRUE(nearEnd || expected[p] < -15.0 || expected[p] > -0.2)
                    << f << " Hz marked, closed form " << expected[p] << " dB";
                continue;
            }
            EXPECT_FALSE(nearEnd) << f << " Hz shown within the band ends' transition";
            const double e = std::abs(got[p] - expected[p]);
            top = std::max(top, got[p]);
            if (middle)
                (p == 0 ? worstTe : worstTm) = std::max(p == 0 ? worstTe : worstTm, e);
            else
                edge = std::max(edge, e);
        }
    }
    EXPECT_LT(worstTe, 0.1);
    EXPECT_LT(worstTm, 0.1);
    EXPECT_LT(edge, 0.15);
    EXPECT_LE(top, 0.0); // no reading is shown above the plate
    std::printf("%s %g deg: worst TE %.3f dB, TM %.3f dB in the middle; %.3f dB at the edges\n",
                c.sample.name, c.incidence, worstTe, worstTm, edge);
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Sample& s : kSamples)
        for (double angle : {0.0, 40.0})
            cases.push_back({s, angle});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TwoSamplesTwoAngles, ArchEndToEnd, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             return std::string(info.param.sample.name) + "_" +
                                    std::to_string(static_cast<int>(info.param.incidence)) + "deg";
                         });

// 201 points from 2 to 18 GHz, absorbers with nulls among the samples, three incidences: every
// reading shown is the closed form's within 0.15 dB, none within the gate's transition width of
// the band's ends; where the closed form stays within 1 dB of its largest value within 1.43 GHz
// and below the plate (a sample that reflects all has its readings a hair above the plate
// marked), at least three readings in four are shown.
const Sample kWideBand[] = {
    {"lossy_dielectric", {4.2, -0.6}, {1.0, 0.0}, 0.004},
    {"lossless_dielectric", {4.2, 0.0}, {1.0, 0.0}, 0.004},
    {"magnetic_absorber", {6.0, -1.2}, {1.6, -0.8}, 0.002},
    {"dielectric_absorber", {12.0, -4.0}, {1.0, 0.0}, 0.0025},
    {"magnetic_dielectric_absorber", {8.0, -2.5}, {2.0, -1.5}, 0.003},
};

class ArchShownOrMarked : public ::testing::TestWithParam<Case> {};

TEST_P(ArchShownOrMarked, EveryShownReadingIsTheClosedFormsWithinAFractionOfADb) {
    const Case c = GetParam();
    trektest::TrekmodPeer peer(ArchAnalyzer(c));
    ASSERT_EQ(peer.opened, 0);
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);
    TestArchHost host;
    CArch arch;
    archtest::ActivateOnPeer(arch, host, peer, 201);
    ASSERT_EQ(arch.m_frequencies.GetSize(), 201);
    ASSERT_TRUE(archtest::CalibrateEmptyThenPlate(
        arch, [&op](const std::string& line) { op.Control(line); }));
    op.Control("arch load sample");
    ASSERT_TRUE(arch.Measure());
    ASSERT_EQ(host.record.eArray.GetSize(), 201);

    const double edgeWidth = 1.2 / 0.7e-9;
    // How far the closed form lies below its largest value within 1.43 GHz, in dB.
    auto dip = [&c](Polarisation p, double f) {
        const double here = archtest::Db(archtest::MetalBackedSlab(
            p, c.sample.eps, c.sample.mu, c.sample.thickness, c.incidence, f));
        double around = -400.0;
        for (double g = f - 1.0 / 0.7e-9; g <= f + 1.0 / 0.7e-9; g += 10e6)
            around = std::max(
                around, archtest::Db(archtest::MetalBackedSlab(
                            p, c.sample.eps, c.sample.mu, c.sample.thickness, c.incidence, g)));
        return around - here;
    };
    double worst = 0.0;
    int shownInMiddle = 0, middle = 0;
    for (int i = 0; i < 201; ++i) {
        const double f = arch.m_frequencies[i];
        const bool nearEnd = f - 2e9 < edgeWidth || 18e9 - f < edgeWidth;
        const double expected[2] = {
            archtest::Db(archtest::MetalBackedSlab(Polarisation::TE, c.sample.eps, c.sample.mu,
                                                   c.sample.thickness, c.incidence, f)),
            archtest::Db(archtest::MetalBackedSlab(Polarisation::TM, c.sample.eps, c.sample.mu,
                                                   c.sample.thickness, c.incidence, f))};
        const double got[2] = {host.record.eArray[i].re, host.record.eArray[i].im};
        for (int p = 0; p < 2; ++p) {
            const double below = dip(p == 0 ? Polarisation::TE : Polarisation::TM, f);
            const bool reflectsAll = expected[p] > -0.2;
            const bool inMiddle = !nearEnd && below < 1.0 && !reflectsAll;
            middle += inMiddle;
            if (got[p] == velloran::arch::kMarkedDb)
                continue;
            EXPECT_FALSE(nearEnd) << f << " Hz shown within the band ends' transition";
            EXPECT_NEAR(got[p], expected[p], 0.15) << (p == 0 ? "TE " : "TM ") << f << " Hz";
            worst = std::max(worst, std::abs(got[p] - expected[p]));
            shownInMiddle += inMiddle;
        }
    }
    EXPECT_GE(4 * shownInMiddle, 3 * middle) << shownInMiddle << " of " << middle;
    std::printf("%s %g deg: worst shown %.3f dB\n", c.sample.name, c.incidence, worst);
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});
}

std::vector<Case> WideBandCases() {
    std::vector<Case> cases;
    for (const Sample& s : kWideBand)
        for (double angle : {0.0, 30.0, 50.0})
            cases.push_back({s, angle});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FiveSamplesThreeAngles, ArchShownOrMarked,
                         ::testing::ValuesIn(WideBandCases()), [](const auto& info) {
                             return std::string(info.param.sample.name) + "_" +
                                    std::to_string(static_cast<int>(info.param.incidence)) + "deg";
                         });

} // namespace
