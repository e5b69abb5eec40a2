// The handheld-analyzer driver against an analyzer that lies, written here and served on a
// raw loopback socket: numbers that are no numbers, values beyond the analyzer's own limits,
// blocks holding NaN, replies that drip, completions that never come. Every lie fails the
// operation, leaves the caller's value as it was and names the command in the failure; a reply
// that drips arrives whole or not at all; a wait ends at its bound or at the operator's Cancel.
#include "instruments/core/KnownModules.h"
#include "instruments/core/Meas.h"
#include "instruments/trekmod/Q36x.h"
#include "model/data/Data.h"
#include "tests/platform/registry/TempDir.h"
#include "tests/platform/visa/LyingPeer.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <sys/socket.h>
#include <vector>

using velloran::testing::LyingPeer;
using std::chrono::milliseconds;
using Stop = const std::atomic<bool>&;

namespace {

// How the liar answers one query: false ends the connection.
using Answer = std::function<bool(int fd, Stop stop)>;

Answer says(std::string text) {
    return [text](int fd, Stop) { return LyingPeer::send(fd, text); };
}
Answer silent() {
    return [](int, Stop) { return true; };
}
Answer drips(std::string text, int ms) {
    return [text, ms](int fd, Stop stop) {
        for (char c : text)
            if (!LyingPeer::send(fd, std::string(1, c)) || !LyingPeer::pause(stop, ms))
                return false;
        return true;
    };
}
// "#<d><n>" and n bytes of little-endian doubles, then the line end.
Answer block(const std::vector<double>& values) {
    std::string bytes(values.size() * 8, '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    const std::string n = std::to_string(bytes.size());
    return says("#" + std::to_string(n.size()) + n + bytes + "\n");
}

// An analyzer that answers the queries the driver opens with, its limits, and the lies.
struct LyingAnalyzer {
    explicit LyingAnalyzer(std::map<std::string, Answer> lies)
        : answers{{"*CLS;*OPC?", says("1\n")},          {"*IDN?", says("Trekla,T4428W,LIAR,1.0\n")},
                  {"*OPT?", says("122\n")},             {"SENS:FREQ:STAR? MIN", says("300000\n")},
                  {"SENS:FREQ:STOP? MAX", says("6000000000\n")}},
          peer([this](int fd, int, Stop stop) {
              std::string line;
              while (LyingPeer::line(fd, line, stop)) {
                  const auto it = answers.find(line);
                  if (it != answers.end() && !it->second(fd, stop))
                      return;
              }
          }) {
        for (auto& [query, answer] : lies)
            answers[query] = answer;
        driver.SetSessionAddress(peer.socketResource().c_str());
    }

    TempDir dir;
    velloran::registry::Store store{dir.path() / "registry.txt"};
    std::map<std::string, Answer> answers;
    LyingPeer peer;
    CQ36x driver{velloran::clock::realClock(),
                 velloran::trekmod::TrekmodSettings(
                     store, velloran::registry::Profile("Brisdel", "Brisdel Lumex", store))};
};

constexpr double kUntouched = -12345.0;

struct Lie {
    const char* name;
    const char* query;
    Answer answer;
    std::function<int(CQ36x&, double&)> operation;
    const char* failure; // a part of the failure text besides the command
};

TEST(HostileAnalyzer, NumbersThatAreNoValuesFailNamingTheCommand) {
    const auto ifbw = [](CQ36x& d, double& v) { return d.ReadIFBW(&v); };
    const auto power = [](CQ36x& d, double& v) { return d.ReadPower(&v); };
    const auto start = [](CQ36x& d, double& v) {
        double lo = 0, hi = 0;
        EXPECT_EQ(d.GetMinFreq(&lo), 0);
        EXPECT_EQ(d.GetMaxFreq(&hi), 0);
        return d.ReadStartFrequency(&v);
    };
    const auto points = [](CQ36x& d, double& v) {
        int n = 0;
        const int r = d.ReadNumPoints(&n);
        if (r == 0)
            v = n;
        return r;
    };
    const auto maxPoints = [](CQ36x& d, double& v) {
        int n = 0;
        const int r = d.GetMaxPoints(&n);
        if (r == 0)
            v = n;
        return r;
    };
    const Lie lies[] = {
        {"NaN", "SENS:BWID?", says("NaN\n"), ifbw, "not a finite number"},
        {"infinity", "SENS:BWID?", says("INF\n"), ifbw, "not a finite number"},
        {"a negative infinity", "SOUR:POW?", says("-inf\n"), power, "not a finite number"},
        {"trailing garbage", "SENS:BWID?", says("1.0E+3x@@\n"), ifbw, "not a finite number"},
        {"beyond the double range", "SOUR:POW?", says("1e999\n"), power, "not a finite number"},
        {"no number at all", "SOUR:POW?", says("\n"), power, "not a finite number"},
        {"a start beyond the analyzer's limits", "SENS:FREQ:STAR?", says("+9.9E+307\n"), start,
         "outside its limits"},
        {"a zero bandwidth", "SENS:BWID?", says("0\n"), ifbw, "outside its limits"},
        {"points beyond an int", "SENS:SWE:POIN?", says("1e12\n"), points, "outside its limits"},
        {"a point limit with garbage", "SENS:SWE:POIN? MAX", says("801junk\n"), maxPoints,
         "not a finite number"},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.name);
        LyingAnalyzer a({{lie.query, lie.answer}});
        ASSERT_EQ(a.driver.Init(), 0);
        EXPECT_STREQ(a.driver.GetIdentification(), "Trekla,T4428W,LIAR,1.0") << "no line end";
        double value = kUntouched;
        EXPECT_EQ(lie.operation(a.driver, value), 1);
        EXPECT_EQ(value, kUntouched);
        EXPECT_NE(std::string(a.driver.LastFailure()).find(std::string("\"") + lie.query + "\""),
                  std::string::npos)
            << std::string(a.driver.LastFailure());
        EXPECT_NE(std::string(a.driver.LastFailure()).find(lie.failure), std::string::npos)
            << std::string(a.driver.LastFailure());
    }
    // An honest limit in exponent form is read whole, not as its leading "8".
    LyingAnalyzer honest({{"SENS:SWE:POIN? MAX", says("+8.01000000E+002\n")}});
    ASSERT_EQ(honest.driver.Init(), 0);
    int n = 0;
    EXPECT_EQ(honest.driver.GetMaxPoints(&n), 0);
    EXPECT_EQ(n, 801);
}

TEST(HostileAnalyzer, ABlockHoldingNaNOrInfinityIsNoMeasurement) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& values : {std::vector<double>{0.5, 0.1, nan, 0.2, 0.3, 0.4},
                               std::vector<double>{0.5, 0.1, 0.2, 0.2, 0.3, -inf}}) {
        LyingAnalyzer a({{"TRAC:DATA? SDATA", block(values)}});
        ASSERT_EQ(a.driver.Init(), 0);
        CData data;
        data.SetSize(3);
        for (int i = 0; i < 3; ++i)
            data[i] = CComplex(-99.0, i);
        EXPECT_EQ(a.driver.RetMeas(&data), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(data[i].re, -99.0) << "point " << i << " untouched";
        EXPECT_NE(std::string(a.driver.LastFailure()).find("\"TRAC:DATA? SDATA\""), std::string::npos)
            << std::string(a.driver.LastFailure());
    }
    // The same block of finite values is taken.
    LyingAnalyzer a({{"TRAC:DATA? SDATA", block({0.5, 0.1, 0.25, 0.2, 0.3, 0.4})}});
    ASSERT_EQ(a.driver.Init(), 0);
    CData data;
    data.SetSize(3);
    EXPECT_EQ(a.driver.RetMeas(&data), 0);
    EXPECT_EQ(data[1].re, 0.25);
}

// A reply that drips a byte every 150 ms against a 100 ms time-out: each retry carries on
// with what came, so the value is the whole reply's, never its last fragment.
TEST(HostileAnalyzer, ADrippingReplyArrivesWholeOrNotAtAll) {
    LyingAnalyzer a({{"SENS:FREQ:STAR?", drips("+1.500000000E+09\n", 150)}});
    ASSERT_EQ(a.driver.Init(), 0);
    a.driver.Session().SetTimeout(100);
    double start = kUntouched;
    EXPECT_EQ(a.driver.ReadStartFrequency(&start), 0);
    EXPECT_EQ(start, 1.5e9);

    // Cut short by the wait's bound, the read fails instead of answering a fragment.
    a.driver.Session().SetWaitLimit(milliseconds(600));
    start = kUntouched;
    EXPECT_EQ(a.driver.ReadStartFrequency(&start), 1);
    EXPECT_EQ(start, kUntouched);
    EXPECT_NE(std::string(a.driver.LastFailure()).find("\"SENS:FREQ:STAR?\""), std::string::npos);
}

// Waits that would last hours end at the bound of the settings, or within a second of the
// operator's Cancel, and say which command went unanswered.
TEST(HostileAnalyzer, WaitsEndAtTheirBoundOrAtCancel) {
    struct Case {
        const char* name;
        std::function<int(CQ36x&)> operation;
        const char* command;
        bool cancel;
        const char* failure;
    };
    const Case cases[] = {
        {"an unanswered completion, bounded", [](CQ36x& d) { return d.Session().WriteCommand("*OPC?"); },
         "*OPC?", false, "within 1 s"},
        {"an unanswered query, bounded",
         [](CQ36x& d) {
             double v = kUntouched;
             return d.ReadIFBW(&v);
         },
         "SENS:BWID?", false, "within 1 s"},
        {"an unanswered completion, cancelled",
         [](CQ36x& d) { return d.Session().WriteCommand("*OPC?"); }, "*OPC?", true, "cancelled"},
        {"an unanswered query, cancelled",
         [](CQ36x& d) {
             double v = kUntouched;
             return d.ReadIFBW(&v);
         },
         "SENS:BWID?", true, "cancelled"},
        {"a sweep that never completes, cancelled", [](CQ36x& d) { return d.TriggerSweep(); },
         "INIT:IMM;*OPC?", true, "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LyingAnalyzer a({{"*OPC?", silent()}, {"SENS:BWID?", silent()}, {"AVER:COUN?", says("1\n")},
                         {"INIT:CONT?", says("0\n")}});
        ASSERT_EQ(a.driver.Init(), 0);
        a.driver.Session().SetWaitLimit(std::chrono::seconds(c.cancel ? 3600 : 1));
        const auto t0 = std::chrono::steady_clock::now();
        if (c.cancel)
            a.driver.Session().SetWaitObserver([&](milliseconds) {
                return std::chrono::steady_clock::now() - t0 > milliseconds(500);
            });
        EXPECT_EQ(c.operation(a.driver), 1);
        const auto took = std::chrono::steady_clock::now() - t0;
        // The bound or the Cancel, then at most a second: one read's time-out (2 s) is not
        // waited out.
        EXPECT_LT(took, milliseconds(c.cancel ? 1500 : 2500));
        EXPECT_NE(std::string(a.driver.LastFailure()).find(std::string("\"") + c.command + "\""),
                  std::string::npos)
            << std::string(a.driver.LastFailure());
        EXPECT_NE(std::string(a.driver.LastFailure()).find(c.failure), std::string::npos)
            << std::string(a.driver.LastFailure());
    }
}

// The same through the Meas object, as an application reaches it: the observer it sets on
// IMeasWait is asked during the wait, and the failure comes back through GetLastFailure.
TEST(HostileAnalyzer, TheMeasObjectTakesAnObserverAndTellsTheFailure) {
    struct Cancel final : IInstrumentWaitObserver {
        std::chrono::steady_clock::time_point at;
        int asked = 0;
        std::vector<std::string> failed;
        bool WaitCancelled(int) override {
            ++asked;
            return std::chrono::steady_clock::now() >= at;
        }
        void WaitFailed(const char* failure) override { failed.emplace_back(failure); }
    } cancel;
    LyingAnalyzer a({{"SENS:BWID?", silent()}});
    auto driver = std::make_unique<CQ36x>(
        velloran::clock::realClock(),
        velloran::trekmod::TrekmodSettings(
            a.store, velloran::registry::Profile("Brisdel", "Brisdel Lumex", a.store)));
    CMeas* meas = new CMeas(velloran::instruments::TrekmodModuleInfo(), std::move(driver));
    std::string address = a.peer.socketResource();
    char card[] = "";
    meas->SetCardInst(card, address.data());
    ASSERT_EQ(meas->OpenCardInst(), 0);
    void* object = nullptr;
    ASSERT_EQ(meas->QueryInterface(IMeasWait::iid, &object), velloran::com::S_OK);
    auto* wait = static_cast<IMeasWait*>(object);
    char text[300] = "untouched";
    EXPECT_EQ(wait->GetLastFailure(text, sizeof text), 1) << "nothing failed yet";
    EXPECT_STREQ(text, "");
    EXPECT_EQ(wait->SetWaitObserver(&cancel), 0);
    const auto t0 = std::chrono::steady_clock::now();
    cancel.at = t0 + milliseconds(400);
    double bw = kUntouched;
    EXPECT_EQ(meas->ReadIFBW(&bw), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, milliseconds(1400));
    EXPECT_EQ(bw, kUntouched);
    EXPECT_GE(cancel.asked, 3) << "asked while it waited, not only before";
    ASSERT_EQ(wait->GetLastFailure(text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("\"SENS:BWID?\""), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("cancelled"), std::string::npos) << text;
    EXPECT_EQ(cancel.failed, std::vector<std::string>{text}) << "told once, as it ended";
    char small[8];
    EXPECT_EQ(wait->GetLastFailure(small, sizeof small), 0);
    EXPECT_EQ(std::string(small).size(), 7u) << "cut to the caller's buffer";
    EXPECT_EQ(wait->SetWaitObserver(nullptr), 0);
    wait->Release();
    meas->Release();
}

// An analyzer that stops answering in the middle of a conversation: a query that never gets
// its reply (the read's 100 retries run out), a reply that comes after the read gave up, and
// one that never ends. Each read fails within its bound naming the analyzer's address, and
// the session is back in step for the next command: the next query reads its own reply.
TEST(HostileAnalyzer, ASilentLateOrEndlessReplyFailsNamingTheAddressAndTheNextCallIsInStep) {
    struct Case {
        const char* name;
        Answer answer;
        int ioTimeoutMs;
        std::chrono::milliseconds waitLimit;
        const char* failure;
    };
    const Answer late = [](int fd, Stop stop) {
        return LyingPeer::pause(stop, 1500) && LyingPeer::send(fd, "+5.5E+03\n");
    };
    const Answer endless = [](int fd, Stop stop) {
        const std::string ones(1000, '1');
        while (!stop && LyingPeer::send(fd, ones)) {
        }
        return false;
    };
    const Case cases[] = {
        // 101 reads of 20 ms: the retries run out long before the bound.
        {"silent, its retries run out", silent(), 20, std::chrono::hours(1), "is not answering"},
        {"a reply after the read gave up", late, 100, milliseconds(500), "is not answering"},
        {"a reply that never ends", endless, 100, milliseconds(1000), "is not answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LyingAnalyzer a({{"SENS:BWID?", c.answer}, {"SENS:FREQ:STAR?", says("+1.5E+09\n")}});
        ASSERT_EQ(a.driver.Init(), 0);
        double lo = 0, hi = 0;
        ASSERT_EQ(a.driver.GetMinFreq(&lo), 0);
        ASSERT_EQ(a.driver.GetMaxFreq(&hi), 0);
        std::vector<std::string> told;
        a.driver.SetWaitFailedObserver([&](const std::string& f) { told.push_back(f); });
        a.driver.Session().SetTimeout(c.ioTimeoutMs);
        a.driver.Session().SetWaitLimit(c.waitLimit);
        const auto t0 = std::chrono::steady_clock::now();
        double bw = kUntouched;
        EXPECT_EQ(a.driver.ReadIFBW(&bw), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << "bounded";
        EXPECT_EQ(bw, kUntouched);
        const std::string failure = a.driver.LastFailure();
        EXPECT_NE(failure.find("The analyzer at " + a.peer.socketResource() + " " + c.failure),
                  std::string::npos)
            << failure;
        EXPECT_NE(failure.find("\"SENS:BWID?\""), std::string::npos) << failure;
        EXPECT_EQ(told, std::vector<std::string>{failure});
        // The next query is answered by its own reply, not by what is left of the last one.
        double start = kUntouched;
        EXPECT_EQ(a.driver.ReadStartFrequency(&start), 0) << a.driver.LastFailure();
        EXPECT_EQ(start, 1.5e9);
    }
}

// A connection the analyzer closed is said as such.
TEST(HostileAnalyzer, ALostConnectionIsSaidAsSuch) {
    LyingAnalyzer a({{"SENS:BWID?", [](int fd, Stop) {
                          ::shutdown(fd, SHUT_RDWR);
                          return false;
                      }}});
    ASSERT_EQ(a.driver.Init(), 0);
    double bw = kUntouched;
    EXPECT_EQ(a.driver.ReadIFBW(&bw), 1);
    EXPECT_EQ(bw, kUntouched);
    const std::string failure = a.driver.LastFailure();
    EXPECT_NE(
        failure.find("The connection to the analyzer at " + a.peer.socketResource() + " was lost"),
        std::string::npos)
        << failure;
}

} // namespace
