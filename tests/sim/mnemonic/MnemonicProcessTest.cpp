// vna-sim as a process speaking the mnemonic language (--personality mnemonic) with the
// transmission-line holder: END-framed messages without line ends on HiSLIP and VXI-11, the
// status byte as a serial poll, the front panel's calibration as the language reports it, and
// the holder's sample measured against the closed forms written here; a newline ends a message
// on the raw socket; --help names the choice and a language it does not speak stops it.

#include "platform/visa/ResourceManager.h"
#include "tests/sim/mnemonic/Form3Block.h"
#include "tests/sim/vna/SimProcess.h"

#include <bit>
#include <cmath>
#include <complex>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

// Named, not anonymous: the unity build puts this file beside others of the same names.
namespace mnemonicprocesstest {

using namespace velloran;
using velloran::testing::Form3Points;
using velloran::testing::SimProcess;
using cplx = std::complex<double>;

struct Ports {
    unsigned socket = 0, hislip = 0, vxi11 = 0;
};

Ports ReadPorts(SimProcess& sim) {
    Ports p;
    EXPECT_EQ(std::sscanf(sim.Line().c_str(), "SOCKET %u", &p.socket), 1);
    EXPECT_EQ(std::sscanf(sim.Line().c_str(), "HISLIP %u", &p.hislip), 1);
    EXPECT_EQ(std::sscanf(sim.Line().c_str(), "VXI11 %u", &p.vxi11), 1);
    return p;
}

std::unique_ptr<visa::Session> Open(visa::ResourceManager& rm, const std::string& resource) {
    std::unique_ptr<visa::Session> s;
    EXPECT_EQ(rm.open(resource, std::chrono::milliseconds(2000), s), visa::Status::Success)
        << resource;
    if (s)
        s->setTimeout(std::chrono::milliseconds(5000));
    return s;
}

// A query as the mnemonic drivers send it: no line end, the message ended by END.
std::string Ask(visa::Session& s, const std::string& q) {
    EXPECT_EQ(s.writeText(q), visa::Status::Success);
    std::string reply;
    EXPECT_EQ(s.readMessage(reply), visa::Status::Success) << q;
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
        reply.pop_back();
    return reply;
}

// S11 and S21 of a slab of eps, mu and thickness d in a matched coaxial line, its front face
// `distance` from port 1 and the holder `length` long; the holder's air is slower than light by
// the factor the calculation assumes (TEM).
std::pair<cplx, cplx> Holder(cplx eps, cplx mu, double d, double distance, double length,
                             double f) {
    const double k0 = 2.0 * std::numbers::pi * f / 299792458.0;
    const double air = k0 / 0.9996756578651;
    const cplx z = std::sqrt(mu / eps);
    const cplx g = (z - 1.0) / (z + 1.0);
    const cplx t = std::exp(cplx(0.0, -1.0) * k0 * std::sqrt(eps * mu) * d);
    const cplx den = 1.0 - g * g * t * t;
    const cplx s11 = g * (1.0 - t * t) / den * std::exp(cplx(0.0, -2.0 * air * distance));
    const cplx s21 = t * (1.0 - g * g) / den * std::exp(cplx(0.0, -air * (length - d)));
    return {s11, s21};
}

struct LinkCase {
    const char* name;
    bool hislip;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) {
    return out << c.name;
}

class MnemonicProcess : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MnemonicProcess, MeasuresTheHolderAfterThePanelsCalibration) {
    SimProcess sim({"--personality", "mnemonic", "--fixture", "line", "--holder-length", "0.05",
                    "--sample-distance", "0.01", "--thickness", "0.006", "--epsilon", "3.2,-0.1",
                    "--mu", "1.3,-0.04"});
    const Ports ports = ReadPorts(sim);
    visa::ResourceManager rm;
    const std::string resource =
        GetParam().hislip ? "TCPIP0::127.0.0.1::hislip0," + std::to_string(ports.hislip) + "::INSTR"
                          : "TCPIP0::127.0.0.1:" + std::to_string(ports.vxi11) + "::inst0::INSTR";
    auto s = Open(rm, resource);
    ASSERT_TRUE(s);
    // Without --identification it is a Dalqmod analyzer.
    EXPECT_EQ(Ask(*s, "OUTPIDEN;"), "VELLORAN,DalqmodA,SIM0001,1.0");
    EXPECT_EQ(s->writeText("HOLD;STAR1000000000.HZ;STOP3000000000.HZ;POIN3;S11;"),
              visa::Status::Success);
    EXPECT_EQ(Ask(*s, "CALI?;"), "\"NONE\"");
    EXPECT_EQ(sim.Control("analyzer calibrate"), "OK");
    EXPECT_EQ(Ask(*s, "CALI?;"), "\"FULL 2-PORT\"");
    EXPECT_EQ(Ask(*s, "CALIFUL2?;"), "1");
    EXPECT_EQ(sim.Control("line state?"), "sample match 0.01");

    // The sweep-done bit of a single sweep, read by serial poll; a device clear keeps it.
    EXPECT_EQ(Ask(*s, "CLES;SING;OPC?;"), "1"); // carried out before the poll comes
    std::uint16_t status = 0;
    EXPECT_EQ(s->readStatusByte(status), visa::Status::Success);
    EXPECT_EQ(status & 0x10, 0x10);
    EXPECT_EQ(s->clear(), visa::Status::Success);
    const auto s11 = Form3Points(Ask(*s, "FORM3;OUTPDATA;"));
    EXPECT_EQ(s->writeText("S21;"), visa::Status::Success);
    const auto s21 = Form3Points(Ask(*s, "FORM3;OUTPDATA;"));
    ASSERT_EQ(s11.size(), 3u);
    ASSERT_EQ(s21.size(), 3u);
    const cplx eps(3.2, -0.1), mu(1.3, -0.04);
    for (int i = 0; i < 3; ++i) {
        const double f = 1e9 + 1e9 * i;
        const auto [e11, e21] = Holder(eps, mu, 0.006, 0.01, 0.05, f);
        EXPECT_NEAR(std::abs(s11[static_cast<std::size_t>(i)] - e11), 0.0, 1e-9) << f;
        EXPECT_NEAR(std::abs(s21[static_cast<std::size_t>(i)] - e21), 0.0, 1e-9) << f;
    }

    // A preset clears the panel's calibration, as it clears one made there.
    EXPECT_EQ(s->writeText("PRES;"), visa::Status::Success);
    EXPECT_EQ(Ask(*s, "CALI?;"), "\"NONE\"");
    s.reset();
    EXPECT_EQ(sim.Exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, MnemonicProcess,
                         ::testing::Values(LinkCase{"Hislip", true}, LinkCase{"Vxi11", false}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MnemonicProcessSocket, ANewlineEndsAMessageAndTheIdentificationIsTheOneGiven) {
    SimProcess sim({"--identification", "VELLORAN,Q338,SIM0002,1.0", "--personality", "mnemonic"});
    const Ports ports = ReadPorts(sim);
    visa::ResourceManager rm;
    auto s = Open(rm, "TCPIP0::127.0.0.1::" + std::to_string(ports.socket) + "::SOCKET");
    ASSERT_TRUE(s);
    EXPECT_EQ(Ask(*s, "OUTPIDEN;\n"), "VELLORAN,Q338,SIM0002,1.0");
    EXPECT_EQ(Ask(*s, "TESS?;\n"), "1");
    s.reset();
    EXPECT_EQ(sim.Exit(), 0);
}

TEST(MnemonicProcessOptions, HelpNamesTheChoiceAndAnUnknownLanguageStopsIt) {
    {
        SimProcess help({"--help"});
        std::string all;
        for (std::string line = help.Line(); !line.empty() || !std::feof(help.out);
             line = help.Line())
            all += line + "\n";
        EXPECT_NE(all.find("--personality scpi|mnemonic"), std::string::npos) << all;
        EXPECT_EQ(help.Exit(), 0);
    }
    SimProcess bad({"--personality", "klingon"});
    EXPECT_EQ(bad.Exit(), 1);
    SimProcess missing({"--personality"});
    EXPECT_EQ(missing.Exit(), 2);
}

} // namespace mnemonicprocesstest
