// The free-space fixture of the simulator: what the analyzer's ports see of the plate, the
// empty holder and the sample through the two error boxes, and how written standards stay in
// a held analyzer while parameters are selected one after the other.
#include "sim/vna/Fixture.h"

#include "platform/clock/VirtualClock.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/ScpiPersonality.h"

#include <complex>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace velloran::sim;

namespace {

constexpr double kC = 299792458.0;

Fixture TwoBoxes() {
    Fixture x;
    x.fitted = true;
    x.length = 0.02;
    x.airVelocity = 0.9997;
    x.port1 = {{{0.12, -0.05}, 0.0}, {{0.85, 0.2}, 0.3e-9}, {{-0.08, 0.1}, 0.0}};
    x.port2 = {{{-0.06, 0.09}, 0.0}, {{0.9, -0.15}, 0.2e-9}, {{0.1, 0.04}, 0.0}};
    return x;
}

// Signal-flow closed forms, one case per standard: a short behind box 1 is
// outer + t^2 (-1) / (1 + inner); the empty holder is a matched air line between the boxes,
// whose reflection at port 1 is outer1 + t1^2 l^2 inner2 / (1 - inner1 l^2 inner2).
TEST(Fixture, PortsSeeTheStandardsThroughTheBoxes) {
    Fixture x = TwoBoxes();
    x.leakage = {1e-3, -2e-3};
    Slab none;
    const double f = 9e9;
    const auto phase = [f](double delay) {
        return std::polar(1.0, -2.0 * std::numbers::pi * f * delay);
    };
    const cplx t1 = cplx(0.85, 0.2) * phase(0.3e-9), t2 = cplx(0.9, -0.15) * phase(0.2e-9);
    const cplx in1(-0.08, 0.1), in2(0.1, 0.04), out1(0.12, -0.05), out2(-0.06, 0.09);

    x.standard = Fixture::Standard::Plate;
    SParameters s = fixtureSParameters(x, none, f);
    // The leakage in between: both boxes' transmissions and the loop of their inner
    // reflections through the plate's faces.
    const cplx d1 = 1.0 + in1, d2 = 1.0 + in2;
    const cplx loop = 1.0 - x.leakage * x.leakage * in1 * in2 / (d1 * d2);
    EXPECT_NEAR(std::abs(s.s11 - (out1 - t1 * t1 / d1 +
                                  t1 * t1 * x.leakage * x.leakage * in2 / (d1 * d1 * d2 * loop))),
                0.0, 1e-15);
    EXPECT_NEAR(std::abs(s.s21 - t1 * x.leakage * t2 / (d1 * d2 * loop)), 0.0, 1e-15);

    x.standard = Fixture::Standard::Empty;
    s = fixtureSParameters(x, none, f);
    const cplx l = phase(x.length / (kC * x.airVelocity));
    const cplx den = 1.0 - in1 * l * l * in2;
    EXPECT_NEAR(std::abs(s.s11 - (out1 + t1 * t1 * l * l * in2 / den)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(s.s22 - (out2 + t2 * t2 * l * l * in1 / den)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(s.s21 - t1 * l * t2 / den), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(s.s12 - s.s21), 0.0, 1e-15);

    // Closed: the faces joined, the boxes face to face with their inner reflections' loop.
    x.standard = Fixture::Standard::Closed;
    s = fixtureSParameters(x, none, f);
    const cplx loop2 = 1.0 - in1 * in2;
    EXPECT_NEAR(std::abs(s.s11 - (out1 + t1 * t1 * in2 / loop2)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(s.s22 - (out2 + t2 * t2 * in1 / loop2)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(s.s21 - t1 * t2 / loop2), 0.0, 1e-15);
}

// Ideal boxes leave the sample alone, and an analyzer without the fixture measures the slab.
TEST(Fixture, IdealBoxesGiveTheSampleItself) {
    Fixture x;
    x.fitted = true;
    Slab slab;
    slab.medium = Slab::Medium::FreeSpace;
    slab.epsilon = {3.0, -0.3};
    slab.thickness = 0.01;
    for (double f : {2e9, 11e9}) {
        const SParameters own = slabSParameters(slab, f);
        const SParameters s = fixtureSParameters(x, slab, f);
        EXPECT_NEAR(std::abs(s.s11 - own.s11), 0.0, 1e-15) << f;
        EXPECT_NEAR(std::abs(s.s21 - own.s21), 0.0, 1e-15) << f;
    }
}

struct HeldAnalyzer : ::testing::Test {
    velloran::clock::VirtualClock clock;
    Analyzer analyzer{AnalyzerConfig{}, clock};
    ScpiPersonality scpi;
    std::string ask(const std::string& message) {
        return scpi.handle(message, analyzer).value_or("<none>");
    }
    double firstReal(const std::string& query) { return std::strtod(ask(query).c_str(), nullptr); }
};

// The calibrations write four standards, selecting (and so sweeping) between them, and read
// them back the same way: a held analyzer keeps them until it sweeps continuously again.
TEST_F(HeldAnalyzer, WrittenStandardsOutliveSingleSweepsUntilContinuousSweeping) {
    ask("SENS:SWE:POIN 3");
    ask("FORM:DATA ASC,0");
    ask("INIT:CONT 0");
    const char* names[4] = {"S11", "S21", "S12", "S22"};
    for (int k = 0; k < 4; ++k) {
        ask(std::string("CALC:PAR:DEF ") + names[k]);
        ask("INIT:IMM");
        const std::string v = std::to_string(0.1 * (k + 1));
        ask("CALC:DATA:SDAT " + v + ",0," + v + ",0," + v + ",0");
    }
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        ask(std::string("CALC:PAR:DEF ") + names[k]);
        ask("INIT:IMM");
        EXPECT_NEAR(firstReal("TRAC:DATA? SDATA"), 0.1 * (k + 1), 1e-12);
    }
    // Sweeping continuously measures afresh: the default slab's S22, not the written 0.4.
    ask("INIT:CONT 1");
    ask("INIT:IMM");
    EXPECT_GT(std::abs(firstReal("TRAC:DATA? SDATA") - 0.4), 1e-3);
    EXPECT_EQ(ask("SYST:ERR?"), "+0,\"No error\"\n");
}

} // namespace

namespace {

// A calibration stored as a state file comes back with its sweep after the analyzer was set
// up otherwise, and is listed after the configured files.
TEST_F(HeldAnalyzer, AStoredCalibrationIsListedAndRecalledWithItsSweep) {
    ask("SENS:SWE:POIN 3");
    ask("SENS:FREQ:STAR 2e9");
    ask("SENS:FREQ:STOP 3e9");
    ask("CORR:COLL:METH:SOLT1 1");
    for (const char* term : {"ED", "ER", "ES"}) {
        ask(std::string("CORR:COEF ") + term + ",1,1," +
            (std::string(term) == "ER" ? "1,0,1,0,1,0" : "0.1,0,0.1,0,0.1,0"));
    }
    ask("CORR:COLL:SAVE");
    ASSERT_EQ(ask("SENS:CORR?"), "1\n");
    ask("MMEM:STOR:STAT \"fixture.sta\"");
    ask("SENS:CORR OFF");
    ask("SENS:SWE:POIN 11");
    EXPECT_EQ(ask("MMEM:CAT?"), "4096,1000000,\"fixture.sta,,4096\"\n");
    ask("MMEM:LOAD:STAT \"fixture.sta\"");
    EXPECT_EQ(ask("SENS:SWE:POIN?"), "3\n");
    EXPECT_EQ(ask("SENS:CORR?"), "1\n");
    ask("MMEM:LOAD:STAT \"other.sta\"");
    EXPECT_EQ(ask("SYST:ERR?"), "-256,\"File name not found\"\n");
    EXPECT_EQ(ask("SYST:ERR?"), "+0,\"No error\"\n");
}

} // namespace
