// What the Trekmod operations answer when the analyzer is missing, drops the connection,
// sends a block of the wrong size, never completes a sweep or reports an unleveled source.
#include "platform/com/BStr.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"

#include <chrono>

using namespace trektest;
using velloran::sim::Analyzer;
using Kind = velloran::sim::Fault::Kind;
using std::chrono::milliseconds;
using cplx = std::complex<double>;

namespace {

std::array<CData, 12> sentinels(int n) {
    std::array<CData, 12> t;
    for (CData& d : t)
        d = sentinel(n);
    return t;
}

int upload12(IMeas& m, std::array<CData, 12>& t) {
    return m.UploadTwoPortCal(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7], &t[8], &t[9],
                              &t[10], &t[11]);
}

int download12(IMeas& m, std::array<CData, 12>& t) {
    return m.DownloadTwoPortCal(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7], &t[8],
                                &t[9], &t[10], &t[11]);
}

} // namespace

// Without a session every write fails; each operation answers as its commands make it, and
// nothing the caller passed changes.
TEST(TrekmodFaults, WithoutSessionEveryOperationAnswersAndTouchesNothing) {
    TrekmodPeer p(slabAnalyzer(), false);
    IMeas& m = *p.meas;
    double value = 42;
    int count = 42;
    CData a = sentinel(3), b = sentinel(3), c = sentinel(3);
    const CData untouched = sentinel(3);
    auto t = sentinels(3);
    char text[260] = "untouched";
    velloran::com::BStr list("untouched");
    double freqs[] = {1e9, 2e9};
    struct Case {
        const char* operation;
        std::function<int()> call;
        int expected;
    };
    const Case cases[] = {
        {"Preset", [&] { return m.Preset(); }, 1},
        {"Setup_inst", [&] { return m.Setup_inst(freqs, 2, 0); }, 0},
        {"MeasStd", [&] { return m.MeasStd(&a); }, 1},
        {"DownloadCal", [&] { return m.DownloadCal(&a, &b, &c); }, 1},
        {"CorrectionOff", [&] { return m.CorrectionOff(); }, 0},
        {"Continous", [&] { return m.Continous(); }, 0},
        {"ReadStartFrequency", [&] { return m.ReadStartFrequency(&value); }, 0},
        {"ReadNumPoints", [&] { return m.ReadNumPoints(&count); }, 0},
        {"SetS11", [&] { return m.SetS11(); }, 1},
        {"SetS22", [&] { return m.SetS22(); }, 1},
        {"RetMeas", [&] { return m.RetMeas(&a); }, 1},
        {"GetMinFreq", [&] { return m.GetMinFreq(&value); }, 1},
        {"GetMaxFreq", [&] { return m.GetMaxFreq(&value); }, 1},
        {"GetMaxPoints", [&] { return m.GetMaxPoints(&count); }, 1},
        {"Hold", [&] { return m.Hold(); }, 0},
        {"TwoPortOn", [&] { return m.TwoPortOn(); }, 1},
        {"OnePortOn", [&] { return m.OnePortOn(); }, 1},
        {"IsRT", [&] { return m.IsRT(); }, 0},
        {"DataToMemory", [&] { return m.DataToMemory(); }, 1},
        {"DataDivMemory", [&] { return m.DataDivMemory(); }, 1},
        {"FwdTwoPortOn", [&] { return m.FwdTwoPortOn(); }, 1},
        {"Local", [&] { return m.Local(); }, 0},
        {"GateOn", [&] { return m.GateOn(); }, 1},
        {"TimeDomainOn", [&] { return m.TimeDomainOn(); }, 1},
        {"FindTimeDomainPeak", [&] { return m.FindTimeDomainPeak(&value); }, 1},
        {"SetGate", [&] { return m.SetGate(1e-9, 1e-9, 2); }, 1},
        {"MeasRaw", [&] { return m.MeasRaw(&a); }, 1},
        {"DownloadData", [&] { return m.DownloadData(&a); }, 1},
        {"DownloadTwoPortCal", [&] { return download12(m, t); }, 1},
        {"UploadTwoPortCal", [&] { return upload12(m, t); }, 1},
        {"TriggerSweep", [&] { return m.TriggerSweep(); }, 1},
        {"SetTimeDomainRange", [&] { return m.SetTimeDomainRange(0, 1e-9); }, 1},
        {"SaveCalSet", [&] { return m.SaveCalSet("copy"); }, 1},
        {"CorrectionOn", [&] { return m.CorrectionOn(); }, 0},
        {"InternalCalLoad", [&] { return m.InternalCalLoad(); }, 0},
        {"GetCalSetList", [&] { return m.GetCalSetList(list.put()); }, 1},
        {"RecallCalSet", [&] { return m.RecallCalSet(list.put()); }, 1},
        {"LogMagFormat", [&] { return m.LogMagFormat(); }, 1},
        {"Autoscale", [&] { return m.Autoscale(); }, 1},
        {"SetPower", [&] { return m.SetPower(-10); }, 1},
        {"SetIFBW", [&] { return m.SetIFBW(1000); }, 1},
        {"SetFrequencySweep", [&] { return m.SetFrequencySweep(1e9, 2e9, 11); }, 1},
        {"CreateTwoPortCalSet", [&] { return m.CreateTwoPortCalSet("x"); }, 1},
        {"GetMarkerMax", [&] { return m.GetMarkerMax(&value, &value); }, 1},
        {"CenterOnPeak", [&] { return m.CenterOnPeak(); }, 0},
        {"SetDisplayScale", [&] { return m.SetDisplayScale(1, 2, 3); }, 0},
        {"UploadOnePortCal", [&] { return m.UploadOnePortCal(&a, &b, &c); }, 1},
        {"ReadPower", [&] { return m.ReadPower(&value); }, 1},
        {"ReadIFBW", [&] { return m.ReadIFBW(&value); }, 1},
        {"SetDisplayFormat", [&] { return m.SetDisplayFormat("MLOG", text, sizeof text); }, 1},
        {"SetAverageCount", [&] { return m.SetAverageCount(4); }, 1},
        {"GetInstrumentId", [&] { return m.GetInstrumentId(text); }, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.call(), k.expected) << k.operation;
    EXPECT_STREQ(text, "") << "no identification without a session";
    EXPECT_EQ(value, 42.0);
    EXPECT_EQ(count, 42);
    expectSame(a, untouched);
    expectSame(b, untouched);
    expectSame(c, untouched);
    for (const CData& d : t)
        expectSame(d, untouched);
    EXPECT_EQ(list.ansi(), "untouched");
    EXPECT_EQ(p.messages(), Messages{});
}

TEST(TrekmodFaults, OpenCardInstRefusesAnotherModelAndKeepsTheSession) {
    AnalyzerConfig config = slabAnalyzer();
    config.identification = "Maker,X100,1,1";
    TrekmodPeer p(config);
    EXPECT_EQ(p.opened, 1);
    EXPECT_EQ(p.meas->OpenCardInst(), 1);
    EXPECT_EQ(p.messages(), Messages{}) << "the session stays open: no second identification";

    TrekmodPeer absent(slabAnalyzer(), false);
    char card[] = "";
    char address[] = "TCPIP0::127.0.0.1::1::SOCKET";
    absent.meas->SetCardInst(card, address);
    EXPECT_EQ(absent.meas->OpenCardInst(), 1);
}

// A connection lost in the middle of a sequence ends it at the message that was not
// answered, with failure where the operation reports one.
TEST(TrekmodFaults, ALostConnectionEndsTheSequence) {
    struct Case {
        const char* match;
        std::function<int(IMeas&)> call;
        int expected;
    };
    const Case cases[] = {
        {"CORR:COEF ET,2,1",
         [](IMeas& m) {
             auto t = sentinels(3);
             return download12(m, t);
         },
         1},
        {"CORR:COEF ES,1,1",
         [](IMeas& m) {
             CData d = makeData({{0, 0}, {0, 0}, {0, 0}});
             return m.DownloadCal(&d, &d, &d);
         },
         1},
        {"CALC:PAR:DEF S21", [](IMeas& m) { return m.SetS21(); }, 1},
        {"SENS:FREQ:STOP",
         [](IMeas& m) {
             double list[] = {1e9, 2e9};
             return m.Setup_inst(list, 2, 0); // always 0 to the caller
         },
         0},
        {"CORR:COLL:SAVE", [](IMeas& m) { return m.CreateTwoPortCalSet("x"); }, 1},
    };
    for (const Case& k : cases) {
        TrekmodPeer p;
        p.analyzer(threePoints);
        p.inject(fault(Kind::DropConnection, k.match));
        p.sim.server.log().clear();
        EXPECT_EQ(k.call(*p.meas), k.expected) << k.match;
        const Messages m = p.messages();
        ASSERT_FALSE(m.empty()) << k.match;
        EXPECT_NE(m.back().find(k.match), std::string::npos) << k.match << ": " << m.back();
    }
}

// A block whose point count differs from the caller's array fails that read and leaves the
// array as it was; the session stays in step with the analyzer.
TEST(TrekmodFaults, WrongBlockSizeFailsAndLeavesTheArray) {
    TrekmodPeer p;
    p.analyzer(threePoints);
    const CData untouched = sentinel(3);
    for (int points : {2, 4, 0}) {
        auto f = fault(Kind::WrongBlockSize, "TRAC:DATA?");
        f.points = points;
        p.inject(f);
        CData d = sentinel(3);
        EXPECT_EQ(p.meas->RetMeas(&d), 1) << points;
        expectSame(d, untouched);
        p.inject(f);
        EXPECT_EQ(p.meas->MeasStd(&d), 1) << points;
        expectSame(d, untouched);
    }
    double start = 0;
    EXPECT_EQ(p.meas->ReadStartFrequency(&start), 0);
    EXPECT_EQ(start, 1e9);
    CData d = sentinel(3);
    EXPECT_EQ(p.meas->RetMeas(&d), 0);
    expectPoints(d, rawS11(), 1e-12); // the trace of the last sweep
}

TEST(TrekmodFaults, WrongBlockSizeInACalibrationUploadFailsThatTermOnly) {
    TrekmodPeer p;
    p.analyzer(threePoints);
    p.analyzer([](Analyzer& a) { a.setTrueCorrection(); });
    const CData untouched = sentinel(3);
    auto f = fault(Kind::WrongBlockSize, "CORR:COEF? EX,1,2");
    f.points = 201;
    p.inject(f);
    auto t = sentinels(3);
    EXPECT_EQ(upload12(*p.meas, t), 1);
    for (int k = 0; k < 12; ++k) {
        if (k == 6) // the isolation term of the reverse direction
            expectSame(t[k], untouched);
        else
            EXPECT_NE(t[k][0].re, -99.0) << k;
    }
    f.match = "CORR:COEF? ER,1,1";
    p.inject(f);
    CData ed = sentinel(3), er = sentinel(3), es = sentinel(3);
    EXPECT_EQ(p.meas->UploadOnePortCal(&ed, &er, &es), 1);
    expectSame(er, untouched);
    EXPECT_NE(ed[0].re, -99.0);
    EXPECT_NE(es[0].re, -99.0);
}

// The completion polls of a triggered sweep: at most 2000 of 150 ms for one call, shared by
// the sweeps of an averaged measurement.
TEST(TrekmodFaults, TriggeredSweepsFailAtThePollBudget) {
    std::string notYet;
    for (int i = 0; i < 599; ++i)
        notYet += "0\n";
    const std::string after600 = notYet + "1"; // complete at the 600th poll
    struct Case {
        int averages;
        std::string reply;
        int copies;
        int expected;
        int polls;
    };
    const Case cases[] = {
        {1, "0", 2000, 1, 2000},   // never complete
        {1, after600, 1, 0, 600},  // complete within the budget
        {3, after600, 1, 0, 1800}, // three sweeps of 600 polls
        {4, after600, 1, 1, 2000}, // the fourth sweep runs out of the shared budget
    };
    for (const Case& k : cases) {
        TrekmodPeer p;
        p.analyzer(threePoints);
        p.analyzer([&](Analyzer& a) { a.state().averageCount = k.averages; });
        auto f = fault(Kind::ReplaceReply, "*OPC?");
        f.reply = k.reply;
        f.copies = k.copies;
        f.times = -1;
        p.inject(f);
        const auto t0 = p.sim.clock.now();
        EXPECT_EQ(p.meas->TriggerSweep(), k.expected) << k.averages;
        // The hold: two commands of 500 ms each ("INIT:CONT?", "INIT:CONT 0"), then 100 ms;
        // before each sweep 500 ms; each poll 150 ms; the analyzer's sweep time 150 us.
        const int sweeps = k.averages == 1 ? 1 : (k.polls + 599) / 600;
        const auto expected = milliseconds(1100) + milliseconds(500) * sweeps +
                              milliseconds(150) * k.polls + std::chrono::microseconds(150) * sweeps;
        EXPECT_EQ(p.sim.clock.now() - t0, expected) << k.averages;
    }
}

TEST(TrekmodFaults, MeasStdAfterASweepThatNeverEndsFailsAndLeavesTheArray) {
    TrekmodPeer p;
    p.analyzer(threePoints);
    auto f = fault(Kind::ReplaceReply, "*OPC?");
    f.reply = "0";
    f.copies = 2000;
    p.inject(f);
    CData d = sentinel(3);
    EXPECT_EQ(p.meas->MeasStd(&d), 1);
    expectSame(d, sentinel(3));
    const Messages m = p.messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), "TRAC:DATA? SDATA"), 0) << "no read of a stale trace";
}

TEST(TrekmodFaults, SetPowerEndsAtTheBoundsOfTheErrorQueue) {
    // A queue that never empties before the power is set.
    {
        TrekmodPeer p;
        auto f = fault(Kind::QueueError, "SYST:ERR?");
        f.times = -1;
        f.errorCode = -100;
        f.errorText = "Command error";
        p.inject(f);
        EXPECT_EQ(p.meas->SetPower(-10), 1);
        const Messages m = p.messages();
        EXPECT_EQ(std::count(m.begin(), m.end(), "SYST:ERR?"), 1001);
        EXPECT_EQ(std::count(m.begin(), m.end(), ":SOUR:POW -10."), 0);
    }
    // A queue that empties, then never ends after the sweep.
    {
        TrekmodPeer p;
        auto empty = fault(Kind::ReplaceReply, "SYST:ERR?");
        empty.reply = "+0,\"No error\"";
        p.inject(empty);
        auto f = fault(Kind::QueueError, "SYST:ERR?");
        f.times = -1;
        f.errorCode = -221;
        f.errorText = "Settings conflict";
        p.inject(f);
        EXPECT_EQ(p.meas->SetPower(-10), 1);
        const Messages m = p.messages();
        EXPECT_EQ(std::count(m.begin(), m.end(), "SYST:ERR?"), 1 + 1000);
        EXPECT_EQ(std::count(m.begin(), m.end(), ":SOUR:POW -10."), 1);
    }
    // Other errors are passed over until the unleveled source shows.
    {
        TrekmodPeer p;
        auto f = fault(Kind::QueueError, "INIT:IMM");
        f.errorCode = -221;
        f.errorText = "Settings conflict";
        p.inject(f);
        EXPECT_EQ(p.meas->SetPower(1), 1);
        const Messages m = p.messages();
        EXPECT_EQ(std::count(m.begin(), m.end(), "SYST:ERR?"), 1 + 2);
    }
    // No answer at all is no level.
    {
        TrekmodPeer p;
        p.inject(fault(Kind::DropConnection, "SYST:ERR?"));
        EXPECT_EQ(p.meas->SetPower(-10), 1);
    }
}

// A connection that is gone ends the completion polls at once instead of after the budget.
TEST(TrekmodFaults, TriggeredSweepStopsPollingALostConnection) {
    TrekmodPeer p;
    p.analyzer(threePoints);
    p.inject(fault(Kind::DropConnection, "*OPC?"));
    const auto t0 = p.sim.clock.now();
    EXPECT_EQ(p.meas->TriggerSweep(), 1);
    EXPECT_EQ(p.sim.clock.now() - t0, milliseconds(1600 + 150) + std::chrono::microseconds(150));
    // The next sweep connects again and completes.
    EXPECT_EQ(p.meas->TriggerSweep(), 0);
}
