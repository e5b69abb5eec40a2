// vna-sim as a process with the free-space fixture: after the front panel's calibration the
// ports see the plate and the empty fixture through the antennas' error boxes, as the
// signal-flow closed forms written here say (the boxes' values are the fixture's own, named
// in FreeSpaceOptions.cpp); the control lines change the standard between sweeps.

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
namespace freespaceprocesstest {

using namespace velloran;
using velloran::testing::Ask;
using velloran::testing::SimProcess;
using cplx = std::complex<double>;

cplx FirstPoint(const std::string& reply) {
    std::stringstream in(reply);
    std::string re, im;
    std::getline(in, re, ',');
    std::getline(in, im, ',');
    return {std::stod(re), std::stod(im)};
}

TEST(FreeSpaceProcess, TheStandardsAreSeenThroughTheBoxesAfterThePanelsCalibration) {
    constexpr double kStep = 1.0 / (201 * 80e6), kAir = 0.9996756578651, f = 6e9;
    const double length = 0.009;
    SimProcess sim({"--fixture", "freespace", "--thickness", "0.009"});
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
    s->writeText("SENS:FREQ:STAR 6e9;:SENS:FREQ:STOP 7e9;:SENS:SWE:POIN 2\n");
    // The control line travels apart from the commands: the sweep must be taken before the
    // panel's calibration is made over it.
    Ask(*s, "*OPC?");
    EXPECT_EQ(sim.Control("analyzer calibrate"), "OK");
    auto measure = [&](const char* parameter) {
        s->writeText(std::string("CALC:PAR:DEF ") + parameter + "\nINIT:IMM\n");
        Ask(*s, "*OPC?");
        return FirstPoint(Ask(*s, "TRAC:DATA? SDATA"));
    };
    const auto delayed = [](cplx v, double delay) {
        return v * std::polar(1.0, -2.0 * std::numbers::pi * f * delay);
    };
    const cplx out1(0.12, -0.05), in1(-0.08, 0.1), out2(-0.06, 0.09), in2(0.1, 0.04);
    const cplx t1 = delayed({0.85, 0.2}, kStep / 2.0), t2 = delayed({0.9, -0.15}, kStep / 2.0);

    EXPECT_EQ(sim.Control("freespace state?"), "sample");
    EXPECT_EQ(sim.Control("freespace load plate"), "OK");
    // A short behind box 1: outer + t^2 (-1) / (1 + inner).
    EXPECT_NEAR(std::abs(measure("S11") - (out1 - t1 * t1 / (1.0 + in1))), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(measure("S21")), 0.0, 1e-12);
    EXPECT_EQ(sim.Control("freespace load empty"), "OK");
    // A matched air line between the boxes, its echoes between the inner reflections.
    const cplx l = std::polar(1.0, -2.0 * std::numbers::pi * f * length / (299792458.0 * kAir));
    EXPECT_NEAR(std::abs(measure("S21") - t1 * l * t2 / (1.0 - in1 * in2 * l * l)), 0.0, 1e-9);
    EXPECT_NEAR(
        std::abs(measure("S22") - (out2 + t2 * t2 * l * l * in1 / (1.0 - in1 * in2 * l * l))), 0.0,
        1e-9);
    EXPECT_EQ(sim.Control("freespace state?"), "empty");
    EXPECT_EQ(sim.Control("freespace load closed"), "OK");
    // The boxes face to face.
    EXPECT_NEAR(std::abs(measure("S21") - t1 * t2 / (1.0 - in1 * in2)), 0.0, 1e-9);
    EXPECT_EQ(sim.Control("freespace state?"), "closed");
    EXPECT_EQ(sim.Control("freespace load lens"), "ERROR load is sample, plate, empty or closed");
    EXPECT_EQ(sim.Control("line state?"), "ERROR no line holder (start with --fixture line)");
    s.reset();
    EXPECT_EQ(sim.Exit(), 0);
}

} // namespace freespaceprocesstest
