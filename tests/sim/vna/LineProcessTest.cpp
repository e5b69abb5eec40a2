// vna-sim as a process with the transmission-line holder: the operator's control lines move
// the holder's load between sweeps, and the analyzer measures what it holds, against the
// short-backed input impedances written here; --help names the lines; bad values stop it.

#include "platform/visa/ResourceManager.h"
#include "tests/sim/vna/SimProcess.h"
#include "tests/sim/vna/SimQueries.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the unity build puts this file beside others of the same names.
namespace lineprocesstest {

using namespace velloran;
using velloran::testing::Ask;
using velloran::testing::Points;
using velloran::testing::SimProcess;
using cplx = std::complex<double>;

// A slab of eps, mu, d on a short, seen `distance` in front of its face through the holder's
// air, whose waves are slower than light by the factor the calculation assumes (TEM).
cplx ShortBacked(cplx eps, cplx mu, double d, double distance, double f) {
    const double k0 = 2.0 * std::numbers::pi * f / 299792458.0;
    const cplx jk = cplx(0.0, k0) * std::sqrt(eps * mu);
    const cplx zin = std::sqrt(mu / eps) * std::tanh(jk * d);
    return (zin - 1.0) / (zin + 1.0) * std::exp(cplx(0.0, -2.0 * k0 * distance / 0.9996756578651));
}

TEST(LineProcess, ControlLinesChangeWhatTheHolderHoldsBetweenSweeps) {
    SimProcess sim({"--fixture", "line", "--line-end", "short", "--holder-length", "0.05",
                    "--sample-distance", "0.02", "--thickness", "0.006", "--epsilon", "3.2,-0.1",
                    "--mu", "1.3,-0.04"});
    unsigned socketPort = 0;
    ASSERT_EQ(std::sscanf(sim.Line().c_str(), "SOCKET %u", &socketPort), 1);
    sim.Line();
    sim.Line();
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> s;
    ASSERT_EQ(rm.open("TCPIP::127.0.0.1::" + std::to_string(socketPort) + "::SOCKET",
                      std::chrono::milliseconds(2000), s),
              visa::Status::Success);
    s->setTimeout(std::chrono::milliseconds(5000));
    s->writeText("SENS:FREQ:STAR 1e9;:SENS:FREQ:STOP 3e9;:SENS:SWE:POIN 3;:CALC:PAR:DEF S11\n");
    // Its raw error terms are far from the holder's reflection; the panel's calibration
    // removes them.
    EXPECT_EQ(Ask(*s, "SENS:CORR:USER:STAT?"), "0");
    EXPECT_EQ(sim.Control("analyzer calibrate"), "OK");
    EXPECT_EQ(Ask(*s, "SENS:CORR:USER:STAT?"), "1");
    auto measure = [&] {
        s->writeText("INIT:IMM\n");
        Ask(*s, "*OPC?");
        return Points(Ask(*s, "TRAC:DATA? SDATA"));
    };
    const cplx eps(3.2, -0.1), mu(1.3, -0.04);
    EXPECT_EQ(sim.Control("line state?"), "sample short 0.02");
    const auto single = measure();
    EXPECT_EQ(sim.Control("line load second"), "OK");
    const auto twice = measure();
    EXPECT_EQ(sim.Control("line distance 0.025"), "OK");
    const auto moved = measure();
    EXPECT_EQ(sim.Control("line load plate").rfind("ERROR", 0), 0u);
    ASSERT_EQ(single.size(), 3u);
    ASSERT_EQ(twice.size(), 3u);
    ASSERT_EQ(moved.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const double f = 1e9 + 1e9 * i;
        EXPECT_NEAR(std::abs(single[i] - ShortBacked(eps, mu, 0.006, 0.02, f)), 0.0, 1e-9) << f;
        EXPECT_NEAR(std::abs(twice[i] - ShortBacked(eps, mu, 0.012, 0.014, f)), 0.0, 1e-9) << f;
        EXPECT_NEAR(std::abs(moved[i] - ShortBacked(eps, mu, 0.012, 0.019, f)), 0.0, 1e-9) << f;
    }
    s.reset();
    EXPECT_EQ(sim.Exit(), 0);
}

TEST(LineProcess, HelpNamesTheLinesAndBadValuesStopIt) {
    {
        SimProcess help({"--help"});
        std::string all;
        for (std::string line = help.Line(); !line.empty() || !std::feof(help.out);
             line = help.Line())
            all += line + "\n";
        for (const char* text : {"--fixture line", "--line-load sample|backing|stack",
                                 "line load sample|backing|stack|stack-dielectric|second|empty",
                                 "line end match|short", "line distance M", "--coax-gap"})
            EXPECT_NE(all.find(text), std::string::npos) << text;
        EXPECT_EQ(help.Exit(), 0);
    }
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--fixture", "line", "--line-end", "open"},
          std::vector<std::string>{"--fixture", "line", "--holder-length", "0.01"},
          std::vector<std::string>{"--fixture", "line", "--line-load", "second",
                                   "--sample-distance", "0.001"},
          std::vector<std::string>{"--fixture", "line", "--coax-gap", "0.003,0.002,0.006,0.007"},
          std::vector<std::string>{"--fixture", "line", "--waveguide-gap", "0.01,0.009"}}) {
        SimProcess sim(bad);
        EXPECT_EQ(sim.Exit(), 1) << bad[2] << " " << bad[3];
    }
}

} // namespace lineprocesstest
