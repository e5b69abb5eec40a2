#include "sim/vna/ScpiPersonality.h"

#include "platform/clock/VirtualClock.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/Slab.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

using namespace velloran::sim;

namespace {

constexpr double c0 = 299792458.0;

struct ScpiPersonalityTest : ::testing::Test {
    velloran::clock::VirtualClock clock;
    AnalyzerConfig config = [] {
        AnalyzerConfig c;
        c.stateFiles = {{"cal1.sta", true}, {"plain.sta", false}};
        return c;
    }();
    Analyzer analyzer{config, clock};
    ScpiPersonality scpi;

    std::string ask(std::string_view message) {
        return scpi.handle(message, analyzer).value_or("<none>");
    }
    std::vector<std::complex<double>> asciiTrace(std::string_view query) {
        std::string r = ask(query);
        std::vector<double> v;
        for (char* p = r.data(); *p && *p != '\n';) {
            char* end = nullptr;
            v.push_back(std::strtod(p, &end));
            p = *end == ',' ? end + 1 : end;
        }
        std::vector<std::complex<double>> out;
        for (std::size_t i = 0; i + 1 < v.size(); i += 2)
            out.emplace_back(v[i], v[i + 1]);
        return out;
    }
};

TEST_F(ScpiPersonalityTest, SettingsAndQueriesOfTheHandheldCommandSet) {
    struct Step {
        const char* message;
        const char* reply;
    };
    const Step steps[] = {
        {"*IDN?", "Trekla,T4428W,SIM0001,1.0\n"},
        {"*OPT?", "122\n"},
        {"*CLS;*OPC?", "1\n"},
        {"SENS:FREQ:STAR 1500000000.;*OPC?", "1\n"},
        {"SENS:FREQ:STOP 2.5e9;*OPC?", "1\n"},
        {"SENS:SWE:POIN 11;*OPC?", "1\n"},
        {"SENS:FREQ:STAR?", "1500000000\n"},
        {"SENS:FREQ:STOP?", "2500000000\n"},
        {"SENS:SWE:POIN?", "11\n"},
        {"SENS:FREQ:STAR? MIN", "30000\n"},
        {"SENS:FREQ:STOP? MAX", "6000000000\n"},
        {"SENS:SWE:POIN? MAX", "1601\n"},
        {"SENS:FREQ:STAR 1e9;STOP 3e9", "<none>"}, // path kept for the second unit
        {"SENS:FREQ:STOP?", "3000000000\n"},
        {"SENS:BWID? MIN", "10\n"},
        {"SENS:BWID? MAX", "100000\n"},
        {"SENS:BWID 300", "<none>"},
        {"SENS:BWID?", "300\n"},
        {"INIT:CONT?", "1\n"},
        {"INIT:CONT 0", "<none>"},
        {"INIT:CONT?", "0\n"},
        {"CALC:PAR:DEF?", "S11\n"},
        {"CALC:PAR:DEF S21;*OPC?", "1\n"},
        {"CALC:PAR1:DEF?", "S21\n"},
        {"AVER:COUN 4", "<none>"},
        {"AVER:COUN?", "4\n"},
        {":SOUR:POW -5", "<none>"},
        {"SOUR:POW?", "-5\n"},
        {"CALC:FORM?", "MLOG\n"},
        {"CALC:FORM SMIT", "<none>"},
        {"CALC:FORM?", "SMIT\n"},
        {":SENS:CORR:USER:STAT?", "0\n"},
        {"MMEM:CAT?", "8192,1000000,\"cal1.sta,,4096\",\"plain.sta,,4096\"\n"},
        {"MMEM:LOAD:STAT \"cal1.sta\"", "<none>"},
        {":SENS:CORR:USER?", "1\n"},
        {":SENS:CORR OFF", "<none>"},
        {":SENS:CORR:USER?", "0\n"},
        {"SYST:ERR?", "+0,\"No error\"\n"},
        {"BOGUS:CMD 1", "<none>"},
        {"CALC:PAR:DEF S31", "<none>"},
        {"*STB?", "4\n"},
        {"SYST:ERR?", "-113,\"Undefined header\"\n"},
        {"SYST:ERR?", "-224,\"Illegal parameter value\"\n"},
        {"SYST:ERR?", "+0,\"No error\"\n"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(ask(s.message), s.reply) << s.message;
}

TEST_F(ScpiPersonalityTest, SweepAdvancesVirtualTimeAndUnleveledSourceQueuesItsError) {
    ask("SENS:SWE:POIN 201");
    const auto before = clock.now();
    ask("INIT:IMM");
    EXPECT_EQ(clock.now() - before, config.sweepTimePerPoint * 201);
    ask(":SOUR:POW 2");
    ask("INIT:IMM");
    EXPECT_EQ(ask("SYST:ERR?"), "100,\"Source Unlevel\"\n");
}

TEST_F(ScpiPersonalityTest, CorrectedTraceOfTheSlabThroughRawErrorTerms) {
    // A lossy slab seen through non-ideal raw terms without load match, so that the raw
    // reflection follows the three-term model exactly.
    analyzer.config().slab = {Slab::Medium::Coaxial, {2.1, -0.05}, {1, 0}, 0.02};
    analyzer.config().raw.ed1 = {{0.03, 0.01}, 0};
    analyzer.config().raw.er1 = {{0.9, 0}, 0.5e-9};
    analyzer.config().raw.es1 = {{0.08, -0.02}, 0};
    ask("SENS:FREQ:STAR 1e9;STOP 2e9");
    ask("SENS:SWE:POIN 5");
    ask("FORM:DATA ASC,0");
    ask("CALC:PAR:DEF S11");
    ask("INIT:IMM");
    const auto raw = asciiTrace("TRAC:DATA? SDATA");
    ASSERT_EQ(raw.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const double f = 1e9 + i * 0.25e9;
        // Independent slab reflection: Gamma (1 - T^2) / (1 - Gamma^2 T^2).
        const std::complex<double> n = std::sqrt(std::complex<double>(2.1, -0.05));
        const std::complex<double> g = (1.0 / n - 1.0) / (1.0 / n + 1.0);
        const std::complex<double> t =
            std::exp(std::complex<double>(0, -2 * std::numbers::pi * f / c0) * n * 0.02);
        const std::complex<double> s11 = g * (1.0 - t * t) / (1.0 - g * g * t * t);
        const std::complex<double> er = std::polar(0.9, -2 * std::numbers::pi * f * 0.5e-9);
        const std::complex<double> expected =
            std::complex<double>(0.03, 0.01) +
            er * s11 / (1.0 - std::complex<double>(0.08, -0.02) * s11);
        EXPECT_NEAR(raw[i].real(), expected.real(), 1e-12) << i;
        EXPECT_NEAR(raw[i].imag(), expected.imag(), 1e-12) << i;
    }
    // The same terms downloaded as a one-port correction give the slab itself.
    std::string ed = "CORR:COEF ED,1,1", er = "CORR:COEF ER,1,1", es = "CORR:COEF ES,1,1";
    for (int i = 0; i < 5; ++i) {
        const double f = 1e9 + i * 0.25e9;
        const auto r = std::polar(0.9, -2 * std::numbers::pi * f * 0.5e-9);
        char pair[64];
        std::snprintf(pair, sizeof pair, ",%.11e,%.11e", r.real(), r.imag());
        ed += ",3.0e-02,1.0e-02";
        er += pair;
        es += ",8.0e-02,-2.0e-02";
    }
    ask("CORR:COLL:METH:SOLT1 1");
    ask(ed + ";*OPC?");
    ask(es + ";*OPC?");
    ask(er + ";*OPC?");
    EXPECT_EQ(ask("CORR:COLL:SAVE 0;*OPC?"), "1\n");
    EXPECT_EQ(ask(":SENS:CORR:USER:STAT?"), "1\n");
    ask("INIT:IMM");
    const auto corrected = asciiTrace("TRAC:DATA? SDATA");
    const auto truth = slabSParameters(analyzer.config().slab, 1.5e9).s11;
    // Twelve significant digits of the downloaded terms bound the agreement.
    EXPECT_NEAR(corrected[2].real(), truth.real(), 1e-10);
    EXPECT_NEAR(corrected[2].imag(), truth.imag(), 1e-10);
    EXPECT_EQ(ask("SYST:ERR?"), "+0,\"No error\"\n");
}

TEST_F(ScpiPersonalityTest, TimeDomainMarkerFindsTheFrontFaceAndTheGateRemovesIt) {
    // A thick, very lossy slab 0.3 m behind the reference plane: one echo at 2 * 0.3 / c.
    analyzer.config().slab = {Slab::Medium::FreeSpace, {4, -3}, {1, 0}, 0.1, 0, 0.3, 0};
    ask("SENS:FREQ:STAR 1e9;STOP 6e9");
    ask("SENS:SWE:POIN 401");
    ask("CALC:PAR:DEF S11");
    ask("INIT:IMM");
    ask("CALC:TRAN:TIME:STAR 0");
    ask("CALC:TRAN:TIME:STOP 4e-9");
    ask("CALC:TRAN:TIME:STAT ON");
    ask("CALC:FORM MLOG");
    ask("CALC:MARK1:FUNC:MAX");
    const double echo = 2 * 0.3 / c0;
    const double x = std::strtod(ask("CALC:MARK:X?").c_str(), nullptr);
    EXPECT_NEAR(x, echo, 4e-9 / 400); // within one time step
    ask("CALC:TRAN:TIME:STAT OFF");

    ask("FORM:DATA ASC,0");
    const auto before = asciiTrace("TRAC:DATA? SDATA");
    ask("CALC:FILT:TIME:CENT 2e-9");
    ask("CALC:FILT:TIME:SPAN 1e-9");
    ask("CALC:FILT:TIME:STAT 1"); // gate around the echo: the trace stays
    const auto kept = asciiTrace("TRAC:DATA? SDATA");
    ask("CALC:FILT:TIME:CENT 30e-9"); // gate far away: the echo goes
    const auto removed = asciiTrace("TRAC:DATA? SDATA");
    ASSERT_EQ(kept.size(), before.size());
    double keptError = 0, removedLevel = 0, level = 0;
    for (std::size_t i = 100; i < 300; ++i) { // away from the band edges
        keptError = std::max(keptError, std::abs(kept[i] - before[i]));
        removedLevel = std::max(removedLevel, std::abs(removed[i]));
        level = std::max(level, std::abs(before[i]));
    }
    EXPECT_LT(keptError, 0.02 * level);
    EXPECT_LT(removedLevel, 0.02 * level);
}

TEST_F(ScpiPersonalityTest, DownloadedDataReadsBackAndMemoryMathDivides) {
    ask("SENS:SWE:POIN 3");
    ask("FORM ASC");
    ask("CALC:DATA:SDAT 1,2,3,4,5,6");
    EXPECT_EQ(ask("TRAC:DATA? SDATA"), "1,2,3,4,5,6\n");
    ask("CALC:PAR1:SEL;CALC:MATH:MEM");
    EXPECT_EQ(ask("TRAC:DATA? SMEM"), "1,2,3,4,5,6\n");
    ask("CALC:DATA:SDAT 2,4,6,8,10,12");
    ask("CALC:MATH:FUNC DIV");
    ask("CALC:FORM REAL");
    EXPECT_EQ(ask("TRAC:DATA? FDATA"), "2,0,2,0,2,0\n");
    ask("CALC:DATA:SDAT 1,2");
    EXPECT_EQ(ask("SYST:ERR?"), "-224,\"Illegal parameter value\"\n"); // wrong point count
}

} // namespace

namespace {

struct Terms12 {
    std::complex<double> ed1, es1, er1, ex21, et21, el21, ed2, es2, er2, ex12, et12, el12;
};

// What an uncorrected analyzer reads of a two-port through its twelve terms (the textbook
// forward and reverse signal-flow models).
std::array<std::complex<double>, 4> Measured(const Terms12& e, std::complex<double> s11,
                                             std::complex<double> s21, std::complex<double> s12,
                                             std::complex<double> s22) {
    const auto d = s11 * s22 - s21 * s12;
    const auto fwd = 1.0 - e.es1 * s11 - e.el21 * s22 + e.es1 * e.el21 * d;
    const auto rev = 1.0 - e.es2 * s22 - e.el12 * s11 + e.es2 * e.el12 * d;
    return {e.ed1 + e.er1 * (s11 - e.el21 * d) / fwd, e.ex21 + e.et21 * s21 / fwd,
            e.ex12 + e.et12 * s12 / rev, e.ed2 + e.er2 * (s22 - e.el12 * d) / rev};
}

std::string List(const std::vector<std::complex<double>>& v) {
    std::string out;
    char pair[80];
    for (const auto& z : v) {
        std::snprintf(pair, sizeof pair, ",%.15e,%.15e", z.real(), z.imag());
        out += pair;
    }
    return out;
}

} // namespace

TEST_F(ScpiPersonalityTest, DownloadedRawDataIsReadThroughTheActiveTwoPortCorrection) {
    const Terms12 e{{0.02, 0.01},  {0.1, -0.05}, {0.9, 0.1},    {0.001, 0.0},
                    {0.8, -0.2},   {0.07, 0.03}, {-0.03, 0.02}, {0.05, 0.08},
                    {0.85, -0.15}, {0.0, 0.002}, {0.78, 0.25},  {-0.04, 0.06}};
    const std::complex<double> actual[4] = {{0.3, -0.2}, {0.6, 0.4}, {0.58, 0.41}, {-0.25, 0.1}};
    constexpr int n = 3;
    ask("SENS:SWE:POIN 3");
    ask("FORM:DATA ASC,0");
    const auto raw = Measured(e, actual[0], actual[1], actual[2], actual[3]);
    const char* names[4] = {"S11", "S21", "S12", "S22"};
    for (int k = 0; k < 4; ++k) {
        ask(std::string("CALC:PAR:DEF ") + names[k]);
        ask("CALC:DATA:SDAT " + List(std::vector<std::complex<double>>(n, raw[k])).substr(1));
    }
    // Without a correction the download reads back as it was sent.
    const auto plain = asciiTrace("TRAC:DATA? SDATA");
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_NEAR(std::abs(plain[1] - raw[3]), 0.0, 1e-12);

    const std::pair<const char*, std::complex<double>> terms[] = {
        {"ED,1,1", e.ed1},  {"ES,1,1", e.es1},  {"ER,1,1", e.er1},  {"EX,2,1", e.ex21},
        {"ET,2,1", e.et21}, {"EL,2,1", e.el21}, {"ED,2,2", e.ed2},  {"ES,2,2", e.es2},
        {"ER,2,2", e.er2},  {"EX,1,2", e.ex12}, {"ET,1,2", e.et12}, {"EL,1,2", e.el12}};
    ask("CORR:COLL:METH:QSOL 1,2");
    for (const auto& [name, value] : terms) {
        ask(std::string("CORR:COEF ") + name + List(std::vector<std::complex<double>>(n, value)) +
            ";*OPC?");
    }
    EXPECT_EQ(ask("CORR:COLL:SAVE 0;*OPC?"), "1\n");
    for (int k = 0; k < 4; ++k) {
        ask(std::string("CALC:PAR:DEF ") + names[k]);
        const auto corrected = asciiTrace("TRAC:DATA? SDATA");
        ASSERT_EQ(corrected.size(), 3u);
        EXPECT_NEAR(std::abs(corrected[2] - actual[k]), 0.0, 1e-9) << names[k];
    }
    // A sweep measures afresh: the downloads are gone.
    ask("INIT:IMM");
    const auto swept = asciiTrace("TRAC:DATA? SDATA");
    EXPECT_GT(std::abs(swept[0] - actual[3]), 1e-3);
    EXPECT_EQ(ask("SYST:ERR?"), "+0,\"No error\"\n");
}
