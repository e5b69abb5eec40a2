// The simulator's coaxial-probe fixture: its aperture model against published values, its
// options (the last occurrence wins), its control lines and what port 1 reads through the
// error box, the drift and the calibration module.

#include "sim/vna/Analyzer.h"
#include "sim/vna/ProbeAperture.h"
#include "sim/vna/ProbeFixture.h"
#include "sim/vna/ProbeOptions.h"
#include "platform/clock/VirtualClock.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velloran::sim::AnalyzerConfig;
using velloran::sim::cplx;
using velloran::sim::ProbeFixture;
using M = ProbeFixture::Material;

// std::arg stays within -pi to pi, so the result lies within -180 to 180 and needs no unwrapping
// for the small angles compared here.
double degrees(cplx z) {
    return std::arg(z) * 180.0 / std::numbers::pi;
}

TEST(ProbeAperture, AirOnTheStandardProbeMatchesThePublishedValues) {
    // y of air at 1 GHz: essentially a1 a0 f in the imaginary part, the third power of the
    // electrical size in the real part.
    const cplx y = velloran::sim::probeAdmittance(0, false, 1e9, 1.0);
    // The leading term alone is 0.0059540, about 8e-7 below the full value checked next, so its
    // tolerance has to be wider than the 5e-7 there.
    EXPECT_NEAR(y.imag(), 1.20639907451 * 4.93536287577e-12 * 1e9, 2e-6);
    EXPECT_NEAR(y.imag(), 0.0059548, 5e-7);
    EXPECT_NEAR(y.real(), 1.1614e-8, 1e-11);
    const cplx g1 = velloran::sim::probeReflection(0, false, 1e9, 1.0);
    EXPECT_NEAR(std::abs(g1), 1.0, 1e-6);
    // For a nearly lossless y = jb the reflection (1 - y) / (1 + y) turns by -2 atan b: b =
    // 0.0059548 gives -0.0119 rad, or -0.68 degrees.
    EXPECT_NEAR(degrees(g1), -0.68, 0.01);
    const cplx g20 = velloran::sim::probeReflection(0, false, 20e9, 1.0);
    // The phase grows 14.2 / 0.68 = 20.9 times while the frequency grows 20 times, so a model with
    // only the linear term would miss this value.
    EXPECT_NEAR(degrees(g20), -14.2, 0.05);
    EXPECT_NEAR(std::abs(g20), 0.9965, 5e-4);
}

TEST(ProbeAperture, PolynomialProbesBecomeSeriesProbesOnAnImpedanceAnalyzer) {
    const cplx eps(20.0, -3.0);
    // With the flag set, type 2 must give exactly the number that type 1 gives without it, hence
    // the exact comparison; without the flag the two differ.
    EXPECT_EQ(velloran::sim::probeAdmittance(2, true, 1e9, eps),
              velloran::sim::probeAdmittance(1, false, 1e9, eps));
    EXPECT_NE(velloran::sim::probeAdmittance(2, false, 1e9, eps),
              velloran::sim::probeAdmittance(1, false, 1e9, eps));
    // The polynomial at r = f[GHz] sqrt(eps): its constant term over the frequency dominates
    // at low frequency.
    const cplx y = velloran::sim::probeAdmittance(3, false, 1e6, 1.0);
    // At 1 MHz and eps = 1, r is 1e-3, so the constant term gives -0.6332, and the remaining terms
    // together must stay under the tolerance of 1e-3.
    EXPECT_NEAR(y.real(), -0.0006332166474429 / 1e-3, 1e-3);
    EXPECT_TRUE(velloran::sim::namesImpedanceAnalyzer("Trekla Z6630,1"));
    EXPECT_FALSE(velloran::sim::namesImpedanceAnalyzer("Trekla T4428W"));
}

TEST(ProbeAperture, WaterAndDebyeFollowTheirRelaxations) {
    // Water at 25 C: eps_s = 10^(1.94404 - 0.04977) = 78.39; at 1 GHz about 78.19 - 3.80j.
    const cplx w = velloran::sim::waterPermittivity(1e9, 25.0);
    EXPECT_NEAR(w.real(), 78.19, 0.02);
    EXPECT_NEAR(w.imag(), -3.80, 0.02);
    // The frequency is 1 / (2 pi tau), about 15.9 GHz for tau = 1e-11 s, which makes the
    // permittivity 10 + 40 / (1 + j) = 30 - 20j.
    const cplx d = velloran::sim::debyePermittivity(1.0 / (2 * std::numbers::pi * 1e-11), 50, 10,
                                                    1e-11);
    EXPECT_NEAR(d.real(), 30.0, 1e-12); // at w tau = 1 the loss peak: (es + einf) / 2
    EXPECT_NEAR(d.imag(), -20.0, 1e-12);
}

TEST(ProbeOptions, TheLastOccurrenceOfEveryFlagWins) {
    struct Case {
        std::vector<std::string> args;
        M material;
        cplx eps;
        double celsius;
        int type;
    };
    // The first row sets only the fixture, so it shows the defaults. Different flags compete for
    // the material as well: --epsilon selects the sample and --water-temperature selects water.
    // The loser's value is still stored, as in the second row, where water wins but 5,-1 stays as
    // the sample.
    const std::vector<Case> cases = {
        {{"--fixture", "probe"}, M::Air, {10.0, -1.0}, 25.0, 1},
        {{"--epsilon", "5,-1", "--material", "water"}, M::Water, {5.0, -1.0}, 25.0, 1},
        {{"--material", "water", "--epsilon", "5,-1"}, M::Sample, {5.0, -1.0}, 25.0, 1},
        {{"--water-temperature", "20", "--material", "short"}, M::Short, {10.0, -1.0}, 20.0, 1},
        {{"--debye", "50,10,1e-11", "--epsilon", "3,-0.5"}, M::Sample, {3.0, -0.5}, 25.0, 1},
        {{"--probe-type", "3", "--probe-type", "0", "--water-temperature", "40"},
         M::Water, {10.0, -1.0}, 40.0, 0},
    };
    for (const Case& c : cases) {
        AnalyzerConfig config;
        // Flags and values go in pairs; writing the bound as i + 1 < size avoids the unsigned wrap
        // that size - 1 would give for an empty list.
        for (std::size_t i = 0; i + 1 < c.args.size(); i += 2)
            velloran::sim::applyProbeOption(config, c.args[i], c.args[i + 1]);
        EXPECT_EQ(config.probe.material, c.material) << c.args.back();
        EXPECT_EQ(config.probe.sample, c.eps) << c.args.back();
        EXPECT_EQ(config.probe.waterCelsius, c.celsius) << c.args.back();
        EXPECT_EQ(config.probe.probeType, c.type) << c.args.back();
        // Only the --debye row ends with 3,-0.5, so this checks that a later --epsilon switches
        // the Debye sample off; in the other rows the condition is false whatever debye holds.
        EXPECT_FALSE(config.probe.debye && c.material == M::Sample && c.eps == cplx(3.0, -0.5));
    }
    AnalyzerConfig config;
    // The result tells whether the option is used up here, not whether it took effect: the rows
    // above change probe.sample through --epsilon as well.
    EXPECT_FALSE(velloran::sim::applyProbeOption(config, "--epsilon", "2,0")); // the slab too
    EXPECT_TRUE(velloran::sim::applyProbeOption(config, "--fixture", "probe"));
    EXPECT_FALSE(velloran::sim::applyProbeOption(config, "--fixture", "cavity"));
    // A malformed value of a probe option throws, whereas the fixture name that is not the probe's
    // was merely declined with false.
    for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--probe-type", "4"}, {"--probe-type", "x"}, {"--material", "oil"},
             {"--water-temperature", "warm"}, {"--debye", "1,2"}, {"--epsilon", "1,2,3"}})
        EXPECT_THROW(velloran::sim::applyProbeOption(config, option, value), std::invalid_argument)
            << option << " " << value;
}

TEST(ProbeControl, LinesAnswerOkOrSayWhyNot) {
    ProbeFixture p;
    EXPECT_EQ(velloran::sim::probeControl(p, "probe short"), "OK");
    EXPECT_EQ(p.material, M::Short);
    EXPECT_EQ(velloran::sim::probeControl(p, "probe epsilon 4,-0.2"), "OK");
    EXPECT_EQ(p.sample, cplx(4.0, -0.2));
    EXPECT_EQ(velloran::sim::probeControl(p, "probe drift 0.01,2e-12"), "OK");
    EXPECT_EQ(p.driftDelay, 2e-12);
    EXPECT_EQ(velloran::sim::probeControl(p, "module open B"), "OK");
    EXPECT_EQ(p.moduleSide, 1);
    // rfind with position 0 can match only at the start, so a result of 0 means that the reply
    // begins with "ERROR ". A drift of 1 is among the refused values: the factor 1 - 1 = 0 would
    // wipe out the reflection.
    for (const char* bad : {"", "probe", "probe water", "probe drift 1,0", "module open C",
                            "module thru now", "probe air please", "cavity on"})
        EXPECT_EQ(velloran::sim::probeControl(p, bad).rfind("ERROR ", 0), 0u) << bad;
}

TEST(ProbeFixture, PortOneReadsTheApertureThroughTheErrorBox) {
    ProbeFixture p;
    p.fitted = true;
    p.probeType = 0;
    p.material = M::Sample;
    p.sample = {12.0, -2.0};
    const double f = 2e9;
    const cplx g = velloran::sim::probeReflection(0, false, f, p.sample);
    const cplx ed = p.ed.at(f), es = p.es.at(f), er = p.er.at(f);
    // ed adds directly, er scales the wave that returns, and the denominator sums the repeated
    // bounces between es and the aperture.
    EXPECT_NEAR(std::abs(p.reflection(f) - (ed + er * g / (1.0 - es * g))), 0.0, 1e-15);
    // A drift scales source match and tracking alike: the reading corrected with the old box
    // is the aperture times the drift factor.
    velloran::sim::probeControl(p, "probe drift 0.02,3e-12");
    // The first drift number lowers the magnitude to 1 - 0.02 = 0.98; the delay of 3e-12 s at 2
    // GHz is 0.006 of a turn, or -2.16 degrees.
    const cplx q = 0.98 * std::polar(1.0, -2 * std::numbers::pi * f * 3e-12);
    const cplx m = p.reflection(f);
    // Solving m = ed + er x / (1 - es x) for x takes two steps: a = (m - ed) / er, then x = a / (1
    // + a es). With es and er both multiplied by q, x comes out as q g, provided ed does not
    // drift.
    const cplx a = (m - ed) / er;
    EXPECT_NEAR(std::abs(a / (1.0 + a * es) - q * g), 0.0, 1e-14);
}

// The readings' noise: in dB of magnitude with the deviation asked (and as much in phase),
// independent from reading to reading, repeated from the start whenever it is set, gone at 0.
TEST(ProbeFixture, TheReadingsNoiseHasItsDeviationAndRepeats) {
    ProbeFixture p;
    p.fitted = true;
    p.material = M::Sample;
    const double f = 1e9;
    // Read before any noise is set, this is the reference that each noisy reading is divided by.
    const cplx clean = p.reflection(f);
    for (const char* bad : {"probe noise -0.1", "probe noise 2", "probe noise x"})
        EXPECT_EQ(velloran::sim::probeControl(p, bad).rfind("ERROR ", 0), 0u) << bad;
    ASSERT_EQ(velloran::sim::probeControl(p, "probe noise 0.002"), "OK");
    constexpr int kReadings = 4000;
    std::vector<cplx> first;
    double sumDb = 0.0, sumDb2 = 0.0, sumPhase2 = 0.0;
    for (int i = 0; i < kReadings; ++i) {
        const cplx read = p.reflection(f);
        first.push_back(read);
        const double db = 20.0 * std::log10(std::abs(read) / std::abs(clean));
        const double phase = std::arg(read / clean);
        sumDb += db;
        sumDb2 += db * db;
        sumPhase2 += phase * phase;
    }
    const double mean = sumDb / kReadings;
    // The mean square less the squared mean is the variance. The deviation estimated from 4000
    // readings scatters by about 1 / sqrt(8000) = 1.1 percent, so 5 percent leaves ample room.
    EXPECT_NEAR(std::sqrt(sumDb2 / kReadings - mean * mean), 0.002, 0.002 * 0.05);
    // ln(10) / 20 turns dB into a relative change, so 0.002 dB corresponds to 2.3e-4 rad. The
    // phase is taken about zero, without removing a mean.
    EXPECT_NEAR(std::sqrt(sumPhase2 / kReadings), 0.002 * std::log(10.0) / 20.0,
                0.002 * std::log(10.0) / 20.0 * 0.05);
    // Setting the same deviation again restarts the sequence, so the readings must match the first
    // ones bit for bit.
    ASSERT_EQ(velloran::sim::probeControl(p, "probe noise 0.002"), "OK");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(p.reflection(f), first[static_cast<std::size_t>(i)]);
    EXPECT_NE(first[0], first[1]);
    ASSERT_EQ(velloran::sim::probeControl(p, "probe noise 0"), "OK");
    EXPECT_EQ(p.reflection(f), clean);
    AnalyzerConfig config;
    EXPECT_TRUE(velloran::sim::applyProbeOption(config, "--probe-noise", "0.01"));
    EXPECT_EQ(config.probe.noiseDb, 0.01);
}

TEST(ProbeFixture, TheModuleShowsItsStandardsOnTheSideFacingPortOne) {
    ProbeFixture p;
    p.fitted = true;
    const double f = 1e9;
    velloran::sim::probeControl(p, "module attach");
    // Attaching alone leaves the module in its thru state, which is why this reading can be
    // compared with the one after "module thru" below.
    const cplx thru = p.reflection(f);
    velloran::sim::probeControl(p, "module open A");
    const cplx openA = p.reflection(f);
    velloran::sim::probeControl(p, "module short A");
    const cplx shortA = p.reflection(f);
    velloran::sim::probeControl(p, "module open B");
    const cplx openB = p.reflection(f);
    velloran::sim::probeControl(p, "module short B");
    const cplx shortB = p.reflection(f);
    // An ideal open and short reflect +1 and -1, a distance of 2; the limit of 1 leaves room for
    // the error box and the module's own paths.
    EXPECT_GT(std::abs(shortA - openA), 1.0);
    // Side A still faces port 1 here, so changing the standard on side B must not alter the
    // reading at all.
    EXPECT_EQ(openB, shortB);
    velloran::sim::probeControl(p, "module turn");
    EXPECT_GT(std::abs(p.reflection(f) - openB), 0.5); // side B faces port 1 now
    velloran::sim::probeControl(p, "module thru");
    // The module is still turned at this point, so the thru has to read the same from either side.
    EXPECT_EQ(p.reflection(f), thru);
    // A module whose states do not repeat reads differently each time it returns to a state.
    velloran::sim::probeControl(p, "module repeat off");
    velloran::sim::probeControl(p, "module thru");
    const cplx first = p.reflection(f);
    velloran::sim::probeControl(p, "module open A");
    velloran::sim::probeControl(p, "module thru");
    EXPECT_GT(std::abs(p.reflection(f) - first), 1e-3);
}

TEST(ProbeFixture, TheAnalyzerMeasuresTheProbeAndItsBuiltInStandards) {
    velloran::clock::VirtualClock clock;
    AnalyzerConfig config;
    config.probe.fitted = true;
    config.probe.material = M::Water;
    velloran::sim::Analyzer analyzer(config, clock);
    const double f = analyzer.frequencies().at(0);
    // The exact comparison holds only while the fixture's noise is off, since with noise each call
    // to reflection draws a new value.
    EXPECT_EQ(analyzer.actual(f).s11, config.probe.reflection(f));
    analyzer.state().internalStandard = velloran::sim::AnalyzerState::InternalStandard::Short;
    // The built-in short takes the probe's place and reads an ideal -1 without the error box; the
    // built-in thru below lets the probe's reading through again.
    EXPECT_EQ(analyzer.actual(f).s11, cplx(-1.0));
    analyzer.state().internalStandard = velloran::sim::AnalyzerState::InternalStandard::Thru;
    EXPECT_EQ(analyzer.actual(f).s11, config.probe.reflection(f));
}

} // namespace
