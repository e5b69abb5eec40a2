// vna-sim as a process with the arch fitted: the operator's control lines on its standard
// input move the arch and change what the analyzer measures; --help names them; bad values
// stop it with an error.

#include "platform/visa/ResourceManager.h"
#include "tests/sim/vna/SimProcess.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace velloran;
using velloran::testing::SimProcess;


// Sends one query with its line end and waits for the reply. A failed write or read is recorded
// without stopping the test, and the reply is returned as it then stands. Commands that answer
// nothing go through writeText instead.
std::string Query(visa::Session& s, const std::string& q) {
    EXPECT_EQ(s.writeText(q + "\n"), visa::Status::Success);
    std::string reply;
    EXPECT_EQ(s.readMessage(reply), visa::Status::Success) << q;
    return reply;
}

// Averages the magnitudes of a trace given as real and imaginary parts in turn: "3,4,0,1" gives (5
// + 1) / 2 = 3. An odd last value is left out of both sum and count, and fewer than two values
// give 0. Text that is not a number throws from std::stod.
double MeanMagnitude(const std::string& reply) {
    std::vector<double> v;
    std::stringstream in(reply);
    for (std::string x; std::getline(in, x, ',');)
        v.push_back(std::stod(x));
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        sum += std::abs(std::complex<double>(v[i], v[i + 1]));
    return v.size() < 2 ? 0.0 : sum / double(v.size() / 2);
}

TEST(ArchProcess, ControlLinesMoveTheArchThatTheAnalyzerMeasures) {
    SimProcess sim({"--fixture", "arch", "--incidence", "60", "--incidence", "30", "--thickness",
                    "0.004", "--epsilon", "4.2,-0.6"});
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
    // The stop of 12 GHz lies above the 6 GHz the analyzer has without the arch; 41 points make
    // steps of 200 MHz.
    s->writeText("SENS:FREQ:STAR 4e9;:SENS:FREQ:STOP 12e9;:SENS:SWE:POIN 41;"
                 ":CALC:PAR:DEF S21\n");
    // Each load needs a sweep of its own before its trace is read. The answer to *OPC? marks the
    // sweep's end, so the data is not that of the load before.
    auto measure = [&] {
        s->writeText("INIT:IMM\n");
        Query(*s, "*OPC?");
        return MeanMagnitude(Query(*s, "TRAC:DATA? SDATA"));
    };
    EXPECT_EQ(sim.Control("arch state?"), "te sample");
    EXPECT_EQ(sim.Control("arch load empty"), "OK");
    const double empty = measure();
    EXPECT_EQ(sim.Control("arch load plate"), "OK");
    const double plate = measure();
    EXPECT_EQ(sim.Control("arch position tm"), "OK");
    EXPECT_EQ(sim.Control("arch load sample"), "OK");
    const double sample = measure();
    // The load was changed after the position, which must still be TM.
    EXPECT_EQ(sim.Control("arch state?"), "tm sample");
    EXPECT_EQ(sim.Control("arch tilt"), "ERROR unknown control line");
    // Leakage alone is small; the plate adds its reflection; the sample reflects less.
    EXPECT_LT(empty, 0.05);
    EXPECT_GT(plate, 0.2);
    EXPECT_LT(sample, plate);
    EXPECT_GT(sample, empty);
    s.reset();
    EXPECT_EQ(sim.Exit(), 0);
}

TEST(ArchProcess, OnlyTheLastFixtureNamedIsFitted) {
    SimProcess sim({"--fixture", "arch", "--incidence", "30", "--thickness", "0.004",
                    "--fixture", "cavity", "--resonance", "5e9", "--q", "2000"});
    unsigned socketPort = 0;
    ASSERT_EQ(std::sscanf(sim.Line().c_str(), "SOCKET %u", &socketPort), 1);
    sim.Line();
    sim.Line();
    // Compares only the start of the answer, so the rest of the error's wording is free.
    EXPECT_EQ(sim.Control("arch state?").rfind("ERROR", 0), 0u);
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> s;
    ASSERT_EQ(rm.open("TCPIP::127.0.0.1::" + std::to_string(socketPort) + "::SOCKET",
                      std::chrono::milliseconds(2000), s),
              visa::Status::Success);
    s->setTimeout(std::chrono::milliseconds(5000));
    // Nothing of the arch stays behind: the analyzer keeps its own range.
    EXPECT_DOUBLE_EQ(std::stod(Query(*s, "SENS:FREQ:STOP? MAX")), 6e9);
    // The cavity's peak, not the arch's leakage: near the resonance S21 stands far above its
    // value a few bandwidths away.
    auto mean = [&](const char* start, const char* stop) {
        s->writeText(std::string("SENS:FREQ:STAR ") + start + ";:SENS:FREQ:STOP " + stop +
                     ";:SENS:SWE:POIN 11;:CALC:PAR:DEF S21\n");
        s->writeText("INIT:IMM\n");
        Query(*s, "*OPC?");
        return MeanMagnitude(Query(*s, "TRAC:DATA? SDATA"));
    };
    // Taking q as frequency over width, 5 GHz / 2000 is 2.5 MHz: half a megahertz either side
    // stays on the peak, while 5.1 GHz is 40 widths off, where a single resonance has fallen to
    // about 1/80.
    const double peak = mean("4.9995e9", "5.0005e9");
    const double away = mean("5.1e9", "5.2e9");
    EXPECT_GT(peak, 10.0 * away);
    s.reset();
    EXPECT_EQ(sim.Exit(), 0);
}

TEST(ArchProcess, HelpNamesTheControlLinesAndBadValuesStopIt) {
    {
        SimProcess help({"--help"});
        std::string all;
        // A blank line within the help also reads as empty, so the loop ends only once the stream
        // is at its end too.
        for (std::string line = help.Line(); !line.empty() || !std::feof(help.out);
             line = help.Line())
            all += line + "\n";
        EXPECT_NE(all.find("--fixture arch --incidence DEG"), std::string::npos);
        EXPECT_NE(all.find("arch position te|tm"), std::string::npos);
        EXPECT_NE(all.find("arch load empty|plate|sample"), std::string::npos);
        EXPECT_EQ(help.Exit(), 0);
    }
    // 90 is a number but out of range, and "steep" is no number at all; either must end the
    // process with status 1.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--fixture", "arch", "--incidence", "90"},
          std::vector<std::string>{"--fixture", "arch", "--incidence", "steep"}}) {
        SimProcess sim(bad);
        EXPECT_EQ(sim.Exit(), 1) << bad[3];
    }
}

} // namespace
