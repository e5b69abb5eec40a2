// The arch method end to end: the Trekmod module over a loopback socket to the simulator's arch
// fixture, the wizard's empty and plate references, then samples measured in both positions.
// The operator at the fixture answers the prompts by moving the arch through the simulator's
// control lines; the reflectivity must follow the test's own closed form of the metal-backed
// slab within 0.1 dB in the band's middle and within half a dB at its edges, where the gate's
// smearing shows most, and never read more than 0.2 dB above the plate.

#include "methods/arch/channel/Arch.h"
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

    double worstTe = 0.0, worstTm = 0.0;
    for (int i = 60; i <= 340; ++i) { // 4.4 GHz to 15.6 GHz
        const double f = arch.m_frequencies[i];
        const double te = archtest::Db(archtest::MetalBackedSlab(
            Polarisation::TE, c.sample.eps, c.sample.mu, c.sample.thickness, c.incidence, f));
        const double tm = archtest::Db(archtest::MetalBackedSlab(
            Polarisation::TM, c.sample.eps, c.sample.mu, c.sample.thickness, c.incidence, f));
        worstTe = std::max(worstTe, std::abs(host.record.eArray[i].re - te));
        worstTm = std::max(worstTm, std::abs(host.record.eArray[i].im - tm));
    }
    EXPECT_LT(worstTe, 0.1);
    EXPECT_LT(worstTm, 0.1);
    // The band's ends are where the gate's smearing shows most: dividing by the window alone
    // and a gate that wrapped the band read +12 to +19 dB there.
    double edge = 0.0, top = -200.0;
    for (int i = 0; i <= 400; ++i) {
        top = std::max({top, host.record.eArray[i].re, host.record.eArray[i].im});
        if (i >= 60 && i <= 340)
            continue;
        const double f = arch.m_frequencies[i];
        const double te = archtest::Db(archtest::MetalBackedSlab(
            Polarisation::TE, c.sample.eps, c.sample.mu, c.sample.thickness, c.incidence, f));
        const double tm = archtest::Db(archtest::MetalBackedSlab(
            Polarisation::TM, c.sample.eps, c.sample.mu, c.sample.thickness, c.incidence, f));
        edge = std::max(edge, std::abs(host.record.eArray[i].re - te));
        edge = std::max(edge, std::abs(host.record.eArray[i].im - tm));
    }
    EXPECT_LT(edge, 0.5);
    EXPECT_LT(top, 0.2); // so no point is marked above the plate either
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

} // namespace
