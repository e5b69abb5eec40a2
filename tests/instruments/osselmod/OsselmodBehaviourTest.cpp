/*
 * Runs the Osselmod driver through its measurement interface against a simulated analyzer and
 * checks the return codes, the messages that reached the analyzer and the time that passed on the
 * simulator's clock. Most tests follow one path: connect opens the instrument with an
 * identification string, an operation runs, and the log shows which commands that model got. State
 * carries over inside a test, since the sweep layout, a calibration or a status bit left by one
 * call decides what the next one sends. For that reason the log is cleared just before the step
 * under test. Injected faults cover silence and a dropped connection.
 */
#include "instruments/osselmod/Osselmod.h"
#include "instruments/osselmod/OsselmodModule.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace velloran;
using velloran::testing::Log;
using velloran::testing::operator+;
using velloran::testing::sized;
using velloran::testing::untouched;

namespace {

using Peer = velloran::testing::MeasOnPeer<COsselmod>;

// Opening already sends the identification and test set queries, so the log is emptied here and a
// test sees only what its own calls send. A refused model fails the expectation on the open, so
// tests of refused models build the Peer themselves.
std::unique_ptr<Peer> connect(std::string id, sim::MnemonicPersonality::Options o = {}) {
    auto m = std::make_unique<Peer>(OsselmodInfo(),
                                    velloran::testing::mnemonicConfig(std::move(id)), std::move(o));
    EXPECT_EQ(m->meas->OpenCardInst(), 0);
    m->sim.clearLog();
    return m;
}

// Counts log entries that contain the text, not occurrences: "EDITLIST;SADD;SEDI1;" counts once
// for "SADD", and an entry holding the text twice would still count once.
int count(const Log& log, const std::string& text) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& s) {
        return s.find(text) != std::string::npos;
    }));
}

const char* kId = "VELLORAN,QV4 Q338,SIM0003,1.0";

} // namespace

// A refused model must fail the open with 1 before TESS?; is sent; an accepted one is asked
// exactly once. The last case has no comma at all in its identification.
TEST(Osselmod, ModelsAcceptedAndTheTestSetAsked) {
    struct Case {
        const char* id;
        int result;
        bool testSet;
    } cases[] = {{"VELLORAN,Q338,SIM,1", 0, true},
                 {"VELLORAN,QW4,SIM,1", 0, true},
                 {"VELLORAN,QV4,SIM,1", 0, true},
                 {"VELLORAN,Q350,SIM,1", 1, false},
                 {"VELLORAN DalqmodA", 1, false}};
    for (const Case& c : cases) {
        Peer m(OsselmodInfo(), velloran::testing::mnemonicConfig(c.id));
        EXPECT_EQ(m.meas->OpenCardInst(), c.result) << c.id;
        EXPECT_EQ(count(m.sim.log(), "TESS?;"), c.testSet ? 1 : 0) << c.id;
    }
}

// The preset by model, and the sweep of the reading after it: the Dalqmod model's preset turns
// on a running average of 256, which each reading then restarts and completes.
TEST(Osselmod, PresetByModel) {
    struct Case {
        const char* id;
        Log log;
        const char* sweep;
    } cases[] = {
        {"VELLORAN,QV4 Q327A,SIM,1",
         {"OPC?;PRES;", "SAMCOFF;", "SWET0;", "IFBW3000;", "S11;POLA;"},
         "OPC?;SING;"},
        {"VELLORAN,QW4 Q327B,SIM,1",
         {"OPC?;PRES;", "FREQRANG6GHZ;", "SWET0;", "IFBW3000;", "S11;POLA;"},
         "OPC?;SING;"},
        {"VELLORAN,QW4 Q350,SIM,1",
         {"OPC?;PRES;", "DEVTEE;", "IFBW3000;", "S11;POLA;"},
         "OPC?;SING;"},
        {"VELLORAN,Q338 Dalqmod,SIM,1",
         {"OPC?;PRES;", "AVERON256;", "S11;LINP;"},
         "AVERREST;OPC?;NUMG256;"},
    };
    for (const Case& c : cases) {
        auto m = connect(c.id);
        // An average left on before the preset ends with it.
        EXPECT_EQ(m->meas->SetAverageCount(16), 0);
        // The averaging command is dropped from the log, because the comparison below is with the
        // whole preset sequence.
        m->sim.clearLog();
        const auto before = m->sim.peer.clock.now();
        EXPECT_EQ(m->meas->Preset(), 0);
        EXPECT_EQ(m->sim.log(), c.log) << c.id;
        EXPECT_GE(m->sim.peer.clock.now() - before, std::chrono::milliseconds(3000));
        m->sim.clearLog();
        EXPECT_EQ(m->meas->TriggerSweep(), 0);
        // This line shows that the average of 16 is forgotten: three models sweep once with
        // OPC?;SING;, and the Dalqmod model counts 256 sweeps, the number its own preset turned
        // on.
        EXPECT_EQ(m->sim.log(), Log{c.sweep}) << c.id;
    }
}

// Some models have their list emptied by 30 single SDEL deletions, the others by one CLEL. The
// model number alone does not decide: Q327A by itself gets the deletions, while the same number
// after QV4 gets CLEL, and R604 gets the deletions even with QV4.
TEST(Osselmod, ListClearingByModel) {
    const std::pair<const char*, int> cases[] = {
        {"Q327A", 30}, {"VELLORAN,QV4 R604,SIM,1", 30}, {"VELLORAN,QV4 Q327A,SIM,1", 0}};
    double f[3] = {1e9, 2e9, 3e9};
    for (const auto& [id, deletes] : cases) {
        sim::AnalyzerConfig config = velloran::testing::mnemonicConfig(id);
        Peer m(OsselmodInfo(), config);
        m.meas->Init(); // "Q327A" names no model this module accepts by itself
        m.sim.clearLog();
        m.meas->Setup_inst(f, 3, 0);
        const Log log = m.sim.log();
        EXPECT_EQ(count(log, "SDEL;WAIT;"), deletes) << id;
        EXPECT_EQ(count(log, "CLEL;WAIT;"), deletes ? 0 : 1) << id;
    }
}

// Mode 2 puts five points into one segment and turns the dual channels on, with S21 on channel 2
// and channel 1 selected last. The later calls on the same connection depend on this layout.
TEST(Osselmod, DualChannelLayout) {
    auto m = connect(kId);
    double f[5] = {1e9, 1.5e9, 2e9, 2.5e9, 3e9};
    m->meas->Setup_inst(f, 5, 2);
    Log log = m->sim.log();
    EXPECT_EQ(count(log, "SADD"), 1);
    EXPECT_EQ(count(log, "DUACON;"), 1);
    EXPECT_EQ(count(log, "CHAN2;S21;POLA;CHAN1;"), 1);
    // The log only proves that the command was sent; this asks the simulator whether it took
    // effect.
    EXPECT_TRUE(m->sim.with([](sim::MnemonicPersonality& p, auto&) { return p.dualChannel(); }));
    CData d = sized(5);
    m->sim.clearLog();
    EXPECT_EQ(m->meas->MeasStd(&d), 0);
    log = m->sim.log();
    ASSERT_FALSE(log.empty());
    // The measurement must select channel 1 first, or it would act on whichever channel was active
    // before.
    EXPECT_EQ(log.front(), "CHAN1;");
    m->sim.clearLog();
    // In the dual layout both calls report success without sending a command, so a caller cannot
    // tell from the result that nothing reached the analyzer.
    EXPECT_EQ(m->meas->DataToMemory(), 0);
    EXPECT_EQ(m->meas->DataDivMemory(), 0);
    EXPECT_TRUE(m->sim.log().empty());

    // Mode 3: the ten segments and the dual channels.
    std::vector<double> g(21);
    // 21 points from 1 GHz to 3 GHz in steps of 100 MHz. Ten segments share them as nine of 2
    // points and one of 3: 9 * 2 + 3 = 21.
    for (int i = 0; i < 21; ++i)
        g[static_cast<std::size_t>(i)] = 1e9 + 1e8 * i;
    m->sim.clearLog();
    m->meas->Setup_inst(g.data(), 21, 3);
    log = m->sim.log();
    EXPECT_EQ(count(log, "SADD"), 10);
    EXPECT_EQ(count(log, "POIN2;WAIT;"), 9);
    EXPECT_EQ(count(log, "POIN3;WAIT;"), 1);
    EXPECT_EQ(count(log, "DUACON;"), 1);
    // The buffer starts with a text that is no valid answer, so a call that returned 0 without
    // writing would be caught.
    char mode[12] = "unchanged";
    EXPECT_EQ(m->meas->SweepMode(mode), 0);
    EXPECT_STREQ(mode, "LogMode");
    // A logarithmic sweep of ten points or fewer is one segment.
    m->sim.clearLog();
    m->meas->Setup_inst(g.data(), 10, 1);
    EXPECT_EQ(count(m->sim.log(), "SADD"), 1);
    EXPECT_EQ(m->meas->SweepMode(mode), 0);
    EXPECT_STREQ(mode, "LinMode");
}

// CheckExternal has three answers: 1 while the trigger is still awaited, 0 once it came, 2 when
// the wait was abandoned at the analyzer. The test produces them in that order and starts a second
// wait for the last one.
TEST(Osselmod, ExternalTrigger) {
    auto m = connect(kId);
    EXPECT_EQ(m->meas->ExternalTrigger(), 0);
    EXPECT_EQ(m->sim.with([](sim::MnemonicPersonality& p, auto&) { return p.title(); }),
              "Waiting for an external trigger...");
    EXPECT_EQ(m->meas->CheckExternal(), 1); // neither bit 2 nor bit 5
    m->sim.clearLog();
    // The trigger is fired inside the simulator, as an outside signal would be, so it adds no
    // command of the driver's to the log compared below.
    m->sim.with([](sim::MnemonicPersonality& p, sim::Analyzer& a) { p.externalTrigger(a); });
    EXPECT_EQ(m->meas->CheckExternal(), 0);
    EXPECT_EQ(m->sim.log(), (Log{"STB", "CLEAR", "TITL\"\";", "ENTO;"}));

    m->meas->ExternalTrigger();
    m->sim.with([](sim::MnemonicPersonality& p, auto&) { p.abandonTrigger(); });
    m->sim.clearLog();
    // After an abandoned wait the driver also has to turn the external trigger off and set the
    // analyzer sweeping again before it clears the title; after a normal trigger it only clears
    // the title.
    EXPECT_EQ(m->meas->CheckExternal(), 2);
    EXPECT_EQ(m->sim.log(),
              (Log{"STB", "CLEAR", "OPC?;EXTTOFF;", "CLES;CONT;", "CLEAR", "TITL\"\";", "ENTO;"}));
    EXPECT_EQ(m->sim.with([](sim::MnemonicPersonality& p, auto&) { return p.title(); }), "");
}

// Reverse measurements need the test set reply "1" and no "ET" behind the first comma of the
// identification. "ET" in front of the comma does not count, and a string without a comma still
// gives 1.
TEST(Osselmod, ReverseMeasurementsByIdentificationAndTestSet) {
    struct Case {
        const char* id;
        const char* testSet;
        int rt;
    } cases[] = {{"VELLORAN,QV4,SIM,1", "1", 1},
                 {"VELLORAN,QV4 ET,SIM,1", "1", 0},
                 {"QV4 without a comma", "1", 1},
                 {"ET QV4 before the comma,SIM", "1", 1},
                 {"VELLORAN,QV4,SIM,1", "0", 0}};
    for (const Case& c : cases) {
        sim::MnemonicPersonality::Options o;
        o.testSet = c.testSet;
        auto m = connect(c.id, o);
        EXPECT_EQ(m->meas->IsRT(), c.rt) << c.id << " " << c.testSet;
    }
}

TEST(Osselmod, CalibrationTypeQueriesByModel) {
    struct Case {
        const char* id;
        Log queries; // of TwoPortOn with no calibration on
    } cases[] = {
        {"VELLORAN,QV4,SIM,1", {"CALIFUL2?;", "CALITRL2?;"}},
        {"VELLORAN,QV4 ET,SIM,1", {"CALIFUL2?;", "CALIERC?;", "CALITRL2?;"}},
        {"VELLORAN,QV4 ES,SIM,1", {"CALIFUL2?;", "CALIERC?;", "CALITRL2?;"}},
        {"VELLORAN,QV4 Q316,SIM,1", {"CALIFUL2?;"}},
        {"VELLORAN,QV4 Q327C,SIM,1", {"CALIFUL2?;"}},
    };
    for (const Case& c : cases) {
        auto m = connect(c.id);
        EXPECT_EQ(m->meas->TwoPortOn(), 1) << c.id;
        Log queries;
        // Only queries are kept. The error checks between them, such as ENTO;OUTPERRO;, have no
        // question mark and drop out, which leaves the order of the calibration questions to
        // compare.
        for (const std::string& s : m->sim.log())
            if (s.find('?') != std::string::npos)
                queries.push_back(s);
        EXPECT_EQ(queries, c.queries) << c.id;
    }

    // One-port on S11 and a response on S21 make a forward two-port correction.
    auto m = connect(kId);
    double f[3] = {1e9, 2e9, 3e9};
    m->meas->Setup_inst(f, 3, 0);
    CData ed = sized(3, {0, 0}), es = sized(3, {0, 0}), er = sized(3, {1, 0});
    m->meas->SetS11();
    EXPECT_EQ(m->meas->DownloadCal(&ed, &es, &er), 0);
    EXPECT_EQ(m->meas->OnePortOn(), 0);
    EXPECT_EQ(m->meas->FwdTwoPortOn(), 1); // no transmission response yet
    // With the one-port correction already on, this call supplies the missing transmission part,
    // and both two-port questions turn from 1 to 0.
    m->meas->CreateTwoPortCalSet("unused");
    EXPECT_EQ(m->meas->TwoPortOn(), 0);
    EXPECT_EQ(m->meas->FwdTwoPortOn(), 0);

    // A query without a reply gives 3.
    sim::Fault silent;
    silent.kind = sim::Fault::Kind::NoReply;
    silent.match = "CALIFUL2?;";
    m->sim.peer.server.inject(silent);
    EXPECT_EQ(m->meas->TwoPortOn(), 3);
}

TEST(Osselmod, Q0AnalyzersSkipTheDrainWhenTheStatusIsClear) {
    auto m = connect("VELLORAN,Q338 Q0,SIM,1");
    m->meas->SetS11();
    CData ed = sized(3, {0, 0});
    double f[3] = {1e9, 2e9, 3e9};
    m->meas->Setup_inst(f, 3, 0);
    // The last sweep left its bit in the status byte: the queue is drained.
    m->sim.clearLog();
    // One array may serve as all three coefficients, since the test looks only at the messages and
    // not at the corrected data.
    EXPECT_EQ(m->meas->DownloadCal(&ed, &ed, &ed), 0);
    Log log = m->sim.log();
    EXPECT_EQ(count(log, "STB"), 1);
    EXPECT_EQ(count(log, "OUTPERRO"), 1);
    // A clear status byte ends the check at once.
    m->sim.with([](sim::MnemonicPersonality& p, sim::Analyzer& a) { p.handle("CLES;", a); });
    m->sim.clearLog();
    EXPECT_EQ(m->meas->DownloadCal(&ed, &ed, &ed), 0);
    log = m->sim.log();
    // The status poll has to be the very last message: with a clear byte nothing is read from the
    // error queue after it.
    EXPECT_EQ(log.back(), "STB");
    EXPECT_EQ(count(log, "OUTPERRO"), 0);
}

TEST(Osselmod, DataDownloadSendsTheCallersPoints) {
    auto m = connect(kId);
    double f[3] = {1e9, 2e9, 3e9};
    m->meas->Setup_inst(f, 3, 0);
    m->meas->SetS21();
    m->meas->Hold();
    // 0.25 and -0.5 are exact in binary, so the value found in the simulator can be compared for
    // equality.
    CData d = sized(3, {0.25, -0.5});
    m->sim.clearLog();
    EXPECT_EQ(m->meas->DownloadData(&d), 0);
    EXPECT_EQ(m->sim.log().back(), "#A[3]");
    EXPECT_EQ(m->sim.with([](auto&, sim::Analyzer& a) { return a.state().data[1]; }),
              std::complex<double>(0.25, -0.5));

    // Arrays of another size than the analyzer's trace are neither filled nor sent.
    CData small = sized(2);
    EXPECT_EQ(m->meas->RetMeas(&small), 1);
    EXPECT_EQ(m->meas->MeasRaw(&small), 1);
    EXPECT_TRUE(untouched(small));
    CData args[12];
    CData* p[12];
    for (int i = 0; i < 12; ++i) {
        // Only the twelfth array is too short. The download must therefore check the sizes of all
        // twelve before it sends the first INPUCALC, or the analyzer would be left with a partly
        // entered calibration.
        args[i] = sized(i == 11 ? 2 : 3);
        p[i] = &args[i];
    }
    m->sim.clearLog();
    EXPECT_EQ(m->meas->DownloadTwoPortCal(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
                                          p[9], p[10], p[11]),
              1);
    EXPECT_EQ(count(m->sim.log(), "INPUCALC"), 0);
    CData three = sized(3);
    EXPECT_EQ(m->meas->DownloadCal(&three, &three, &small), 1);
}

TEST(Osselmod, CompletionWaitEndsWhenTheAnalyzerFallsSilent) {
    auto m = connect(kId);
    // The read timeout is cut to 20 ms so that it fits inside one poll of 100 ms; a longer one
    // would stretch the total, which is compared exactly below.
    ASSERT_EQ(m->driver->Session().GetSession()->setTimeout(std::chrono::milliseconds(20)),
              visa::Status::Success);
    sim::Fault silent;
    silent.kind = sim::Fault::Kind::NoReply;
    silent.match = "OPC?;PRES;";
    m->sim.peer.server.inject(silent);
    // With five silent polls the expected time is 1 + 5 + 500 = 506 ms; the small terms are the
    // pacing around the command itself.
    const auto before = m->sim.peer.clock.now();
    EXPECT_EQ(m->meas->Preset(), 1);
    // Five polls of 100 ms, then the preset ends without its model commands.
    EXPECT_EQ(m->sim.peer.clock.now() - before,
              std::chrono::milliseconds(1 + 5 + 100 * CMnemonicDriverSession::kSilentPolls));
    EXPECT_EQ(m->sim.log(), Log{"OPC?;PRES;"});

    // A lost connection ends the wait as soon as the reads fail.
    sim::Fault drop;
    drop.kind = sim::Fault::Kind::DropConnection;
    drop.match = "OPC?;SING;";
    m->sim.peer.server.inject(drop);
    EXPECT_EQ(m->meas->TriggerSweep(), 1);
    // The next command connects again and is carried out.
    EXPECT_EQ(m->meas->Hold(), 0);
}

TEST(Osselmod, CoefficientDownloadsArePaced) {
    auto m = connect(kId);
    double f[3] = {1e9, 2e9, 3e9};
    m->meas->Setup_inst(f, 3, 0);
    CData d = sized(3, {0, 0});
    m->sim.clearLog();
    // Every pause is told to the wait observer, so that the windows repaint through the
    // download's 4 s of pauses.
    std::vector<clock::Duration> told{m->sim.peer.clock.now()};
    // The observer notes the time of each call and returns false, with which the download runs to
    // its end and still returns 0.
    m->driver->Session().SetWaitObserver([&](std::chrono::milliseconds) {
        told.push_back(m->sim.peer.clock.now());
        return false;
    });
    ASSERT_EQ(m->meas->DownloadCal(&d, &d, &d), 0);
    // Closes the last interval, so that a long stretch after the final observer call counts as
    // well.
    told.push_back(m->sim.peer.clock.now());
    clock::Duration longest{};
    for (std::size_t i = 1; i < told.size(); ++i)
        longest = std::max(longest, told[i] - told[i - 1]);
    // Three coefficients with pauses of 500, 300 and 500 ms each make at least 3900 ms.
    EXPECT_GE(told.back() - told.front(), std::chrono::milliseconds(3 * (500 + 300 + 500)));
    // At most the last 100 ms of one pause, two commands' pacing and the first 100 ms of the
    // next.
    EXPECT_LE(longest, std::chrono::milliseconds(225));
    // The server's log is read only after it has worked off its messages; earlier, the last
    // entries could be missing.
    m->sim.peer.server.waitUntilIdle();
    std::vector<sim::LogEntry> messages;
    for (const auto& e : m->sim.peer.server.log().entries())
        if (e.kind == sim::LogEntry::Kind::Message)
            messages.push_back(e);
    // Finds the time of the nth message with this exact text, counted from 0. The counter goes
    // down only on a match, because && skips the right side otherwise. A message that is not there
    // fails the test and yields time zero.
    const auto at = [&](const std::string& text, int nth) {
        for (const auto& e : messages)
            if (velloran::testing::MnemonicPeer::render(e.text) == text && nth-- == 0)
                return e.time;
        ADD_FAILURE() << text;
        return clock::Duration{};
    };
    using std::chrono::milliseconds;
    // 5 ms after the command, 300 ms before the block; 500 ms after the block, 500 ms before
    // the next coefficient, 1 ms before its first command.
    EXPECT_EQ(at("#A[3]", 0) - at("INPUCALC01", 0), milliseconds(5 + 300));
    // Index 1 is the second coefficient's first command, so this spans the gap between two
    // coefficients: 500 + 500 + 1 = 1001 ms.
    EXPECT_EQ(at("WAIT;FORM3;", 1) - at("#A[3]", 0), milliseconds(500 + 500 + 1));
}
