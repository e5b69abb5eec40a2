// The simulator's dispersive samples and its range up to 110 GHz: the forms at the points
// where their closed forms are plain numbers, then vna-sim as a process measuring a Debye and
// Lorentz sample in waveguides of other broad walls and in the free-space fixture at W band,
// against slab transmissions written here; bad values stop it, --help names the options.

#include "platform/clock/VirtualClock.h"
#include "platform/visa/ResourceManager.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/Dispersion.h"
#include "sim/vna/SampleControl.h"
#include "tests/sim/vna/SimProcess.h"
#include "tests/sim/vna/SimQueries.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Named, not anonymous: the unity build puts this file beside others of the same names.
namespace dispersivesampletest {

using namespace velloran;
using velloran::testing::Ask;
using velloran::testing::Points;
using velloran::testing::SimProcess;
using cplx = std::complex<double>;
constexpr double kC = 299792458.0;
constexpr double kPi = std::numbers::pi;

TEST(Dispersion, FormsMeetTheirClosedFormsWhereTheyArePlainNumbers) {
    // Debye at 0 Hz is the static value; at f = 1 / (2 pi tau) halfway down with the loss at
    // its peak, half the step; far above, the high-frequency value.
    const sim::Dispersion debye = sim::dispersionOf("e", "debye", "20,4,1e-10");
    const double relaxation = 1.0 / (2.0 * kPi * 1e-10);
    EXPECT_NEAR(std::abs(debye.at(0.0, 7.0) - cplx(20.0, 0.0)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(debye.at(relaxation, 7.0) - cplx(12.0, -8.0)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(debye.at(1e15, 7.0) - cplx(4.0, 0.0)), 0.0, 1e-4);
    // Lorentz at resonance: x_inf - j (x_s - x_inf) f0 / width; at twice f0 with no damping
    // x_inf - (x_s - x_inf) / 3.
    const sim::Dispersion lorentz = sim::dispersionOf("u", "lorentz", "3,1,5e9,1e9");
    EXPECT_NEAR(std::abs(lorentz.at(5e9, 7.0) - cplx(1.0, -10.0)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(lorentz.at(0.0, 7.0) - cplx(3.0, 0.0)), 0.0, 1e-12);
    const sim::Dispersion sharp = sim::dispersionOf("u", "lorentz", "3,1,5e9,0");
    EXPECT_NEAR(std::abs(sharp.at(10e9, 7.0) - cplx(1.0 - 2.0 / 3.0, 0.0)), 0.0, 1e-12);
    // The constant form answers the constant.
    EXPECT_EQ(sim::Dispersion{}.at(3e9, cplx(2.5, -0.1)), cplx(2.5, -0.1));
    for (const auto& [kind, values] :
         std::vector<std::pair<std::string, std::string>>{{"debye", "20,4"},
                                                          {"debye", "20,4,0"},
                                                          {"debye", "20,4,-1e-9"},
                                                          {"lorentz", "3,1,5e9"},
                                                          {"lorentz", "3,1,0,1e9"},
                                                          {"lorentz", "3,1,5e9,-1"},
                                                          {"cole", "20,4,1e-10"}})
        EXPECT_THROW(sim::dispersionOf("e", kind, values), std::invalid_argument)
            << kind << " " << values;
}

// The probe, the arch and the resonators have samples of their own: no slab to change.
TEST(SampleControl, FixturesWithoutASlabRefuseTheLinesAndKeepTheirSample) {
    velloran::clock::VirtualClock clock;
    for (int fixture = 0; fixture < 3; ++fixture) {
        sim::AnalyzerConfig config;
        config.slab.epsilon = {2.0, -0.1};
        config.probe.fitted = fixture == 0;
        config.arch.fitted = fixture == 1;
        if (fixture == 2)
            config.resonator.kind = sim::Resonator::Kind::Cavity;
        sim::Analyzer analyzer(config, clock);
        EXPECT_EQ(sim::sampleControl(analyzer, "sample epsilon debye 20,4,1e-10").rfind("ERROR", 0),
                  0u)
            << fixture;
        EXPECT_EQ(analyzer.config().slab.epsilon, cplx(2.0, -0.1));
        EXPECT_EQ(analyzer.config().dispersion.epsilon.form, sim::Dispersion::Form::Constant);
    }
}

// The sample's own forms, written out again.
cplx Debye(double f, double s, double inf, double tau) {
    return inf + (s - inf) / cplx(1.0, 2.0 * kPi * f * tau);
}
cplx Lorentz(double f, double s, double inf, double f0, double width) {
    return inf + (s - inf) * f0 * f0 / cplx(f0 * f0 - f * f, f * width);
}

// Transmission past a slab of eps, mu and thickness d in a guide of cutoff wavenumber kc (0:
// TEM or a plane wave), the rest of `length` air whose waves are `velocity` times light's.
cplx Transmission(cplx eps, cplx mu, double d, double length, double velocity, double kc,
                  double f) {
    const double k0 = 2.0 * kPi * f / kC;
    const cplx g0 = std::sqrt(cplx(kc * kc - k0 * k0, 0.0));
    cplx g = std::sqrt(kc * kc - k0 * k0 * eps * mu);
    if (g.real() < 0.0)
        g = -g;
    const cplx gamma0 = g0.imag() < 0.0 ? -g0 : g0; // j beta, beta > 0: a wave that runs
    const cplx z = mu * gamma0 / g;
    const cplx r = (z - 1.0) / (z + 1.0);
    const cplx t = std::exp(-g * d);
    return t * (1.0 - r * r) / (1.0 - r * r * t * t) * std::exp(-gamma0 / velocity * (length - d));
}

struct Sweep {
    double start, stop;
    int points;
};

// The simulator's analyzer over its socket, its sweep set and calibrated at its ports.
class Analyzer {
public:
    Analyzer(SimProcess& sim, const Sweep& sweep) {
        unsigned socketPort = 0;
        EXPECT_EQ(std::sscanf(sim.Line().c_str(), "SOCKET %u", &socketPort), 1);
        sim.Line();
        sim.Line();
        visa::ResourceManager rm;
        if (rm.open("TCPIP::127.0.0.1::" + std::to_string(socketPort) + "::SOCKET",
                    std::chrono::milliseconds(2000), s_) != visa::Status::Success) {
            ADD_FAILURE() << "no session";
            return;
        }
        s_->setTimeout(std::chrono::milliseconds(5000));
        char text[200];
        std::snprintf(text, sizeof text,
                      "SENS:FREQ:STAR %.17g;:SENS:FREQ:STOP %.17g;:SENS:SWE:POIN %d;:CALC:PAR:DEF "
                      "S21\n",
                      sweep.start, sweep.stop, sweep.points);
        s_->writeText(text);
        // Answered once the sweep is set: the calibration is made over it.
        stop = Ask(*s_, "SENS:FREQ:STOP?");
        EXPECT_EQ(sim.Control("analyzer calibrate"), "OK");
    }
    // One sweep: S21.
    std::vector<cplx> S21() {
        if (!s_)
            return {};
        s_->writeText("INIT:IMM\n");
        Ask(*s_, "*OPC?");
        return Points(Ask(*s_, "TRAC:DATA? SDATA"));
    }
    std::string stop;

private:
    std::unique_ptr<visa::Session> s_;
};

double At(const Sweep& s, int i) {
    return s.start + (s.stop - s.start) * i / (s.points - 1);
}

// A Debye liquid with a Lorentz (ferrite-like) permeability, 6 mm of it 10 mm into a 50 mm
// line holder of waveguides from WR-430 to WR-10; the top two swept above the analyzer's own
// 6 GHz, as a frequency-extension head lets it.
TEST(DispersiveSampleProcess, WaveguidesOfAnyBroadWallMeasureTheDispersiveSample) {
    struct Guide {
        const char* broadWall;
        Sweep sweep;
    };
    for (const Guide& g :
         {Guide{"0.10922", {1.8e9, 2.6e9, 11}}, Guide{"0.02286", {8.2e9, 12.4e9, 21}},
          Guide{"0.00254", {75e9, 110e9, 21}}}) {
        SCOPED_TRACE(g.broadWall);
        SimProcess sim({"--fixture", "line", "--medium", "waveguide", "--broad-wall", g.broadWall,
                        "--thickness", "0.006", "--epsilon", "9,-1", "--epsilon-debye",
                        "30,5,2e-11", "--mu-lorentz", "2.5,1.1,5e9,2e9", "--max-frequency",
                        "110e9"});
        Analyzer analyzer(sim, g.sweep);
        const auto s21 = analyzer.S21();
        ASSERT_EQ(s21.size(), std::size_t(g.sweep.points));
        const double kc = kPi / std::stod(g.broadWall);
        for (int i = 0; i < g.sweep.points; ++i) {
            const double f = At(g.sweep, i);
            const cplx want = Transmission(Debye(f, 30, 5, 2e-11), Lorentz(f, 2.5, 1.1, 5e9, 2e9),
                                           0.006, 0.05, 0.9996756578651, kc, f);
            EXPECT_NEAR(std::abs(s21[i] - want), 0.0, 1e-9) << f;
        }
        // The operator puts a Lorentz dielectric in; lines it cannot take change nothing.
        EXPECT_EQ(sim.Control("sample mu 1"), "OK");
        EXPECT_EQ(sim.Control("sample epsilon 4,-0.2"), "OK");
        EXPECT_EQ(sim.Control("sample EPSILON LORENTZ 6,3,20e9,4e9"), "OK");
        EXPECT_EQ(sim.Control("sample epsilon debye 1,2").rfind("ERROR", 0), 0u);
        EXPECT_EQ(sim.Control("sample mu lorentz 1,2,0,1").rfind("ERROR", 0), 0u);
        EXPECT_EQ(sim.Control("sample thickness 1").rfind("ERROR", 0), 0u);
        const auto changed = analyzer.S21();
        ASSERT_EQ(changed.size(), std::size_t(g.sweep.points));
        for (int i = 0; i < g.sweep.points; ++i) {
            const double f = At(g.sweep, i);
            const cplx want =
                Transmission(Lorentz(f, 6, 3, 20e9, 4e9), 1.0, 0.006, 0.05, 0.9996756578651, kc, f);
            EXPECT_NEAR(std::abs(changed[i] - want), 0.0, 1e-9) << f;
        }
        EXPECT_EQ(sim.Exit(), 0);
    }
}

// The free-space fixture with its faces at the ports, 75 to 110 GHz: 10 mm of a Debye
// sample, then (by control lines) a Lorentz permeability on a constant permittivity.
TEST(DispersiveSampleProcess, FreeSpaceFixtureSweepsWBandThroughTheDispersiveSample) {
    SimProcess sim({"--fixture", "freespace", "--fixture-errors", "transmission", "--thickness",
                    "0.01", "--epsilon-debye", "4,2.5,1e-12", "--mu", "1.5,-0.1", "--max-frequency",
                    "1.1e11"});
    const Sweep w{75e9, 110e9, 36};
    Analyzer analyzer(sim, w);
    EXPECT_DOUBLE_EQ(std::stod(analyzer.stop), 110e9);
    const auto s21 = analyzer.S21();
    ASSERT_EQ(s21.size(), 36u);
    for (int i = 0; i < w.points; ++i) {
        const double f = At(w, i);
        const cplx want =
            Transmission(Debye(f, 4, 2.5, 1e-12), cplx(1.5, -0.1), 0.01, 0.01, 1.0, 0.0, f);
        EXPECT_NEAR(std::abs(s21[i] - want), 0.0, 1e-9) << f;
    }
    EXPECT_EQ(sim.Exit(), 0);
}

// Without --max-frequency the line holder's analyzer keeps its own 6 GHz.
TEST(DispersiveSampleProcess, WithoutTheHeadTheAnalyzerKeepsItsOwnRange) {
    SimProcess sim({"--fixture", "line"});
    Analyzer analyzer(sim, {1e9, 110e9, 11});
    EXPECT_DOUBLE_EQ(std::stod(analyzer.stop), 6e9);
    EXPECT_EQ(sim.Exit(), 0);
}

TEST(DispersiveSampleProcess, HelpNamesTheFormsAndBadValuesStopIt) {
    {
        SimProcess help({"--help"});
        std::string all;
        for (std::string line = help.Line(); !line.empty() || !std::feof(help.out);
             line = help.Line())
            all += line + "\n";
        for (const char* text :
             {"--epsilon-debye ES,EINF,TAU", "--mu-debye US,UINF,TAU",
              "--epsilon-lorentz ES,EINF,F0,WIDTH", "--mu-lorentz US,UINF,F0,WIDTH",
              "--max-frequency HZ", "110e9", "sample epsilon debye ES,EINF,TAU", "sample mu RE,IM",
              "any broad wall"})
            EXPECT_NE(all.find(text), std::string::npos) << text;
        EXPECT_EQ(help.Exit(), 0);
    }
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--max-frequency", "120e9"},
          std::vector<std::string>{"--max-frequency", "1e3"},
          std::vector<std::string>{"--epsilon-debye", "20,4,0"},
          std::vector<std::string>{"--mu-lorentz", "2,1,5e9"},
          std::vector<std::string>{"--epsilon-lorentz", "2,1,x,1"}}) {
        SimProcess sim(bad);
        EXPECT_EQ(sim.Exit(), 1) << bad[0] << " " << bad[1];
    }
}

} // namespace dispersivesampletest
