#include "instruments/dalqmod/Dalqmod.h"
#include "instruments/dalqmod/DalqmodModule.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace velloran;
using velloran::testing::Log;
using velloran::testing::operator+;
using std::chrono::milliseconds;
using velloran::testing::sized;
using velloran::testing::untouched;

namespace {

const char* kIdentification = "VELLORAN DalqmodA SIM0001 7.74";

class Dalqmod : public ::testing::Test {
protected:
    explicit Dalqmod(std::string id = kIdentification, sim::MnemonicPersonality::Options o = {})
        : m(DalqmodInfo(), velloran::testing::mnemonicConfig(std::move(id)), std::move(o)) {}
    void SetUp() override {
        ASSERT_EQ(meas()->OpenCardInst(), 0);
        m.sim.clearLog();
    }
    IMeas* meas() { return m.meas; }
    // Commands of the log that contain `text`.
    int count(const Log& log, const std::string& text) {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& s) {
            return s.find(text) != std::string::npos;
        }));
    }
    std::vector<double> linear(double start, double stop, int n) {
        std::vector<double> f(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            f[static_cast<std::size_t>(i)] = start + (stop - start) * i / (n - 1);
        return f;
    }
    std::vector<double> analyzerFrequencies() {
        return m.sim.with([](auto&, sim::Analyzer& a) { return a.frequencies(); });
    }

    velloran::testing::MeasOnPeer<CDalqmod> m;
};

} // namespace

TEST_F(Dalqmod, SweepLayoutsByPointCountAndMode) {
    // Stepped counts in mode 0: a stepped sweep, 100 ms after each of its commands.
    auto f = linear(1e9, 3e9, 201);
    EXPECT_EQ(meas()->Setup_inst(f.data(), 201, 0), 0);
    Log log = m.sim.log();
    EXPECT_EQ(count(log, "STEP;"), 1);
    EXPECT_EQ(count(log, "SADD"), 0);
    EXPECT_EQ(m.sim.with([](auto&, sim::Analyzer& a) { return a.pointSpacing(); }), 1e7);
    const auto entries = m.sim.peer.server.log().entries();
    const auto at = [&](const std::string& text) {
        for (const auto& e : entries)
            if (e.text == text)
                return e.time;
        ADD_FAILURE() << text;
        return clock::Duration{};
    };
    // write, 5 ms pacing, 100 ms, 1 ms before the next write
    EXPECT_EQ(at("WAIT;STOP3000000000.;") - at("WAIT;STAR1000000000.;"), milliseconds(106));

    // Any other count in mode 0: a one-segment list through the same frequencies.
    f = linear(1e9, 3e9, 250);
    m.sim.clearLog();
    EXPECT_EQ(meas()->Setup_inst(f.data(), 250, 0), 0);
    log = m.sim.log();
    EXPECT_EQ(count(log, "EDITLIST;SADD;SEDI1;"), 1);
    EXPECT_EQ(count(log, "LISFREQ;POWE;ENTO;"), 1);
    auto got = analyzerFrequencies();
    ASSERT_EQ(got.size(), 250u);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], f[i], 1e-3);

    // Mode 1: ten segments of (n - 1) / 10 points through the listed frequencies, the last
    // one point longer.
    std::vector<double> logList(1601);
    for (int i = 0; i < 1601; ++i)
        logList[static_cast<std::size_t>(i)] = 1e8 * std::pow(60.0, i / 1600.0);
    m.sim.clearLog();
    EXPECT_EQ(meas()->Setup_inst(logList.data(), 1601, 1), 0);
    log = m.sim.log();
    EXPECT_EQ(count(log, "WAIT;POIN160;"), 9);
    EXPECT_EQ(count(log, "WAIT;POIN161;"), 1);
    EXPECT_EQ(count(log, "EDITLIST;SADD;SEDI10;"), 1);
    got = analyzerFrequencies();
    ASSERT_EQ(got.size(), 1601u);
    std::vector<double> expected;
    for (int s = 1; s <= 10; ++s) {
        const int k = 160, points = s < 10 ? k : k + 1;
        const double a = logList[static_cast<std::size_t>((s - 1) * k)];
        const double b = logList[static_cast<std::size_t>(s < 10 ? s * k - 1 : 1600)];
        for (int i = 0; i < points; ++i)
            expected.push_back(a + (b - a) * i / (points - 1));
    }
    for (std::size_t i = 0; i < got.size(); i += 97)
        EXPECT_NEAR(got[i], expected[i], 0.01) << i; // 12 digits in the commands
    char mode[12] = "unchanged";
    EXPECT_EQ(meas()->SweepMode(mode), 0);
    EXPECT_STREQ(mode, "LogMode");

    // Mode 1 with ten points or fewer: one segment, nothing read before the list.
    f = linear(2e9, 2.9e9, 10);
    m.sim.clearLog();
    EXPECT_EQ(meas()->Setup_inst(f.data(), 10, 1), 0);
    log = m.sim.log();
    EXPECT_EQ(count(log, "SADD"), 1);
    EXPECT_EQ(count(log, "WAIT;STAR2000000000.;"), 1);
    EXPECT_EQ(count(log, "WAIT;STOP2900000000.;"), 1);
    EXPECT_EQ(meas()->SweepMode(mode), 0);
    EXPECT_STREQ(mode, "LinMode");

    // Other modes define no sweep but finish the menus.
    m.sim.clearLog();
    EXPECT_EQ(meas()->Setup_inst(f.data(), 10, 2), 0);
    log = m.sim.log();
    EXPECT_EQ(count(log, "SADD"), 0);
    EXPECT_EQ(log.back(), "CONT;WAIT;");
}

class DalqmodQ0 : public Dalqmod {
protected:
    DalqmodQ0() : Dalqmod("VELLORAN Dalqmod Q0 SIM") {}
};

TEST_F(DalqmodQ0, SweepTypeLinearForQ0Analyzers) {
    double f[3] = {1e9, 2e9, 3e9};
    meas()->Setup_inst(f, 3, 0);
    const Log log = m.sim.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "LINFREQ;");
}

// The bandwidth is set as a running average, which the driver then knows: each reading after
// it restarts the average and completes it, so that none averages into the one before.
TEST_F(Dalqmod, BandwidthBecomesAveraging) {
    const struct {
        double bw;
        const char* command;
        const char* sweep;
    } cases[] = {{99, "AVERON512;ENTO;", "AVERREST;NUMG512;"},
                 {100, "AVERON256;ENTO;", "AVERREST;NUMG256;"},
                 {999, "AVERON256;ENTO;", "AVERREST;NUMG256;"},
                 {1000, "AVERON128;ENTO;", "AVERREST;NUMG128;"},
                 {4999, "AVERON128;ENTO;", "AVERREST;NUMG128;"},
                 {5000, "AVEROFF;", "SING;"}};
    for (const auto& c : cases) {
        m.sim.clearLog();
        EXPECT_EQ(meas()->SetIFBW(c.bw), 0);
        EXPECT_EQ(m.sim.log(), Log{c.command}) << c.bw;
        m.sim.clearLog();
        EXPECT_EQ(meas()->TriggerSweep(), 0);
        const Log sweep = m.sim.log();
        EXPECT_NE(std::find(sweep.begin(), sweep.end(), c.sweep), sweep.end()) << c.bw;
    }
}

TEST_F(Dalqmod, CalibrationDownloadsByPathAndTheForwardTwoPortAnswer) {
    double f[3] = {1e9, 2e9, 3e9};
    meas()->Setup_inst(f, 3, 0);
    CData ed = sized(3, {0.01, 0}), es = sized(3, {0.02, 0}), er = sized(3, {0.9, 0});
    meas()->SetS11();
    m.sim.clearLog();
    EXPECT_EQ(meas()->DownloadCal(&ed, &es, &er), 0);
    Log log = m.sim.log();
    EXPECT_EQ(count(log, "CALIS111;"), 2); // the space check and the calibration
    EXPECT_EQ(count(log, "INPUCALC"), 3);
    EXPECT_EQ(count(log, "CALIRAI;"), 0);
    EXPECT_EQ(meas()->OnePortOn(), 0);
    EXPECT_EQ(meas()->TwoPortOn(), 1);

    // S21 selected: a response-and-isolation calibration from the first two arrays.
    CData isolation = sized(3, {0, 0}), tracking = sized(3, {0.5, 0});
    meas()->SetS21();
    m.sim.clearLog();
    EXPECT_EQ(meas()->DownloadCal(&isolation, &tracking, nullptr), 0);
    log = m.sim.log();
    EXPECT_EQ(count(log, "CALIRAI;"), 1);
    EXPECT_EQ(count(log, "INPUCALC"), 2);
    EXPECT_EQ(
        m.sim.with([](sim::MnemonicPersonality& p, auto&) { return p.transmissionCalibration(); }),
        sim::MnemonicPersonality::CalKind::Response);
    EXPECT_EQ(meas()->FwdTwoPortOn(), 0);
    EXPECT_EQ(meas()->TwoPortOn(), 1);
    // Both went to cal set 8.
    EXPECT_TRUE(m.sim.with([](sim::MnemonicPersonality& p, auto&) { return p.calSetStored(8); }));
}

TEST_F(Dalqmod, CalSetMemoryFullDeletesCalSet8OrAsksTheOperator) {
    double f[3] = {1e9, 2e9, 3e9};
    meas()->Setup_inst(f, 3, 0);
    meas()->SetS11();
    CData ed = sized(3, {0, 0}), es = sized(3, {0, 0}), er = sized(3, {1, 0});
    // Every cal set taken: cal set 8 is deleted and the calibration goes there.
    m.sim.with([](sim::MnemonicPersonality& p, auto&) {
        for (int n = 1; n <= 8; ++n)
            p.storeCalSet(n);
    });
    m.sim.clearLog();
    EXPECT_EQ(meas()->DownloadCal(&ed, &es, &er), 0);
    EXPECT_EQ(count(m.sim.log(), "DELC;CALS8;"), 1);

    // A memory of seven sets, all taken: deleting set 8 makes no space. The operator is
    // asked; Cancel ends the download before anything is sent.
    m.sim.with([](sim::MnemonicPersonality& p, auto&) {
        p.options().calSetCapacity = 7;
        for (int n = 1; n <= 7; ++n)
            p.storeCalSet(n);
    });
    {
        op::ScriptedOperator op;
        op::ScopedOperator use(op);
        op.AnswerMessage(op::kAnswerCancel);
        m.sim.clearLog();
        EXPECT_EQ(meas()->DownloadCal(&ed, &es, &er), 1);
        ASSERT_EQ(op.Messages().size(), 1u);
        EXPECT_EQ(op.Messages()[0].text, "No space for new cal; delete a cal set.");
        EXPECT_EQ(op.Messages()[0].caption, "Caution");
        EXPECT_EQ(op.Messages()[0].style, unsigned(op::kOkCancel | op::kIconStop));
        EXPECT_EQ(count(m.sim.log(), "INPUCALC"), 0);
    }

    // OK checks again: the operator deleted a set meanwhile, so the download goes on.
    int asked = 0;
    m.driver->SetPrompt([&](std::string_view, std::string_view, unsigned) {
        ++asked;
        m.sim.with([](sim::MnemonicPersonality& p, auto&) { p.options().calSetCapacity = 8; });
        return int(op::kAnswerOk);
    });
    m.sim.clearLog();
    EXPECT_EQ(meas()->DownloadCal(&ed, &es, &er), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count(m.sim.log(), "INPUCALC"), 3);

    // An operator who keeps pressing OK without making space is asked a bounded number
    // of times, then the download fails.
    m.sim.with([](sim::MnemonicPersonality& p, auto&) {
        p.options().calSetCapacity = 1;
        p.storeCalSet(1);
    });
    asked = 0;
    m.driver->SetPrompt([&](std::string_view, std::string_view, unsigned) {
        ++asked;
        return int(op::kAnswerOk);
    });
    EXPECT_EQ(meas()->DownloadCal(&ed, &es, &er), 1);
    EXPECT_EQ(asked, CMnemonicDriver::kSpaceChecks);
}

TEST_F(Dalqmod, CalSetsCopyIdealAndRecall) {
    double f[3] = {1e9, 2e9, 3e9};
    meas()->Setup_inst(f, 3, 0);
    EXPECT_EQ(meas()->SetCalSetKind(50), 0);
    EXPECT_EQ(meas()->SetCalSetKind(100), 0);
    EXPECT_EQ(meas()->SetCalSetKind(121), 1);
    EXPECT_EQ(meas()->SetCalSetKind(243), 1);
    // The ideal two-port calibration into cal set 3: the corrected trace is the raw one.
    EXPECT_EQ(meas()->CreateTwoPortCalSet("3"), 0);
    EXPECT_TRUE(m.sim.with([](sim::MnemonicPersonality& p, auto&) { return p.calSetStored(3); }));
    EXPECT_EQ(meas()->TwoPortOn(), 0);
    EXPECT_EQ(meas()->OnePortOn(), 0);
    EXPECT_EQ(meas()->FwdTwoPortOn(), 0);
    CData args[12];
    CData* p[12];
    for (int i = 0; i < 12; ++i) {
        args[i] = sized(3);
        p[i] = &args[i];
    }
    meas()->UploadTwoPortCal(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                             p[11]);
    // ER1, ET21, ET12, ER2 are 1; the other eight 0.
    for (int i = 0; i < 12; ++i) {
        const bool tracking = i == 1 || i == 4 || i == 7 || i == 10;
        EXPECT_EQ(args[i][2].GetReal(), tracking ? 1.0 : 0.0) << i;
    }
    // A copy goes into cal set 8.
    EXPECT_EQ(meas()->SaveCalSet("a copy"), 0);
    EXPECT_EQ(m.driver->CalSetName(), "8");
    EXPECT_TRUE(m.sim.with([](sim::MnemonicPersonality& p, auto&) { return p.calSetStored(8); }));
    // Off, then recalled by number.
    meas()->CorrectionOff();
    EXPECT_EQ(meas()->TwoPortOn(), 1);
    velloran::com::BStr name("3");
    EXPECT_EQ(meas()->RecallCalSet(name.put()), 0);
    EXPECT_EQ(meas()->TwoPortOn(), 0);
}

TEST_F(Dalqmod, SoftkeysAnswerThePrompt) {
    velloran::com::BStr prompt("Connect the load");
    meas()->LabelOkCancel(prompt.put());
    struct Case {
        int key; // -1: none pressed
        int result, answer;
        const char* title;
    } cases[] = {{70, 0, 1, "Connect the load"}, {94, 0, -1, ""}, {78, 1, 0, "x"}, {-1, 1, 0, "x"}};
    for (const Case& c : cases) {
        m.sim.with([&](sim::MnemonicPersonality& p, auto&) {
            if (c.key >= 0)
                p.pressSoftkey(c.key);
        });
        meas()->LabelInst(velloran::com::BStr("x").put());
        int answer = 77;
        EXPECT_EQ(meas()->CheckOkCancel(&answer), c.result) << c.key;
        EXPECT_EQ(answer, c.answer) << c.key;
        EXPECT_EQ(m.sim.with([](sim::MnemonicPersonality& p, auto&) { return p.title(); }), c.title)
            << c.key;
    }
}

TEST_F(Dalqmod, ArraysOfAnotherSizeAreNeitherFilledNorSent) {
    double f[3] = {1e9, 2e9, 3e9};
    meas()->Setup_inst(f, 3, 0);
    meas()->SetS11();
    CData small = sized(2), large = sized(5);
    EXPECT_EQ(meas()->RetMeas(&small), 1);
    EXPECT_EQ(meas()->MeasStd(&large), 1);
    EXPECT_EQ(meas()->MeasRaw(&small), 1);
    EXPECT_TRUE(untouched(small));
    EXPECT_TRUE(untouched(large));

    m.sim.clearLog();
    EXPECT_EQ(meas()->DownloadData(&small), 1);
    EXPECT_EQ(count(m.sim.log(), "INPURAW"), 0);

    CData ok = sized(3);
    m.sim.clearLog();
    EXPECT_EQ(meas()->DownloadCal(&ok, &small, &ok), 1);
    EXPECT_TRUE(m.sim.log().empty());

    meas()->CreateTwoPortCalSet("1");
    CData args[12];
    CData* p[12];
    for (int i = 0; i < 12; ++i) {
        args[i] = sized(i == 6 ? 2 : 3);
        p[i] = &args[i];
    }
    m.sim.clearLog();
    meas()->UploadTwoPortCal(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                             p[11]);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(untouched(args[i])) << i;
    EXPECT_EQ(count(m.sim.log(), "OUTPCALC"), 0);
    meas()->DownloadTwoPortCal(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                               p[11]);
    EXPECT_EQ(count(m.sim.log(), "INPUCALC"), 0);

    // Nothing selected yet on a new connection: the raw read has no block to wait for.
    velloran::testing::MeasOnPeer<CDalqmod> fresh(
        DalqmodInfo(), velloran::testing::mnemonicConfig(kIdentification));
    ASSERT_EQ(fresh.meas->OpenCardInst(), 0);
    CData three = sized(3);
    EXPECT_EQ(fresh.meas->MeasRaw(&three), 1);
    EXPECT_EQ(fresh.meas->DownloadData(&three), 1);
}

TEST_F(Dalqmod, LearnStringsRoundTripAndTheirLengthIsClamped) {
    double f[3] = {1.5e9, 2e9, 2.5e9};
    meas()->Setup_inst(f, 3, 0);
    std::vector<char> learn(30000, 'x');
    short bytes = 0;
    EXPECT_EQ(meas()->GetLearnStr(learn.data(), &bytes), 0);
    EXPECT_EQ(bytes, 2000);
    EXPECT_EQ(std::string(learn.data(), 7), "VLEARN1");
    double other[3] = {4e9, 4.5e9, 5e9};
    meas()->Setup_inst(other, 3, 0);
    EXPECT_EQ(meas()->SetLearnString(learn.data()), 0);
    double start = 0;
    meas()->ReadStartFrequency(&start);
    EXPECT_EQ(start, 1.5e9);

    for (const auto& [asked, sent] :
         {std::pair<short, const char*>{32000, "<30000 bytes>"}, {-5, "<0 bytes>"}}) {
        short n = asked;
        m.sim.clearLog();
        meas()->SetLearnStr(learn.data(), &n);
        const Log log = m.sim.log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1], sent) << asked;
    }
}

class DalqmodStuck : public Dalqmod {
protected:
    DalqmodStuck()
        : Dalqmod(kIdentification, [] {
              sim::MnemonicPersonality::Options o;
              o.sweepDoneNever = true;
              return o;
          }()) {}
};

TEST_F(DalqmodStuck, SweepWaitAndErrorDrainAreBounded) {
    EXPECT_EQ(meas()->TriggerSweep(), 1);
    const Log log = m.sim.log();
    EXPECT_EQ(count(log, "STB"), 1 + CMnemonicDriver::kSweepPolls);
    EXPECT_EQ(log.back(), "CLEAR");

    // An analyzer whose error queue never empties.
    sim::Fault endless;
    endless.kind = sim::Fault::Kind::ReplaceReply;
    endless.match = "OUTPERRO;";
    endless.times = -1;
    endless.reply = "21,\"CAUTION: ENDLESS\"";
    m.sim.peer.server.inject(endless);
    m.sim.clearLog();
    EXPECT_EQ(m.driver->DataToMemory(), 1);
    EXPECT_EQ(count(m.sim.log(), "OUTPERRO;"), CMnemonicDriver::kErrorReads);
    EXPECT_EQ(meas()->DataToMemory(), 0); // the interface answers 0 whatever happened
}

TEST_F(Dalqmod, TimeDomainPeakOfADelayedReflection) {
    // A reflection 2 ns away: ED1 = 0.5 e^{-j w 2 ns} with the through-slab otherwise
    // transparent. The transform's peak lies at the delay.
    m.sim.with([](auto&, sim::Analyzer& a) { a.config().raw.ed1 = {0.5, 2e-9}; });
    auto f = linear(1e8, 4e9, 401);
    meas()->Setup_inst(f.data(), 401, 0);
    meas()->SetS11();
    meas()->SetTimeDomainRange(0, 5e-9);
    double peak = 0;
    EXPECT_EQ(meas()->FindTimeDomainPeak(&peak), 0);
    EXPECT_NEAR(peak, 2e-9, 5e-9 / 400);
}

TEST_F(Dalqmod, SilentGarbledOrLostAnalyzerFailsTheReadsAndKeepsTheArrays) {
    ASSERT_EQ(m.driver->Session().GetSession()->setTimeout(std::chrono::milliseconds(20)),
              visa::Status::Success);
    double f[3] = {1e9, 2e9, 3e9};
    meas()->Setup_inst(f, 3, 0);
    meas()->SetS11();
    CData d = sized(3);
    const auto inject = [&](sim::Fault::Kind kind, const char* match, std::string reply = {}) {
        sim::Fault fault;
        fault.kind = kind;
        fault.match = match;
        fault.reply = std::move(reply);
        m.sim.peer.server.inject(fault);
    };
    inject(sim::Fault::Kind::NoReply, "OUTPDATA");
    EXPECT_EQ(meas()->RetMeas(&d), 1);
    inject(sim::Fault::Kind::ReplaceReply, "OUTPDATA", "garbage");
    EXPECT_EQ(meas()->RetMeas(&d), 1);
    EXPECT_TRUE(untouched(d));
    // A start frequency that does not come leaves the caller's value.
    double start = -1;
    inject(sim::Fault::Kind::NoReply, "OUTPACTI");
    EXPECT_EQ(meas()->ReadStartFrequency(&start), 0);
    EXPECT_EQ(start, -1);
    // A key code that does not come is no answer.
    m.sim.with([](sim::MnemonicPersonality& p, auto&) { p.pressSoftkey(70); });
    inject(sim::Fault::Kind::NoReply, "OUTPKEY");
    int answer = 5;
    EXPECT_EQ(meas()->CheckOkCancel(&answer), 1);
    EXPECT_EQ(answer, 0);

    inject(sim::Fault::Kind::DropConnection, "FORM3;OUTPDATA;");
    EXPECT_EQ(meas()->RetMeas(&d), 1);
    EXPECT_TRUE(untouched(d));
    // The commands after it connect again and are carried out.
    EXPECT_EQ(meas()->TriggerSweep(), 0);
    EXPECT_EQ(meas()->Hold(), 0);
    EXPECT_EQ(m.driver->DisplayData(), 0);
}

TEST_F(Dalqmod, SweepModeNamesFromTheAnalyzersReplies) {
    struct Case {
        const char* swem;
        const char* nums; // reply to the segment count, when asked
        const char* mode;
    } cases[] = {{"RAMP", nullptr, "LinMode"},      {"STEP", nullptr, "LinMode"},
                 {"SINGLE", nullptr, "SingleMode"}, {"FAST CW", nullptr, "CWMode"},
                 {"LIST", "1", "LinMode"},          {"LIST", "10", "LogMode"},
                 {"LIST", "3", "IllegalList"},      {"CW TIME", nullptr, "unchanged"}};
    for (const Case& c : cases) {
        const auto reply = [&](const char* match, const char* text) {
            sim::Fault f;
            f.kind = sim::Fault::Kind::ReplaceReply;
            f.match = match;
            f.reply = text;
            m.sim.peer.server.inject(f);
        };
        reply("SWEM?;", c.swem);
        if (c.nums)
            reply("NUMS?;", c.nums);
        char mode[12] = "unchanged";
        m.sim.clearLog();
        EXPECT_EQ(meas()->SweepMode(mode), 0) << c.swem;
        EXPECT_STREQ(mode, c.mode) << c.swem;
        EXPECT_EQ(m.sim.log(), c.nums ? (Log{"SWEM?;", "NUMS?;"}) : Log{"SWEM?;"}) << c.swem;
    }
}
