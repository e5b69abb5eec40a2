// The probe sequences against the recording analyzer: the exact calls of each, what the
// operator sees, and each refusal of the analyzer, which stops the sequence, tells the
// operator and keeps the calibration the channel had.

#include "instruments/fake/FakeMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWindows.h"
#include "methods/probe/channel/VexaSwitchState.h"
#include "tests/methods/probe/support/ProbeOperator.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using probetest::Names;
using probetest::ProbeOperator;
using probetest::TestProbeHost;
using velloran::instruments::FakeMeas;

const auto concat = probetest::Concat;
const Names& kAnswered = probetest::kAnsweredPrompt;

// Each test gets a fresh fixture: `who` scripts the operator's answers, `host` counts what the
// channel reports, `meas` records the analyzer calls and `probe` is the channel under test. A test
// queues its answers and analyzer results first, runs one sequence, then compares the recorded
// calls. A prompt takes its answer from the script, so the presses must be queued before the
// sequence starts.
class ProbeSequence : public ::testing::Test {
protected:
    void SetUp() override {
        // The identification is more than a label: the channel uses it as a message caption and
        // compares it with the owner of a stored calibration, so tests further down repeat this
        // exact text.
        meas->setIdentification("Trekla,T4428W,SIM,1.0");
        // The 2 is the channel number that comes back in captions such as "Calibration - Channel
        // 2". The channel has three points, hence the many size checks against 3.
        probetest::ThreePointChannel(probe, host, 2, meas.get());
        // Attaching the channel may leave calls of its own. They are dropped here so that the
        // exact lists in the tests begin with the sequence itself.
        meas->clearCalls();
    }
    // A calibrated channel whose terms name themselves.
    void Calibrated() {
        // The terms are written straight into the channel, so no analyzer call is recorded. The
        // real parts are 0.5, 1.5 and 2.5, and the imaginary part is 1 for m_ed and 2 for the
        // other two. A later check of point 2 therefore looks for 2.5, which a recomputed term of
        // zero cannot match.
        for (CData* d : {&probe.m_ed, &probe.m_es, &probe.m_er}) {
            d->RemoveAll();
            for (int i = 0; i < 3; ++i)
                d->Add(CComplex(0.5 + i, d == &probe.m_ed ? 1.0 : 2.0));
        }
        probe.m_bCalibrated = true;
        // A one-byte learned state serves as a marker: while 'L' is still in place, no new state
        // has been read from the analyzer.
        probe.m_learn[0] = 'L';
        probe.m_nLearnLength = 1;
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : who.op.Messages())
            out.push_back(m.text);
        return out;
    }

    // Members are destroyed in reverse order, so `probe`, declared last, goes first while the
    // analyzer, the host and the operator still exist. Keep it last when adding members.
    ProbeOperator who;
    TestProbeHost host;
    velloran::com::ComPtr<FakeMeas> meas = FakeMeas::create();
    CProbe probe;
};

TEST_F(ProbeSequence, AirShortWaterCalibrationInItsExactOrder) {
    meas->setText("GetLearnStr", "STATE");
    // Four presses: one for each of the three standards and one for the download question.
    for (int i = 0; i < 4; ++i)
        who.Measure();
    ASSERT_TRUE(probe.Calibrate());
    EXPECT_EQ(meas->callNames(),
              concat({probetest::kAirShortWaterUntilDownload,
                      {"DownloadCal", "KillModelessBox", "GetLearnStr", "Continous"}}));
    // The two spaces before 25.00 are part of the text: the temperature is right-aligned in a
    // field six wide, so 25.00 gets one leading space and 5.50 gets two, besides the ordinary
    // space after "into".
    EXPECT_EQ(who.prompts,
              (Names{"Leave the high temperature probe open in air.",
                     "Connect the shorting block to the probe.",
                     "Insert the probe into  25.00 C water.", "Ready to Download Calibration?"}));
    EXPECT_TRUE(probe.m_bCalibrated);
    // Reading the buffer as a C string also requires a zero byte after the five characters of the
    // state.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(probe.m_learn.data())), "STATE");
    EXPECT_EQ(probe.m_nLearnLength, 5);
    EXPECT_EQ(probe.m_ed.GetSize(), 3);
    // A whole calibration stores once, whereas the same work done as three automation steps stores
    // after each step.
    EXPECT_EQ(host.stored, 1);
    EXPECT_FALSE(probe.PromptDialogOpen());
    // No module: the module references stay empty.
    EXPECT_EQ(probe.m_moduleOpen.GetSize(), 0);
    EXPECT_TRUE(who.unscripted.empty());
}

TEST_F(ProbeSequence, LoadAirShortSendsNoMemoryMathAndADeclinedDownloadKeepsTheTerms) {
    probe.m_nCalType = 0;
    // The old terms start at 0.5, so the 0.0 found in m_ed[0] below proves that they were replaced
    // even though the download was declined. The learned state is read after a download, so its
    // 'L' survives.
    Calibrated();
    for (int i = 0; i < 3; ++i)
        who.Measure();
    who.Press(false); // "No" at the download question
    EXPECT_FALSE(probe.Calibrate());
    EXPECT_EQ(meas->count("DataToMemory"), 0);
    EXPECT_EQ(meas->count("DataDivMemory"), 0);
    EXPECT_EQ(meas->count("DownloadCal"), 0);
    // Declining differs from a refusal by the analyzer: there the old calibration comes back and
    // stays valid, here the new terms stay but the channel counts as uncalibrated.
    EXPECT_FALSE(probe.m_bCalibrated);
    EXPECT_EQ(probe.m_ed.GetSize(), 3);
    EXPECT_EQ(probe.m_ed[0].re, 0.0); // the new (all-zero) terms, computed and kept
    EXPECT_EQ(probe.m_learn[0], 'L');
    EXPECT_EQ(who.prompts.front(), "Remove the probe and connect a load to the end of the cable.");
    EXPECT_EQ(meas->callNames().back(), "KillModelessBox");
}

TEST_F(ProbeSequence, AnAnalyzerRefusalStopsAndKeepsThePreviousCalibration) {
    struct Case {
        const char* op;
        int at; // the refused call's number
        int prompts;
    };
    // The prompt count follows from where the refused call sits. The second MeasStd comes after
    // two answered prompts, the first DataDivMemory belongs to the first standard and so needs
    // one, and DownloadCal and GetLearnStr come after the download question, which makes four.
    for (const Case c : {Case{"MeasStd", 2, 2}, Case{"DataDivMemory", 1, 1},
                         Case{"DownloadCal", 1, 4}, Case{"GetLearnStr", 1, 4}}) {
        SCOPED_TRACE(c.op);
        // The limits are static and outlive both the channel and the fake, so they go back to
        // their defaults before each case. Otherwise what one case left there could change the
        // calls of the next.
        CProbe::Limits() = ProbeAnalyzerLimits{};
        meas = FakeMeas::create();
        probe.SetInstrument(meas.get());
        Calibrated();
        const CData before = probe.m_ed;
        // One result per call, zero up to the refused one: `at` 2 gives {0, 1}, so the first call
        // succeeds and the second is refused. Calls after the queue has run out get the fake's
        // standing result again.
        std::vector<int> results(static_cast<std::size_t>(c.at), 0);
        results.back() = 1;
        meas->queueResults(c.op, results);
        for (int i = 0; i < c.prompts; ++i)
            who.Measure();
        meas->clearCalls();
        // The operator's messages pile up over the cases, so the check is for exactly one more
        // than before.
        const auto messages = who.op.Messages().size();
        EXPECT_FALSE(probe.Calibrate());
        EXPECT_TRUE(probe.m_bCalibrated);
        ASSERT_EQ(probe.m_ed.GetSize(), 3);
        EXPECT_EQ(probe.m_ed[2].re, before[2].re);
        EXPECT_EQ(probe.m_learn[0], 'L');
        EXPECT_FALSE(probe.PromptDialogOpen());
        ASSERT_EQ(who.op.Messages().size(), messages + 1);
        EXPECT_EQ(who.op.Messages().back().caption, "Calibration - Channel 2");
        EXPECT_EQ(who.op.Messages().back().text,
                  "The analyzer refused a request or returned fewer points than asked. The "
                  "previous calibration is kept.");
        // The analyzer gets the kept terms back.
        const auto calls = meas->calls();
        ASSERT_FALSE(calls.empty());
        // Even when the refused call was DownloadCal itself, a further download follows as the
        // last call but one. Its first array is m_ed, and point 2 must be the kept 2.5.
        EXPECT_EQ(calls[calls.size() - 2].op, "DownloadCal");
        EXPECT_EQ(calls[calls.size() - 2].arrays[0][2].re, before[2].re);
        // No scripted press may be left over. Together with the count in the case, this proves
        // that the sequence stopped at the expected prompt and not earlier.
        EXPECT_EQ(who.Left(), 0u);
    }
}

TEST_F(ProbeSequence, TheChannelsOwnMessagesAndTitles) {
    struct Case {
        const char* name;
        std::function<bool(CProbe&)> run;
        std::string text, caption;
    };
    // The cases share one channel that is never calibrated and run in this order. Each must fail
    // with a single message before a standard is measured.
    const std::vector<Case> cases = {
        {"no instrument calibration",
         [&](CProbe& p) {
             // Result 3 for CorrectionOff leads to the message about a missing instrument
             // calibration, not to the general refusal text that a result of 1 gives in the test
             // above.
             meas->setResult("CorrectionOff", 3);
             return p.Calibrate();
         },
         "An instrument calibration must be performed before a measurement calibration can be "
         "performed.",
         "Measure Menu"},
        {"standard 3 first",
         [](CProbe& p) {
             // Standard 3 requires the value 3 here, which CalibrateStandard2 leaves after
             // standard 1 has set 1. With 1 alone the step is refused.
             p.m_nStdsDone = 1;
             return p.CalibrateStandard3();
         },
         "Perform calibration standard 1 and 2 first.", "Calibration"},
        {"refresh uncalibrated", [](CProbe& p) { return p.RefreshCalibration(); },
         "A calibration must be performed before it can be refreshed.", "Calibration - Channel 2"},
        {"measure uncalibrated", [](CProbe& p) { return p.Measure(false); },
         "A calibration must be performed before a measurement can be made.",
         "Measure - Channel 2"},
        {"external uncalibrated", [](CProbe& p) { return p.MeasureOnExternalTrigger(); },
         "A calibration must be performed before a measurement can be made.", "Measure Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // setResult stays in force until it is set again, so the 3 from the first case has to be
        // cleared before the others run.
        meas->setResult("CorrectionOff", 0);
        meas->clearCalls();
        const auto before = who.op.Messages().size();
        EXPECT_FALSE(c.run(probe));
        ASSERT_EQ(who.op.Messages().size(), before + 1);
        EXPECT_EQ(who.op.Messages().back().text, c.text);
        EXPECT_EQ(who.op.Messages().back().caption, c.caption);
        EXPECT_EQ(meas->count("MeasStd"), 0);
    }
}

// The texts a sequence put on the analyzer's screen, in order.
Names AnalyzerLabels(const FakeMeas& meas) {
    // `at` throws if a label was recorded without its text, which fails the test instead of
    // reading past the arguments.
    Names out;
    for (const auto& c : meas.calls())
        if (c.op == "LabelInst")
            out.push_back(c.args.at(0));
    return out;
}

TEST_F(ProbeSequence, TheAutomationStepsInTheirExactOrder) {
    meas->setText("GetLearnStr", "STEPS");
    const Names none;
    struct Case {
        int calType;
        Names afterStd1, afterStd2; // the memory math of air/short/water only
    };
    // With type 1, standard 1 is put into memory and divided by it, and standard 2 is then divided
    // twice. The other two types send no memory math, so their lists stay empty.
    for (const Case& c :
         {Case{1, {"DataToMemory", "DataDivMemory"}, {"DataDivMemory", "DataDivMemory"}},
          Case{0, none, none}, Case{2, none, none}}) {
        SCOPED_TRACE(c.calType);
        probe.m_nCalType = c.calType;
        // The host lives through all three cases, so its counter is compared with its value at the
        // start of the case: three steps add three.
        const int stored = host.stored;
        meas->clearCalls();
        ASSERT_TRUE(probe.CalibrateStandard1());
        EXPECT_EQ(meas->callNames(),
                  concat({{"CorrectionOff", "DisplayData", "SetDisplayFormat", "MeasStd"},
                          c.afterStd1,
                          {"Continous"}}));
        // From the second case on, the channel enters calibrated by the case before, so this shows
        // that standard 1 drops the old calibration at once. The channel is calibrated again only
        // when standard 3 has finished.
        EXPECT_FALSE(probe.m_bCalibrated);
        EXPECT_EQ(probe.m_nStdsDone, 1);
        EXPECT_EQ(probe.m_std1Meas.GetSize(), 3);
        meas->clearCalls();
        ASSERT_TRUE(probe.CalibrateStandard2());
        EXPECT_EQ(
            meas->callNames(),
            concat({{"DisplayData", "SetDisplayFormat", "MeasStd"}, c.afterStd2, {"Continous"}}));
        // The progress value runs 1, 3, 0: it is not a count of standards, and standard 3 sets it
        // back so that the next calibration starts from standard 1.
        EXPECT_EQ(probe.m_nStdsDone, 3);
        meas->clearCalls();
        ASSERT_TRUE(probe.CalibrateStandard3());
        EXPECT_EQ(meas->callNames(),
                  (Names{"DisplayData", "MeasStd", "ClearLabels", "LabelInst", "LabelInst",
                         "DownloadCal", "KillModelessBox", "GetLearnStr", "Continous"}));
        EXPECT_EQ(AnalyzerLabels(*meas.get()),
                  (Names{"Computing Calibration...", "Downloading Calibration..."}));
        EXPECT_TRUE(probe.m_bCalibrated);
        EXPECT_EQ(probe.m_nStdsDone, 0);
        EXPECT_EQ(probe.m_nLearnLength, 5);
        EXPECT_EQ(host.stored, stored + 3);
    }
    // Without an analyzer the steps still count.
    probe.ClearInstrument();
    EXPECT_TRUE(probe.CalibrateStandard1());
    EXPECT_TRUE(probe.CalibrateStandard2());
    EXPECT_EQ(probe.m_nStdsDone, 3);
}

TEST_F(ProbeSequence, ARefreshByOneStandardInItsExactOrder) {
    Calibrated();
    meas->setText("GetLearnStr", "FRESH");
    struct Case {
        int standard;
        const char* prompt;
        const char* measuring;
    };
    // m_nRefreshStd picks the standard: 0 air, 1 shorting block, 2 water. One answer and one
    // MeasStd are enough, since a single standard is measured again.
    for (const Case& c :
         {Case{0, "Leave the probe open in air.", "Measuring air."},
          Case{1, "Connect the shorting block to the probe.", "Measuring the shorting block."},
          Case{2, "Insert the probe in water.", "Measuring water."}}) {
        SCOPED_TRACE(c.standard);
        probe.m_nRefreshStd = c.standard;
        who.prompts.clear();
        who.Measure();
        meas->clearCalls();
        ASSERT_TRUE(probe.RefreshCalibration());
        // The end differs from a full calibration: here the box is closed after the learned state
        // has been read, there it is closed between the download and the reading.
        EXPECT_EQ(meas->callNames(),
                  concat({kAnswered,
                          {"MeasStd", "LabelInst", "LabelInst", "DownloadCal", "GetLearnStr",
                           "ClearLabels", "KillModelessBox", "Continous"}}));
        EXPECT_EQ(who.prompts, Names{c.prompt});
        const auto calls = meas->calls();
        // The answered prompt opens with a LabelOkCancel that carries the measuring text, while
        // the operator's own prompt shows the instruction.
        EXPECT_EQ(calls[0].op, "LabelOkCancel");
        EXPECT_EQ(calls[0].args.at(0), c.measuring);
        EXPECT_TRUE(probe.m_bCalibrated);
        EXPECT_EQ(probe.m_refreshMeas.GetSize(), 3);
        EXPECT_FALSE(probe.PromptDialogOpen());
    }
    // Aborted: nothing measured, the calibration stays.
    who.Abort();
    meas->clearCalls();
    EXPECT_FALSE(probe.RefreshCalibration());
    EXPECT_EQ(meas->count("MeasStd"), 0);
    EXPECT_TRUE(probe.m_bCalibrated);
}

TEST_F(ProbeSequence, AMeasurementWithoutPromptEndsThePromptAsWell) {
    Calibrated();
    ASSERT_TRUE(probe.Measure(false));
    // This is the prompted list without the calls of the answered prompt. KillModelessBox is sent
    // all the same, although no prompt was shown.
    EXPECT_EQ(meas->callNames(), (Names{"MeasStd", "LabelInst", "ClearLabels", "KillModelessBox"}));
    EXPECT_EQ(AnalyzerLabels(*meas.get()), Names{"Computing Values..."});
    EXPECT_TRUE(who.prompts.empty());
    EXPECT_EQ(host.results, 1);
}

TEST_F(ProbeSequence, TheExternalTriggerWaitsUntilTriggeredOrCancelled) {
    struct Case {
        const char* name;
        std::vector<int> checks; // CheckExternal's answers; its default then is 1, waiting
        bool cancel;             // the operator presses Cancel while it waits
        bool measured;
    };
    // CheckExternal answers 1 while waiting, 0 once triggered and something else on an error. {1,
    // 1, 0} therefore gives three checks and then RetMeas, while {1, 2} gives two checks and ends
    // without fetching a result or sending Continous.
    const std::vector<Case> cases = {
        {"triggered", {1, 1, 0}, false, true},
        {"an error of the analyzer", {1, 2}, false, false},
        {"cancelled", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrated();
        meas = FakeMeas::create();
        probe.SetInstrument(meas.get());
        meas->setResult("CheckExternal", 1);
        meas->queueResults("CheckExternal", c.checks);
        // The press arrives while the waiting loop pumps messages and goes to the newest window,
        // which is the status dialog. Without it this case would wait forever, as CheckExternal
        // keeps answering 1.
        if (c.cancel)
            who.op.OnPump([&] { who.op.PressCancel(who.op.WindowCount() - 1); });
        const int results = host.results;
        meas->clearCalls();
        EXPECT_EQ(probe.MeasureOnExternalTrigger(), c.measured);
        Names expected = {"ExternalTrigger"};
        // How many checks run before the cancel takes effect depends on the pumping, so that case
        // takes the recorded number. The order and the absence of later calls are still checked
        // exactly.
        const std::size_t checks =
            c.cancel ? static_cast<std::size_t>(meas->count("CheckExternal")) : c.checks.size();
        expected.insert(expected.end(), checks, "CheckExternal");
        if (c.measured)
            expected.insert(expected.end(), {"RetMeas", "ClearLabels", "Continous"});
        EXPECT_EQ(meas->callNames(), expected);
        EXPECT_FALSE(probe.StatusDialogOpen());
        EXPECT_EQ(host.results, results + (c.measured ? 1 : 0));
        // The operator's record of a window can still be read after the dialog has closed, so the
        // last text shows how far the sequence came.
        const int status = who.op.WindowCount() - 1;
        EXPECT_TRUE(who.op.Window(status).cancelVisible);
        EXPECT_EQ(who.op.Window(status).title, "External Trigger");
        EXPECT_EQ(who.op.Window(status).text,
                  c.measured ? "Computing Values..." : "Waiting for external trigger.");
    }
}

TEST_F(ProbeSequence, AMeasurementWaitsForTheOperatorAndStoresItsResult) {
    Calibrated();
    meas->setTrace("S11", {CComplex(0.9, -0.1), CComplex(0.8, -0.2), CComplex(0.7, -0.3)});
    // The press carries a check that nothing has been measured before the operator answers.
    who.Measure([&] { EXPECT_EQ(meas->count("MeasStd"), 0); });
    ASSERT_TRUE(probe.Measure(true));
    EXPECT_EQ(who.prompts, Names{"Insert probe into sample."});
    EXPECT_EQ(meas->callNames(),
              concat({kAnswered, {"MeasStd", "LabelInst", "ClearLabels", "KillModelessBox"}}));
    EXPECT_EQ(probe.m_result.GetSize(), 3);
    EXPECT_EQ(probe.m_sensitivity.GetSize(), 3);
    EXPECT_EQ(host.results, 1);
    // The sample is kept as the analyzer sent it: the second S11 point, 0.8, arrives unchanged.
    EXPECT_EQ(probe.m_sampleMeas[1].re, 0.8);

    // Aborted at the prompt: nothing measured.
    meas->clearCalls();
    who.Abort();
    EXPECT_FALSE(probe.Measure(true));
    EXPECT_EQ(meas->count("MeasStd"), 0);
    EXPECT_FALSE(probe.PromptDialogOpen());

    // A short answer: nothing changes, the operator is told.
    const CData result = probe.m_result;
    // One point where the channel expects three counts as a failure. The sample, the result and
    // the host's counter must all keep the values of the measurement before.
    meas->setTrace("S11", {CComplex(0.1, 0.1)});
    EXPECT_FALSE(probe.Measure(false));
    EXPECT_EQ(probe.m_sampleMeas[1].re, 0.8);
    EXPECT_EQ(probe.m_result[0].re, result[0].re);
    EXPECT_EQ(who.op.Messages().back().caption, "Measure - Channel 2");
    EXPECT_EQ(host.results, 1);
}

TEST_F(ProbeSequence, TheUnlevelledSourceStepsDownToWhereTheAnalyzerLevels) {
    host = TestProbeHost(std::string(velloran::instruments::kTrekmodClsid));
    meas->setIdentification("Trekla,T4460A,SIM,1.0"); // a handheld with power and bandwidth
    probe.SetInstrument(meas.get());
    probe.m_dPower = 3.0;
    // Three refusals and then success: 3 is refused, the next try is 0 and not 2, and from there
    // the power falls by 1 until -2 is accepted.
    meas->queueResults("SetPower", {1, 1, 1, 0});
    meas->setNumber("ReadPower", -2.0);
    meas->clearCalls();
    probe.SetUpInstrument();
    std::vector<std::string> powers;
    for (const auto& c : meas->calls())
        if (c.op == "SetPower")
            powers.push_back(c.args.at(0));
    EXPECT_EQ(powers, (Names{"3", "0", "-1", "-2"}));
    EXPECT_EQ(probe.m_dPower, -2.0);
    // SetUpInstrument leaves its status dialog open, so closing it is up to the caller.
    ASSERT_TRUE(probe.StatusDialogOpen());
    const int status = who.op.WindowCount() - 1;
    EXPECT_EQ(who.op.Window(status).text,
              "Source unleveled condition detected. Adjusting source output power \nto -2 dBm and "
              "checking for source unleveled condition...");
    probe.CloseStatusDialog();

    // A source that never levels: the stepping ends once the analyzer reads back more than
    // asked, its lowest power.
    meas->clearCalls();
    // The queue from the first half is used up, so this standing result refuses every SetPower
    // from here on.
    meas->setResult("SetPower", 1);
    meas->setNumber("ReadPower", -5.0);
    probe.m_dPower = 0.0;
    probe.SetUpInstrument();
    powers.clear();
    for (const auto& c : meas->calls())
        if (c.op == "SetPower")
            powers.push_back(c.args.at(0));
    // At -5 the analyzer reads back -5, which is not more than asked, so the stepping goes on. At
    // -6 it still reads -5, which is more, so it stops and the channel keeps -5.
    EXPECT_EQ(powers, (Names{"0", "-1", "-2", "-3", "-4", "-5", "-6"}));
    EXPECT_EQ(probe.m_dPower, -5.0);
    probe.CloseStatusDialog();
}

TEST_F(ProbeSequence, SetUpAsksOnlyWhatTheAnalyzerHas) {
    // The T4417W handheld: neither bandwidth nor power; a logarithmic sweep becomes linear;
    // its built-in standards stand in for the module, which goes to its port position.
    meas->setIdentification("Trekla,T4417W,SIM,1.0");
    probe.SetInstrument(meas.get());
    // Power, bandwidth and a logarithmic sweep are all requested, so their absence from the list
    // below shows that setup held them back and not that nothing was asked.
    probe.m_dPower = 0.0;
    probe.m_dIfBandwidth = 1000.0;
    probe.m_nSweepType = 1;
    meas->clearCalls();
    probe.SetUpInstrument();
    probe.CloseStatusDialog();
    EXPECT_EQ(meas->callNames(), (Names{"Setup_inst", "SetDisplayFormat", "SetPorts", "SetS11",
                                        "SetAverageCount", "InternalCalPort"}));
    EXPECT_EQ(probe.m_nSweepType, 0);
    EXPECT_TRUE(probe.m_module.m_bBuiltIn);
    EXPECT_EQ(host.refreshed, 1);
    // Another analyzer module: no port selection, no bandwidth or power.
    TestProbeHost other("{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}");
    probe.SetDocument(&other);
    meas->clearCalls();
    probe.SetUpInstrument();
    probe.CloseStatusDialog();
    // The identification is unchanged, yet both SetPorts and InternalCalPort are gone: these two
    // calls depend on the host's analyzer module as well.
    EXPECT_EQ(meas->callNames(), (Names{"Setup_inst", "SetDisplayFormat", "SetS11",
                                        "SetAverageCount"}));
}

TEST_F(ProbeSequence, VerificationAdoptsWhatTheAnalyzerKeeps) {
    // The channel asks for 1000 points and the analyzer keeps 1001. The first round adopts 1001
    // and reports it, and the next one agrees, so the result is true with a single message.
    probe.SetNumPoints(1000);
    meas->setNumber("ReadStartFrequency", 1e9 + 0.5); // within 1 Hz counts as equal
    meas->setNumber("ReadStopFrequency", 3e9);
    meas->setNumber("ReadNumPoints", 1001);
    EXPECT_TRUE(probe.VerifyInstrumentSettings("The setup has been changed by the instrument."));
    EXPECT_EQ(probe.m_nPoints, 1001);
    ASSERT_EQ(who.op.Messages().size(), 1u);
    EXPECT_EQ(who.op.Messages()[0].text, "The setup has been changed by the instrument.");
    EXPECT_EQ(who.op.Messages()[0].caption, "Trekla,T4428W,SIM,1.0");
    EXPECT_EQ(host.cleared, 1);
    // An analyzer that never agrees (each reading differs from the last): four rounds, then
    // the second message.
    int points = 8;
    // The hook stores 9, 10, 11 and 12 over the four rounds, so a count that was just adopted no
    // longer matches at the next reading.
    meas->setHook("ReadNumPoints", [&] { meas->setNumber("ReadNumPoints", ++points); });
    probe.SetNumPoints(8);
    meas->clearCalls();
    EXPECT_FALSE(probe.VerifyInstrumentSettings("changed"));
    EXPECT_EQ(meas->count("ReadNumPoints"), 4);
    EXPECT_EQ(who.op.Messages().back().text,
              "Could not set the instrument to the desired settings.");
}

TEST_F(ProbeSequence, ACalibrationOfAnotherAnalyzerIsNotDownloaded) {
    Calibrated();
    EXPECT_FALSE(probe.CheckCalibrationOwner("Other,Z9,1"));
    EXPECT_FALSE(probe.m_bCalibrated);
    EXPECT_EQ(who.op.Messages().back().text,
              "The calibration belongs to Other,Z9,1. A new calibration must be performed before "
              "a measurement can be made.");
    EXPECT_EQ(meas->count("DownloadCal"), 0);
    // The mismatch above cleared the calibrated flag, so the channel is calibrated again before
    // the matching owner is tried. A match sends the terms to the analyzer, which the count going
    // from 0 to 1 shows.
    Calibrated();
    EXPECT_TRUE(probe.CheckCalibrationOwner("Trekla,T4428W,SIM,1.0"));
    EXPECT_EQ(meas->count("DownloadCal"), 1);
}

TEST_F(ProbeSequence, ExternalTriggerThatTheAnalyzerCannotDo) {
    Calibrated();
    // Result 3 here means that the function is not supported. The sequence reports that, closes
    // its own status dialog and never fetches a measurement.
    meas->setResult("ExternalTrigger", 3);
    EXPECT_FALSE(probe.MeasureOnExternalTrigger());
    EXPECT_EQ(who.op.Messages().back().text,
              "The selected instrument does not support this function.");
    EXPECT_EQ(who.op.Messages().back().caption, "External Trigger");
    EXPECT_FALSE(probe.StatusDialogOpen());
    EXPECT_EQ(meas->count("RetMeas"), 0);
}

TEST_F(ProbeSequence, PromptTextsByCalibrationTypeAndLabel) {
    struct Case {
        int calType, probeType;
        double celsius;
        const char* std1;
        const char* std3;
    };
    probe.m_strStdLabel = {"Oil", "Glycol", "Salt"};
    // Probe type 7 has no name, so the air prompt is empty, while the water prompt does not depend
    // on the probe type. An unknown calibration type, 5, gives no text at all.
    for (const Case& c : {Case{1, 0, 25.0, "Leave the PravoA probe open in air.",
                               "Insert the probe into  25.00 C water."},
                          Case{1, 3, 5.5, "Leave the performance probe open in air.",
                               "Insert the probe into   5.50 C water."},
                          Case{1, 7, 25.0, "", "Insert the probe into  25.00 C water."},
                          Case{2, 1, 25.0, "Insert the probe into Oil", "Insert the probe into Salt"},
                          Case{5, 1, 25.0, "", ""}}) {
        probe.m_nCalType = c.calType;
        probe.m_nProbeType = c.probeType;
        probe.m_dWaterTemp = c.celsius;
        EXPECT_EQ(probe.GetStd1Prompt(), c.std1);
        EXPECT_EQ(probe.GetStd3Prompt(), c.std3);
    }
    probe.m_nCalType = 2;
    // Standards are numbered from 1 but the labels are stored from 0, so standard 1 reads "Oil".
    // The refresh prompt ignores the labels and the temperature even with type 2.
    EXPECT_EQ(probe.GetStdMeasuringText(1), "Measuring Oil");
    EXPECT_EQ(probe.GetStdSentText(1), "Oil measurement sent to data.");
    probe.m_nRefreshStd = 2;
    EXPECT_EQ(probe.GetRefreshPrompt(), "Insert the probe in water.");
    probe.m_nRefreshStd = 3;
    EXPECT_EQ(probe.GetRefreshPrompt(), "");
}

TEST_F(ProbeSequence, EveryStandardsThreeTextsByCalibrationType) {
    struct Case {
        int calType;
        std::array<const char*, 3> prompt, measuring, sent; // standards 1 .. 3
    };
    const Case cases[] = {
        {0,
         {"Remove the probe and connect a load to the end of the cable.",
          "Reconnect the probe and leave the probe open in air.",
          "Connect the shorting block to the probe."},
         {"Measuring the load.", "Measuring air.", "Measuring the shorting block."},
         {"Load measurement sent to data.", "Air measurement sent to data.",
          "Shorting block measurement sent to data."}},
        {1,
         {"Leave the slim form probe open in air.", "Connect the shorting block to the probe.",
          "Insert the probe into  37.25 C water."},
         {"Measuring air.", "Measuring the shorting block.", "Measuring water."},
         {"Air measurement sent to data.", "Shorting block measurement sent to data.",
          "Water measurement sent to data."}},
        {2,
         {"Insert the probe into Oil", "Insert the probe into Glycol",
          "Insert the probe into Salt"},
         {"Measuring Oil", "Measuring Glycol", "Measuring Salt"},
         {"Oil measurement sent to data.", "Glycol measurement sent to data.",
          "Salt measurement sent to data."}},
        {-1, {"", "", ""}, {"", "", ""}, {"", "", ""}},
    };
    probe.m_strStdLabel = {"Oil", "Glycol", "Salt"};
    probe.m_nProbeType = 2;
    probe.m_dWaterTemp = 37.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calType);
        probe.m_nCalType = c.calType;
        EXPECT_EQ(probe.GetStd1Prompt(), c.prompt[0]);
        EXPECT_EQ(probe.GetStd2Prompt(), c.prompt[1]);
        EXPECT_EQ(probe.GetStd3Prompt(), c.prompt[2]);
        // The getters count standards from 1, the arrays from 0. Numbers 0 and 4, just outside the
        // range, must give an empty text, as checked after the loop.
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(probe.GetStdMeasuringText(k), c.measuring[static_cast<std::size_t>(k - 1)]);
            EXPECT_EQ(probe.GetStdSentText(k), c.sent[static_cast<std::size_t>(k - 1)]);
        }
        EXPECT_EQ(probe.GetStdMeasuringText(0), "");
        EXPECT_EQ(probe.GetStdSentText(4), "");
    }
    const std::pair<const char*, const char*> refresh[] = {
        {"Leave the probe open in air.", "Measuring air."},
        {"Connect the shorting block to the probe.", "Measuring the shorting block."},
        {"Insert the probe in water.", "Measuring water."},
        {"", ""},
        {"", ""}};
    for (int standard = 0; standard < 5; ++standard) {
        // The fifth row stands for -1, which cannot index the table itself. Like 3, the module, it
        // has neither a prompt nor a measuring text.
        probe.m_nRefreshStd = standard == 4 ? -1 : standard;
        EXPECT_EQ(probe.GetRefreshPrompt(), refresh[standard].first) << standard;
        EXPECT_EQ(probe.GetRefreshMeasuringText(), refresh[standard].second) << standard;
    }
}

TEST_F(ProbeSequence, StatusKeepsItsFirstTextsUntilUpdated) {
    probe.ShowStatus("  first ", "caption");
    // A second ShowStatus while the dialog is open changes neither text nor title; UpdateStatus is
    // what replaces them. Both trim spaces, tabs and line breaks at the ends.
    probe.ShowStatus("second", "other");
    const int w = who.op.WindowCount() - 1;
    EXPECT_EQ(who.op.Window(w).text, "first");
    EXPECT_EQ(who.op.Window(w).title, "caption");
    probe.UpdateStatus(" third\n", "\tnew ");
    EXPECT_EQ(who.op.Window(w).text, "third");
    EXPECT_EQ(who.op.Window(w).title, "new");
    probe.CloseStatusDialog();
    EXPECT_FALSE(who.op.Window(w).alive);
}

TEST_F(ProbeSequence, TheCalibrationsPromptStepsItsBar) {
    probe.ShowPrompt({"one", "measuring one", 5, "Measure", "Abort"});
    const int w = who.op.WindowCount() - 1;
    EXPECT_EQ(who.op.Window(w).range, 5);
    EXPECT_EQ(who.op.Window(w).position, 0);
    EXPECT_EQ(who.op.Window(w).title, "Measure - Channel 2");
    // The bar starts at 0, and the text and the second prompt each move it on by one, which gives
    // 2. The second prompt passes 0 as its range because the bar is already running.
    probe.ShowPromptText("step");
    probe.ShowPrompt({"two", "measuring two", 0, "Yes", "No"});
    EXPECT_EQ(who.op.Window(who.op.WindowCount() - 1).position, 2);
    probe.EndPrompt();
    EXPECT_FALSE(probe.PromptDialogOpen());
}

} // namespace

namespace {

TEST_F(ProbeSequence, AChangedPortUncalibratesAndGoesToTheAnalyzer) {
    Calibrated();
    // The channel is on port 1 already, so this changes nothing. It also sends nothing: otherwise
    // the first recorded call below would not be the SetPorts for port 2.
    EXPECT_FALSE(probe.ChangePort(1));
    EXPECT_TRUE(probe.m_bCalibrated);
    EXPECT_TRUE(probe.ChangePort(2));
    EXPECT_FALSE(probe.m_bCalibrated);
    EXPECT_EQ(probe.m_nPort, 2);
    const auto calls = meas->calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "SetPorts");
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"2", "0"}));
    EXPECT_EQ(calls[1].op, "SetS11");
}

TEST_F(ProbeSequence, OlderFilesPointTableStandardsAtTheDefaultTables) {
    struct Folder : probetest::TestProbeHost {
        std::string DataFolder() const override { return "/data/probe"; }
    } folder;
    probe.SetDocument(&folder);
    // Model 3 is a standard read from a table. Standards 1 and 3 get a default file named after
    // their number, while the middle one, with model 1, gets none.
    probe.m_nStdModel = {3, 1, 3};
    probe.LoadStandardFiles();
    EXPECT_EQ(probe.m_userStd[0].m_strFile, "/data/probe/std1.prn");
    // Loading only notes that the file is still to be read. The reading happens in Calibrate,
    // before anything is measured.
    EXPECT_TRUE(probe.m_userStd[0].m_bReadPending);
    EXPECT_EQ(probe.m_userStd[1].m_strFile, "");
    EXPECT_EQ(probe.m_userStd[2].m_strFile, "/data/probe/std3.prn");
    // The calibration reads them: a table that is not there stops it with the reader's message.
    EXPECT_FALSE(probe.Calibrate());
    EXPECT_EQ(who.op.Messages().back().text,
              "The file '/data/probe/std1.prn' could not be opened.");
    EXPECT_EQ(meas->count("MeasStd"), 0);
}

} // namespace
