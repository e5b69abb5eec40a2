// The Osselmod driver against a mnemonic analyzer that lies (a raw loopback socket): start and
// stop frequencies beyond the limits it reported, point counts no int holds. Each fails the
// read, leaves the caller's value as it was and names the command.
#include "instruments/osselmod/Osselmod.h"
#include "tests/instruments/dalqmod/MnemonicLiar.h"

#include <gtest/gtest.h>

using velloran::testing::LyingPeer;
using velloran::testing::mnemonicLiar;

namespace {

TEST(HostileOsselmodAnalyzer, RepliesBeyondTheReportedLimitsFailNamingTheCommand) {
    // GetMinFreq and GetMaxFreq learn 50 MHz to 20 GHz; the later reads answer with lies.
    LyingPeer peer(mnemonicLiar({{"TESS?;", {"1\n"}},
                                 {"STAR?;", {"+5.0E+07\n", "+4.9E+07\n", "+1.0E+09\n"}},
                                 {"STOP?;", {"+2.0E+10\n", "+2.1E+10\n", "+1.8E+10\n"}},
                                 {"POIN?;", {"+1.0E+12\n", "+201\n"}}},
                                "VELLORAN Q338 LIAR 1.0\n"));
    COsselmod driver;
    driver.SetSessionAddress(peer.socketResource().c_str());
    ASSERT_EQ(driver.Init(), 0);
    double low = 0, high = 0;
    ASSERT_EQ(driver.GetMinFreq(&low), 0) << driver.LastFailure();
    ASSERT_EQ(driver.GetMaxFreq(&high), 0) << driver.LastFailure();
    EXPECT_EQ(low, 5e7);
    EXPECT_EQ(high, 2e10);
    struct Case {
        const char* command;
        int (COsselmod::*read)(double*);
        double value;
    };
    const Case cases[] = {
        {"STAR?;", &COsselmod::ReadStartFrequency, -1.0},
        {"STOP?;", &COsselmod::ReadStopFrequency, -1.0},
        {"STAR?;", &COsselmod::ReadStartFrequency, 1e9},
        {"STOP?;", &COsselmod::ReadStopFrequency, 1.8e10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        double v = -1.0;
        const int status = (driver.*c.read)(&v);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(status, c.value < 0 ? 1 : 0);
        if (status != 0) {
            EXPECT_NE(std::string(driver.LastFailure()).find(c.command), std::string::npos)
                << driver.LastFailure();
        }
    }
    int points = -7;
    EXPECT_EQ(driver.ReadNumPoints(&points), 1);
    EXPECT_EQ(points, -7);
    EXPECT_NE(std::string(driver.LastFailure()).find("POIN?;"), std::string::npos)
        << driver.LastFailure();
    EXPECT_EQ(driver.ReadNumPoints(&points), 0);
    EXPECT_EQ(points, 201);
}

} // namespace
