// The simulator's arch fixture: its closed form against the Airy sum of the arch tests, what
// the analyzer sees between the horns, the options and control lines, and the windowed gate.

#include "tests/methods/arch/channel/SlabReflection.h"

#include "platform/clock/VirtualClock.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/ArchControl.h"
#include "sim/vna/ArchFixture.h"
#include "sim/vna/ArchOptions.h"
#include "sim/vna/TimeDomain.h"
#include "sim/vna/WindowedGate.h"

#include <gtest/gtest.h>
#include <numbers>
#include <stdexcept>

namespace {

using namespace velloran::sim;

Slab Sample(cplx eps, cplx mu, double d) {
    Slab s;
    s.epsilon = eps;
    s.mu = mu;
    s.thickness = d;
    return s;
}

TEST(ArchFixture, TheImpedanceFormAgreesWithTheAirySum) {
    const struct {
        cplx eps, mu;
        double d, angle;
    } samples[] = {{{4.2, -0.6}, {1.0, 0.0}, 0.004, 0.0},
                   {{4.2, -0.6}, {1.3, -0.2}, 0.0035, 30.0},
                   {{2.6, -0.05}, {1.0, 0.0}, 0.006, 45.0},
                   {{12.0, -3.0}, {2.0, -1.0}, 0.002, 60.0}};
    for (const auto& s : samples) {
        for (double f : {2e9, 7.3e9, 18e9}) {
            const Slab slab = Sample(s.eps, s.mu, s.d);
            const cplx te = metalBackedSlabReflection(ArchFixture::Position::TE, slab, s.angle, f);
            const cplx tm = metalBackedSlabReflection(ArchFixture::Position::TM, slab, s.angle, f);
            const cplx airyTe =
                archtest::MetalBackedSlab(archtest::Polarisation::TE, s.eps, s.mu, s.d, s.angle, f);
            const cplx airyTm =
                archtest::MetalBackedSlab(archtest::Polarisation::TM, s.eps, s.mu, s.d, s.angle, f);
            EXPECT_NEAR(std::abs(te - airyTe), 0.0, 1e-12) << s.angle << " " << f;
            // The Airy sum gives TM's magnetic-field coefficient: minus the electric one.
            EXPECT_NEAR(std::abs(tm + airyTm), 0.0, 1e-12) << s.angle << " " << f;
            EXPECT_LE(std::abs(te), 1.0 + 1e-12);
        }
    }
}

TEST(ArchFixture, BetweenTheHornsLeakageAndThePlatesReflection) {
    ArchFixture arch;
    arch.fitted = true;
    const Slab slab = Sample({4.0, -0.4}, {1.0, 0.0}, 0.004);
    const double f = 9e9, w = 2.0 * std::numbers::pi * f;
    const cplx leak = arch.leakage * std::polar(1.0, -w * arch.leakageDelay);
    const cplx path = arch.pathGain * std::polar(1.0, -w * arch.plateDelay);
    arch.load = ArchFixture::Load::Nothing;
    EXPECT_NEAR(std::abs(archSParameters(arch, slab, f).s21 - leak), 0.0, 1e-15);
    arch.load = ArchFixture::Load::Plate;
    EXPECT_NEAR(std::abs(archSParameters(arch, slab, f).s12 - (leak - path)), 0.0, 1e-15);
    arch.load = ArchFixture::Load::Sample;
    for (auto position : {ArchFixture::Position::TE, ArchFixture::Position::TM}) {
        arch.position = position;
        const SParameters s = archSParameters(arch, slab, f);
        const cplx r = metalBackedSlabReflection(position, slab, 0.0, f);
        EXPECT_NEAR(std::abs(s.s21 - leak), std::abs(path * r), 1e-15);
        EXPECT_EQ(s.s11, s.s22);
    }
}

TEST(ArchOptions, TheLastFlagWinsAndBadValuesAreRefused) {
    AnalyzerConfig c;
    EXPECT_TRUE(applyArchOption(c, "--fixture", "arch"));
    EXPECT_TRUE(applyArchOption(c, "--incidence", "20"));
    EXPECT_TRUE(applyArchOption(c, "--incidence", "35"));
    EXPECT_TRUE(c.arch.fitted);
    EXPECT_EQ(c.arch.incidence, 35.0);
    EXPECT_EQ(c.maxFrequency, 20e9);
    EXPECT_EQ(c.stateFiles.size(), 1u);
    EXPECT_TRUE(applyArchOption(c, "--fixture", "arch"));
    EXPECT_EQ(c.stateFiles.size(), 1u);
    EXPECT_FALSE(applyArchOption(c, "--fixture", "cavity"));
    EXPECT_FALSE(c.arch.fitted);
    EXPECT_FALSE(applyArchOption(c, "--thickness", "0.01"));
    EXPECT_THROW(applyArchOption(c, "--incidence", "abc"), std::invalid_argument);

    for (const char* angle : {"-1", "90", "120"}) {
        AnalyzerConfig bad;
        applyArchOption(bad, "--fixture", "arch");
        applyArchOption(bad, "--incidence", angle);
        EXPECT_THROW(checkArch(bad), std::invalid_argument) << angle;
    }
    AnalyzerConfig thin;
    applyArchOption(thin, "--fixture", "arch");
    thin.slab.thickness = 0.0;
    EXPECT_THROW(checkArch(thin), std::invalid_argument);
    EXPECT_NE(archHelp().find("arch position te|tm"), std::string::npos);
}

TEST(ArchControl, LinesMoveTheArchOrAreRefused) {
    velloran::clock::VirtualClock clock;
    AnalyzerConfig c;
    Analyzer plain(c, clock);
    EXPECT_EQ(archControl(plain, "arch position tm").rfind("ERROR", 0), 0u);
    fitArch(c);
    Analyzer a(c, clock);
    const std::pair<const char*, const char*> lines[] = {
        {"arch state?", "te sample"},       {"arch position tm", "OK"},
        {"ARCH  LOAD   plate", "OK"},       {"arch state?", "tm plate"},
        {"arch load empty", "OK"},          {"arch state?", "tm empty"},
        {"arch position sideways", "ERROR position is te or tm"},
        {"arch load water", "ERROR load is empty, plate or sample"},
        {"probe press", "ERROR unknown control line"},
        {"arch state?", "tm empty"}};
    for (const auto& [line, answer] : lines)
        EXPECT_EQ(archControl(a, line), answer) << line;
}

TEST(WindowedGate, KeepsTheGatedResponseAndDropsTheLeakage) {
    const std::size_t n = 401;
    const double f0 = 2e9, df = 40e6;
    std::vector<std::complex<double>> reflection(n), both(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 2.0 * std::numbers::pi * (f0 + df * double(i));
        reflection[i] = 0.35 * std::polar(1.0, -w * 6e-9);
        both[i] = reflection[i] + 0.05 * std::polar(1.0, -w * 1.2e-9);
    }
    const auto gated = applyWindowedGate(both, df, 6e-9, 0.7e-9, AnalyzerState::GateShape::Minimum);
    double worstMiddle = 0.0, worstEdge = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double e = std::abs(gated[i] - reflection[i]) / 0.35;
        (i > n / 8 && i < n - n / 8 ? worstMiddle : worstEdge) =
            std::max(i > n / 8 && i < n - n / 8 ? worstMiddle : worstEdge, e);
    }
    EXPECT_LT(worstMiddle, 0.01);
    // Without the window the leakage's side lobes reach into the gate.
    const auto plain = applyGate(both, df, 6e-9, 0.7e-9, AnalyzerState::GateShape::Minimum);
    double plainMiddle = 0.0;
    for (std::size_t i = n / 8; i < n - n / 8; ++i)
        plainMiddle = std::max(plainMiddle, std::abs(plain[i] - reflection[i]) / 0.35);
    EXPECT_GT(plainMiddle, worstMiddle);
    EXPECT_EQ(kaiserWeight(n / 2, n), 1.0);
    EXPECT_NEAR(kaiserWeight(0, n), 1.0 / std::cyl_bessel_i(0.0, 6.0), 1e-15);
}

// An analyzer's time domain repeats every 1/df, and so does its gate: on a coarse sweep whose
// alias-free span (1/df) is shorter than the plate's delay, a gate at the true delay keeps the
// plate's reflection as one at its alias does, and drops the leakage.
TEST(WindowedGate, RepeatsEveryInverseStepAsAnAnalyzersDoes) {
    const std::size_t n = 51;
    const double f0 = 1e9, df = 19e9 / 50.0; // 2.63 ns alias-free
    std::vector<std::complex<double>> reflection(n), both(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 2.0 * std::numbers::pi * (f0 + df * double(i));
        reflection[i] = 0.35 * std::polar(1.0, -w * 6e-9);
        both[i] = reflection[i] + 0.02 * std::polar(1.0, -w * 1.2e-9);
    }
    const double alias = 6e-9 - 2.0 / df;
    for (auto shape : {AnalyzerState::GateShape::Minimum, AnalyzerState::GateShape::Normal}) {
        const auto atDelay = applyWindowedGate(both, df, 6e-9, 0.7e-9, shape);
        const auto atAlias = applyWindowedGate(both, df, alias, 0.7e-9, shape);
        const auto plainDelay = applyGate(both, df, 6e-9, 0.7e-9, shape);
        const auto plainAlias = applyGate(both, df, alias, 0.7e-9, shape);
        double level = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            level = std::max(level, std::abs(atDelay[i]));
            worst = std::max({worst, std::abs(atDelay[i] - atAlias[i]),
                              std::abs(plainDelay[i] - plainAlias[i])});
        }
        EXPECT_LT(worst, 1e-12);
        EXPECT_GT(level, 0.3);
        // In the band's middle the gate keeps the plate and leaves the leakage out.
        for (std::size_t i = 10; i < n - 10; ++i)
            EXPECT_LT(std::abs(atDelay[i] - reflection[i]) / 0.35, 0.02) << i;
    }
}

// The post-gate renormalisation gives a response at the gate's centre back over the whole
// band, and keeps a passive metal-backed sample, behind the plate's delay and with the
// leakage beside it, at or below the plate's reflection at the band's edges too.
TEST(WindowedGate, GivesTheCentresResponseBackAtTheBandsEdgesToo) {
    const std::size_t n = 401;
    const double f0 = 2e9, df = 40e6, delay = 6e-9;
    const struct {
        const char* name;
        double offset;      // s, of the response from the gate's centre
        double leakage;     // of the direct path at 1.2 ns
        double middleLimit; // relative error allowed in the middle three quarters
        double edgeLimit;   // and in the outer eighths
    } delays[] = {
        {"at the centre", 0.0, 0.0, 1e-12, 1e-12},
        {"at the centre, with leakage", 0.0, 0.05, 2e-4, 6e-3},
        // Dividing by the window alone, and a gate that wrapped the band's top onto its
        // bottom, left this 100 % off at the edges.
        {"0.02 ns off the centre", 0.02e-9, 0.0, 3e-3, 0.02},
    };
    for (const auto& c : delays) {
        SCOPED_TRACE(c.name);
        std::vector<std::complex<double>> reflection(n), both(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 2.0 * std::numbers::pi * (f0 + df * double(i));
            reflection[i] = 0.35 * std::polar(1.0, -w * (delay + c.offset));
            both[i] = reflection[i] + c.leakage * std::polar(1.0, -w * 1.2e-9);
        }
        for (auto shape : {AnalyzerState::GateShape::Minimum, AnalyzerState::GateShape::Normal}) {
            const auto gated = applyWindowedGate(both, df, delay, 0.7e-9, shape);
            for (std::size_t i = 0; i < n; ++i) {
                const bool middle = i > n / 8 && i < n - n / 8;
                ASSERT_LT(std::abs(gated[i] - reflection[i]) / 0.35,
                          middle ? c.middleLimit : c.edgeLimit)
                    << i;
            }
        }
    }
    // Samples on the plate through the arch's path: their multiple reflections spread the
    // response about the gate's centre, which the gate smears by some tenths of a dB at most,
    // and never far above the plate (the lossless 4.2 read 1.15, +1.2 dB, before).
    const struct {
        cplx eps, mu;
        double d;
    } samples[] = {{{4.2, 0.0}, {1.0, 0.0}, 0.004}, {{2.6, 0.0}, {1.0, 0.0}, 0.006},
                   {{6.0, -1.2}, {1.6, -0.8}, 0.002}};
    for (const auto& s : samples) {
        std::vector<std::complex<double>> trace(n), r(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double f = f0 + df * double(i);
            const double w = 2.0 * std::numbers::pi * f;
            r[i] = archtest::MetalBackedSlab(archtest::Polarisation::TE, s.eps, s.mu, s.d, 0.0, f);
            trace[i] = 0.35 * std::polar(1.0, -w * delay) * r[i];
        }
        const auto gated =
            applyWindowedGate(trace, df, delay, 0.7e-9, AnalyzerState::GateShape::Normal);
        for (std::size_t i = 0; i < n; ++i) {
            const double got = std::abs(gated[i]) / 0.35;
            EXPECT_LE(got, 1.05) << s.eps.real() << " at " << i;
            EXPECT_NEAR(20.0 * std::log10(got), 20.0 * std::log10(std::abs(r[i])), 0.5)
                << s.eps.real() << " at " << i;
        }
    }
}

} // namespace
