// The mnemonic driver against an analyzer that lies, written here and served on a raw
// loopback socket: active values that are no numbers or lie beyond the limits it reported, FORM3
// blocks holding NaN or infinity.
// Each fails the operation, leaves the caller's value or array as it was and names the command.
#include "instruments/dalqmod/Dalqmod.h"
#include "model/data/Data.h"
#include "tests/instruments/dalqmod/MnemonicLiar.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using velloran::testing::LyingPeer;
using Stop = const std::atomic<bool>&;

namespace {

// The liar with one reply a command.
LyingPeer::Script liar(const std::map<std::string, std::string>& replies) {
    std::map<std::string, std::vector<std::string>> each;
    for (const auto& [command, reply] : replies)
        each[command] = {reply};
    return velloran::testing::mnemonicLiar(std::move(each));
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

TEST(HostileMnemonicAnalyzer, FrequenciesBeyondTheReportedLimitsFailNamingTheCommand) {
    // The analyzer reports 300 kHz to 6 GHz (GetMinFreq, GetMaxFreq), then answers the
    // start frequency with the case's reply.
    struct Case {
        const char* reply;
        int status;
        double value; // the caller's value after the call
    };
    const Case cases[] = {
        {"+9.9E+307\n", 1, -1.0},
        {"+6.000001E+09\n", 1, -1.0},
        {"+2.99999E+05\n", 1, -1.0},
        {"-1.0E+09\n", 1, -1.0},
        {"+3.0E+05\n", 0, 3e5}, // both ends belong to the range
        {"+6.0E+09\n", 0, 6e9},
        {"+1.5E+09\n", 0, 1.5e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        LyingPeer peer(velloran::testing::mnemonicLiar(
            {{"STAR;OUTPACTI;", {"+3.0E+05\n", c.reply}}, {"STOP;OUTPACTI;", {"+6.0E+09\n"}}}));
        CDalqmod driver;
        driver.SetSessionAddress(peer.socketResource().c_str());
        ASSERT_EQ(driver.Init(), 0);
        double low = 0, high = 0;
        ASSERT_EQ(driver.GetMinFreq(&low), 0) << driver.LastFailure();
        ASSERT_EQ(driver.GetMaxFreq(&high), 0) << driver.LastFailure();
        EXPECT_EQ(low, 3e5);
        EXPECT_EQ(high, 6e9);
        double start = -1.0;
        EXPECT_EQ(driver.ReadStartFrequency(&start), c.status);
        EXPECT_EQ(start, c.value);
        if (c.status != 0) {
            const std::string failure = driver.LastFailure();
            EXPECT_NE(failure.find("\"WAIT;STAR;OUTPACTI;\""), std::string::npos) << failure;
            EXPECT_NE(failure.find("outside its limits"), std::string::npos) << failure;
        }
    }
}

TEST(HostileMnemonicAnalyzer, LimitsAreLearntAfreshAndNotInventedFromAFailedRead) {
    // Before both ends are known nothing is judged; a limit read that fails fails the call
    // and teaches nothing; a second GetMinFreq takes the analyzer's new lowest start even
    // outside the old range.
    LyingPeer peer(velloran::testing::mnemonicLiar(
        {{"STAR;OUTPACTI;", {"+9.9E+307\n", "junk\n", "+3.0E+05\n", "+1.0E+05\n", "+2.0E+05\n"}},
         {"STOP;OUTPACTI;", {"+6.0E+09\n"}}}));
    CDalqmod driver;
    driver.SetSessionAddress(peer.socketResource().c_str());
    ASSERT_EQ(driver.Init(), 0);
    double v = 0;
    EXPECT_EQ(driver.ReadStartFrequency(&v), 0) << "no limits reported yet";
    EXPECT_EQ(v, 9.9e307);
    double low = -1.0;
    EXPECT_EQ(driver.GetMinFreq(&low), 1) << "an answer that is no number is no limit";
    EXPECT_NE(std::string(driver.LastFailure()).find("\"WAIT;STAR;OUTPACTI;\""),
              std::string::npos)
        << driver.LastFailure();
    ASSERT_EQ(driver.GetMinFreq(&low), 0);
    EXPECT_EQ(low, 3e5);
    double high = 0;
    ASSERT_EQ(driver.GetMaxFreq(&high), 0);
    ASSERT_EQ(driver.GetMinFreq(&low), 0) << driver.LastFailure();
    EXPECT_EQ(low, 1e5);
    EXPECT_EQ(driver.ReadStartFrequency(&v), 0) << driver.LastFailure();
    EXPECT_EQ(v, 2e5);
}

TEST(HostileMnemonicAnalyzer, APointCountNoIntHoldsFailsNamingTheCommand) {
    for (const char* lie : {"1E+12\n", "-5\n", "3.0E+09\n"}) {
        SCOPED_TRACE(lie);
        LyingPeer peer(liar({{"POIN;OUTPACTI;", lie}}));
        CDalqmod driver;
        driver.SetSessionAddress(peer.socketResource().c_str());
        ASSERT_EQ(driver.Init(), 0);
        int points = -7;
        EXPECT_EQ(driver.ReadNumPoints(&points), 1);
        EXPECT_EQ(points, -7);
        EXPECT_NE(std::string(driver.LastFailure()).find("\"POIN;OUTPACTI;\""), std::string::npos)
            << driver.LastFailure();
    }
}

} // namespace
