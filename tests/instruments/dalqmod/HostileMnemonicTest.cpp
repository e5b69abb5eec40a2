// The mnemonic driver against an analyzer that lies, written here and served on a raw
// loopback socket: active values that are no numbers, FORM3 blocks holding NaN or infinity.
// Each fails the operation, leaves the caller's value or array as it was and names the command.
#include "instruments/dalqmod/Dalqmod.h"
#include "model/data/Data.h"
#include "tests/platform/visa/LyingPeer.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using velloran::testing::LyingPeer;
using Stop = const std::atomic<bool>&;

namespace {

// Answers the commands ending in one of `replies`' keys with its text; mnemonic commands carry
// no line end, so the liar matches what it has received so far.
LyingPeer::Script liar(std::map<std::string, std::string> replies) {
    replies.emplace("OUTPIDEN;", "VELLORAN DalqmodA LIAR 7.74\n");
    return [replies](int fd, int, Stop stop) {
        std::string received, c;
        while (LyingPeer::receive(fd, c, 1, stop)) {
            received += c;
            for (const auto& [command, reply] : replies)
                if (received.size() >= command.size() &&
                    received.compare(received.size() - command.size(), command.size(), command) ==
                        0) {
                    received.clear();
                    if (!LyingPeer::send(fd, reply))
                        return;
                    break;
                }
        }
    };
}

// "#A", the byte count most significant byte first, the doubles most significant byte first.
std::string form3(const std::vector<double>& values) {
    std::string out = "#A";
    const std::size_t bytes = values.size() * 8;
    out += static_cast<char>(bytes >> 8);
    out += static_cast<char>(bytes & 0xFF);
    for (double v : values) {
        unsigned char b[8];
        std::memcpy(b, &v, 8);
        for (int i = 7; i >= 0; --i)
            out += static_cast<char>(b[i]);
    }
    return out;
}

TEST(HostileMnemonicAnalyzer, ActiveValuesThatAreNoNumbersFailNamingTheCommand) {
    for (const char* lie : {"NaN\n", "+INF\n", "1.0E+3x@@\n", "\n"}) {
        SCOPED_TRACE(lie);
        LyingPeer peer(liar({{"OUTPACTI;", lie}}));
        CDalqmod driver;
        driver.SetSessionAddress(peer.socketResource().c_str());
        ASSERT_EQ(driver.Init(), 0);
        EXPECT_STREQ(driver.GetIdentification(), "VELLORAN DalqmodA LIAR 7.74") << "no line end";
        double start = -1.0;
        EXPECT_NE(driver.ReadStartFrequency(&start), 0);
        EXPECT_EQ(start, -1.0);
        EXPECT_NE(std::string(driver.LastFailure()).find("\"WAIT;STAR;OUTPACTI;\""),
                  std::string::npos)
            << driver.LastFailure();
    }
}

TEST(HostileMnemonicAnalyzer, AForm3BlockHoldingNaNOrInfinityIsNoMeasurement) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& values : {std::vector<double>{0.5, nan, 0.1, 0.2},
                               std::vector<double>{0.5, 0.1, -inf, 0.2}}) {
        LyingPeer peer(liar({{"OUTPDATA;", form3(values)}}));
        CDalqmod driver;
        driver.SetSessionAddress(peer.socketResource().c_str());
        ASSERT_EQ(driver.Init(), 0);
        CData data;
        data.SetSize(2);
        data[0] = data[1] = CComplex(-99.0, 0.0);
        EXPECT_EQ(driver.RetMeas(&data), 1);
        EXPECT_EQ(data[0].re, -99.0);
        EXPECT_EQ(data[1].re, -99.0);
        EXPECT_NE(std::string(driver.LastFailure()).find("OUTPDATA;"), std::string::npos)
            << driver.LastFailure();
    }
    LyingPeer peer(liar({{"OUTPDATA;", form3({0.5, 0.25, 0.1, 0.2})}}));
    CDalqmod driver;
    driver.SetSessionAddress(peer.socketResource().c_str());
    ASSERT_EQ(driver.Init(), 0);
    CData data;
    data.SetSize(2);
    EXPECT_EQ(driver.RetMeas(&data), 0);
    EXPECT_EQ(data[0].im, 0.25);
}

} // namespace
