// The analyzer set-up, verification, measure and retrieve sequences of a channel against a
// scripted instrument: what is sent, in which order, what the operator is told, and what the
// channel keeps when a sequence fails.

#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/engine/TestLineHost.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace op = velloran::op;
using velloran::instruments::FakeMeas;
using Names = std::vector<std::string>;

// Module ids that a test puts in host.clsid to pick the behaviour it checks. The fixture starts
// with kTrekmod; the bandwidth and power tests switch to k6E, and k6F stands for the module whose
// settings are not compared.
constexpr const char* k6E = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}";
constexpr const char* k6F = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}";
constexpr const char* kTrekmod = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
// Passed in by the verification tests and also expected from Measure itself when the sweeps
// differ. The whole string is compared, so the two spaces after the first sentence matter.
constexpr const char* kMismatch = "The instrument settings do not correspond to the software "
                                  "settings.  The software will be reset.";

// Makes a trace whose points can be told apart: Points(3, 0.1) gives 0.1 - 0.1j, 1.1 - 1.1j and
// 2.1 - 2.1j.
std::vector<CComplex> Points(int n, double base) {
    std::vector<CComplex> points;
    for (int i = 0; i < n; ++i) {
        points.emplace_back(base + i, -base - i);
    }
    return points;
}

// The texts of the message boxes from the mark-th one on.
std::vector<std::string> Texts(const op::ScriptedOperator& ops, std::size_t mark = 0) {
    std::vector<std::string> texts;
    // A mark taken as Messages().size() before a step limits the result to what that step told the
    // operator.
    for (std::size_t i = mark; i < ops.Messages().size(); ++i) {
        texts.push_back(ops.Messages()[i].text);
    }
    return texts;
}

// Names of the calls that talk to the analyzer about the sweep and the parameters.
Names Only(const Names& calls, const Names& wanted) {
    // Keeps the order and the repeats of the calls, so a sequence can be compared while unrelated
    // calls are ignored. A name given twice in wanted would come out twice per call.
    Names out;
    for (const std::string& c : calls) {
        for (const std::string& w : wanted) {
            if (c == w) {
                out.push_back(c);
            }
        }
    }
    return out;
}

// Joins one channel to a scripted analyzer, operator and host, in a state from which Measure
// succeeds. Each test changes what it needs, runs one sequence, then checks the recorded calls,
// the message texts and the fields of the channel.
class LineSequence : public ::testing::Test {
protected:
    LineSequence() : useOp(ops) {
        meas = FakeMeas::create();
        line.SetHost(&host);
        line.SetChannelNumber(1);
        host.clsid = kTrekmod;
        line.instrument = meas.get();
        // A 3-point sweep of 1 to 3 GHz that the analyzer reports back.
        line.sweep.startFrequency = 1;
        line.sweep.startUnit = "GHz";
        line.sweep.stopFrequency = 3;
        line.sweep.stopUnit = "GHz";
        line.sweep.numPoints = 3;
        // A positive thickness and a cutoff below the start frequency pass the checks that Measure
        // makes before it sweeps.
        line.holder.sampleThickness = 0.01;
        line.holder.cutoffFrequency = 0;
        line.analyzer.analyzerMinPoints = 3; // the analyzer's limits were read
        AnalyzerHas(1e9, 3e9, 3);
        // All four parameters get the same trace, so values alone cannot show which one was read;
        // the tests tell them apart by the order of the Set and read calls.
        for (const char* p : {"S11", "S21", "S12", "S22"}) {
            meas->setTrace(p, Points(3, 0.1));
        }
    }
    // Detaches the analyzer before the members are destroyed; line goes first, being declared
    // last, then meas.
    ~LineSequence() override { line.instrument = nullptr; }
    // Sets what the analyzer reports about its sweep. The frequencies are in hertz, while
    // line.sweep holds a number and a unit, so 1 with "GHz" has to match 1e9 here.
    void AnalyzerHas(double start, double stop, int points) {
        meas->setNumber("ReadStartFrequency", start);
        meas->setNumber("ReadStopFrequency", stop);
        meas->setNumber("ReadNumPoints", points);
        meas->setText("SweepMode", "LinMode");
    }
    // A measurement of the channel as it was before the sequence under test.
    void KeepEarlierMeasurement() {
        // The value 7 occurs in none of the analyzer's traces and s12 stays empty, so a sequence
        // that stored part of its new data before failing would show.
        line.measured.s11.SetSize(3);
        line.measured.s11[0] = CComplex(7, 7);
        line.measured.s21.SetSize(3);
        line.hasMeasurement = 1;
        line.options.measuredModel = 0;
    }
    void ExpectEarlierMeasurementKept() {
        // A wrong size ends this helper before s11[0] is read; the calling test still goes on.
        ASSERT_EQ(line.measured.s11.GetSize(), 3);
        EXPECT_DOUBLE_EQ(line.measured.s11[0].re, 7.0);
        EXPECT_EQ(line.measured.s12.GetSize(), 0);
        EXPECT_EQ(line.hasMeasurement, 1);
        EXPECT_EQ(line.options.measuredModel, 0);
        EXPECT_FALSE(host.slots[0].hasData);
    }

    // The order of declaration counts: useOp is built from ops, and line is destroyed while host,
    // ops and meas still exist.
    TestLineHost host;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::com::ComPtr<FakeMeas> meas;
    CLine line;
};

// ---- Set-up ---------------------------------------------------------------------------------

TEST_F(LineSequence, SetupSendsTheSweepPortsAveragingAndTheModelsParameter) {
    std::strcpy(line.analyzer.instrumentId, "Trekla,T4428W,1,1"); // takes no power setting
    line.sweep.port1 = 3;
    line.sweep.port2 = 4;
    line.sweep.averageCount = 16;
    // Pretends that model 2 was measured, so that the checks below can see the set-up drop the
    // measurement and put measuredModel to -1.
    line.hasMeasurement = 1;
    line.options.measuredModel = 2;
    EXPECT_TRUE(line.SetupInstrument());
    // The complete list is compared, so an extra call, such as a bandwidth or power setting for
    // this analyzer, would fail here.
    EXPECT_EQ(meas->callNames(), (Names{"Setup_inst", "SetPorts", "SetAverageCount", "SetS21"}));
    const auto calls = meas->calls();
    EXPECT_EQ(calls[0].args[1], "3");
    EXPECT_EQ(calls[0].args[2], "0");
    EXPECT_EQ(calls[1].args, (Names{"3", "4"}));
    EXPECT_EQ(calls[2].args, (Names{"16"}));
    EXPECT_EQ(line.hasMeasurement, 0);
    EXPECT_EQ(line.options.measuredModel, -1);
    // The status window it opened is closed again.
    ASSERT_EQ(ops.WindowCount(), 1);
    EXPECT_EQ(ops.Window(0).text, "Setting up instrument.");
    EXPECT_FALSE(ops.Window(0).alive);
}

TEST_F(LineSequence, BandwidthAndPowerAreTakenFromTheAnalyzerWhenNotSet) {
    host.clsid = k6E;
    // A bandwidth of 0 and a power of -100 count as not set: the set-up reads both from the
    // analyzer instead of sending them, and stores the answers in the sweep.
    line.sweep.ifBandwidth = 0;
    line.sweep.sourcePower = -100;
    meas->setNumber("ReadIFBW", 3000);
    meas->setNumber("ReadPower", -7);
    line.SetupInstrument();
    EXPECT_EQ(Only(meas->callNames(), {"SetIFBW", "ReadIFBW", "SetPower", "ReadPower"}),
              (Names{"ReadIFBW", "ReadPower"}));
    EXPECT_DOUBLE_EQ(line.sweep.ifBandwidth, 3000);
    EXPECT_DOUBLE_EQ(line.sweep.sourcePower, -7);
}

TEST_F(LineSequence, TheHandheldT4428WGetsNoBandwidthOrPower) {
    std::strcpy(line.analyzer.instrumentId, "Trekla,T4428W,1,1");
    // Both values count as set, so they would be sent if the analyzer took them; a power of 0 dBm
    // is a real setting, unlike a bandwidth of 0.
    line.sweep.ifBandwidth = 1000;
    line.sweep.sourcePower = 0;
    EXPECT_FALSE(line.SupportsIfbwAndPower());
    line.SetupInstrument();
    EXPECT_EQ(meas->count("SetIFBW") + meas->count("SetPower"), 0);
    // Only the instrument id changes while the module id stays, so the id text decides the answer.
    std::strcpy(line.analyzer.instrumentId, "Trekla,T4411A,1,1");
    EXPECT_TRUE(line.SupportsIfbwAndPower());
}

TEST_F(LineSequence, AnUnlevelledSourceIsRetriedOneDecibelLowerEachTime) {
    host.clsid = k6E;
    line.sweep.sourcePower = 5;
    // A result of 1 reports an unlevelled source and 0 a levelled one, so the fourth attempt ends
    // the retries.
    meas->queueResults("SetPower", {1, 1, 1, 0});
    meas->setNumber("ReadPower", -2);
    line.SetupInstrument();
    Names powers;
    for (const auto& c : meas->calls()) {
        if (c.op == "SetPower") {
            powers.push_back(c.args[0]);
        }
    }
    // From 5 dBm the first retry goes straight to 0 dBm, not to 4; after that each one is a
    // decibel lower.
    EXPECT_EQ(powers, (Names{"5", "0", "-1", "-2"}));
    // The last attempt's text is the one left in the status window.
    EXPECT_EQ(ops.Window(0).text, "Source unleveled condition detected. Adjusting source output "
                                  "power \nto -2 dBm and checking for source unleveled "
                                  "condition...");
    EXPECT_DOUBLE_EQ(line.sweep.sourcePower, -2);
}

TEST_F(LineSequence, AnAnalyzerThatStaysUnlevelledIsNotRetriedForEver) {
    host.clsid = k6E;
    line.sweep.sourcePower = 2;
    // Unlike a queued result this one stays for every call, so the retries can end only at the
    // lower bound.
    meas->setResult("SetPower", 1);
    line.SetupInstrument();
    // 2, then 0, -1, ..., -100 dBm: the lowest power the set-up tries.
    EXPECT_EQ(meas->count("SetPower"), 102);
    // Running out of powers does not end the set-up: the parameter is still selected afterwards.
    EXPECT_EQ(meas->calls().back().op, "SetS21");
}

TEST_F(LineSequence, AChannelWithoutTheAnalyzersLimitsReadsThemBeforeTheSetup) {
    line.analyzer = AnalyzerLimits{};
    // A stop of 20 GHz lies above the 6 GHz the analyzer will report. The list can end at 6e9 only
    // if the limits were read before the list was made.
    line.sweep.stopFrequency = 20;
    meas->setNumber("GetMaxPoints", 1601);
    meas->setNumber("GetMinFreq", 3e5);
    meas->setNumber("GetMaxFreq", 6e9);
    line.SetupInstrument();
    EXPECT_EQ(Only(meas->callNames(), {"GetMaxFreq", "Setup_inst"}),
              (Names{"GetMaxFreq", "Setup_inst"}));
    EXPECT_DOUBLE_EQ(line.sweep.frequencyList[2], 6e9);
}

TEST_F(LineSequence, TheHandheldAnalyzersSweepLinearly) {
    // The channel's own sweep type is changed, not just what is sent, so the frequency list and
    // the analyzer stay in step.
    line.sweep.sweepType = LOG_SWEEP;
    line.SetupInstrument();
    EXPECT_EQ(line.sweep.sweepType, LINEAR_SWEEP);
}

TEST_F(LineSequence, ALogSweepCountsThePointsItsListHolds) {
    // The list is built here with no analyzer attached, from the channel's sweep alone.
    line.instrument = nullptr;
    line.sweep.sweepType = LOG_SWEEP;
    line.sweep.startFrequency = 1;
    line.sweep.startUnit = "MHz";
    line.sweep.stopFrequency = 10;
    line.sweep.stopUnit = "GHz";
    struct Case {
        int asked, listed;
    };
    for (const Case c : {Case{201, 201}, Case{100, 91}, Case{7, 1}}) {
        // BuildFrequencyList overwrites numPoints with the length of the list: 100 asked becomes
        // 91, and 7 becomes 1. The request therefore has to be set anew for each case, and code
        // that runs later must not take numPoints for what was asked.
        line.sweep.numPoints = c.asked;
        line.BuildFrequencyList();
        EXPECT_EQ(line.sweep.frequencyList.GetSize(), c.listed) << c.asked;
        EXPECT_EQ(line.sweep.numPoints, c.listed) << c.asked;
        EXPECT_DOUBLE_EQ(line.sweep.frequencyList[0], 1e6);
    }
}

TEST_F(LineSequence, PresetTakesTheLimitsOnlyWhenItSucceeded) {
    meas->setNumber("GetMaxPoints", 401);
    meas->setNumber("GetMinFreq", 3e5);
    meas->setNumber("GetMaxFreq", 8.5e9);
    EXPECT_TRUE(line.PresetInstrument());
    EXPECT_EQ(line.analyzer.analyzerMaxPoints, 401);
    EXPECT_DOUBLE_EQ(line.analyzer.analyzerMaxFrequency, 8.5e9);
    // A new limit is offered together with a failing preset, so limits taken in spite of the
    // failure would show as 1601 instead of 401.
    meas->setNumber("GetMaxPoints", 1601);
    meas->setResult("Preset", 1);
    EXPECT_FALSE(line.PresetInstrument());
    EXPECT_EQ(line.analyzer.analyzerMaxPoints, 401);
}

// ---- Verification -----------------------------------------------------------------------------

TEST_F(LineSequence, SettingsWithinOneHertzAgree) {
    struct Case {
        double start, stop;
        int points;
        bool agree;
    };
    // Half a hertz off at both ends still agrees, but a full hertz at either end does not. The
    // number of points must match exactly.
    const Case cases[] = {{1e9 + 0.5, 3e9 - 0.5, 3, true},
                          {1e9 + 1.0, 3e9, 3, false},
                          {1e9, 3e9 + 1.0, 3, false},
                          {1e9, 3e9, 5, false}};
    for (const Case& c : cases) {
        AnalyzerHas(c.start, c.stop, c.points);
        const std::size_t mark = ops.Messages().size();
        meas->clearCalls();
        // With both flags false a mismatch is reported and the set-up is sent again; the next test
        // passes true for both and the channel takes over the analyzer's sweep.
        EXPECT_EQ(line.VerifyInstrumentSettings(kMismatch, false, false), c.agree) << c.start;
        EXPECT_EQ(ops.Messages().size() - mark, c.agree ? 0u : 1u);
        // A mismatch without adopting sends the channel's sweep again.
        EXPECT_EQ(meas->count("Setup_inst"), c.agree ? 0 : 1);
        // Puts the sweep back, so that every case is compared with the same 1 to 3 GHz and 3
        // points whatever the case before did to it.
        line.sweep.startFrequency = 1;
        line.sweep.stopFrequency = 3;
        line.sweep.startUnit = line.sweep.stopUnit = "GHz";
        line.sweep.numPoints = 3;
    }
    ASSERT_FALSE(ops.Messages().empty());
    EXPECT_EQ(ops.Messages()[0].text, kMismatch);
    EXPECT_EQ(ops.Messages()[0].caption, "Instrument Setup");
}

TEST_F(LineSequence, AdoptingTakesTheAnalyzersSweepInItsBestUnit) {
    // The unit is chosen for each end by itself: 2.5e6 Hz becomes 2.5 MHz and 4.5e9 Hz becomes 4.5
    // GHz.
    AnalyzerHas(2.5e6, 4.5e9, 5);
    host.slots[0].hasData = true;
    // The result is false even though the channel has taken over the sweep: it tells that the
    // settings differed, not that adopting failed.
    EXPECT_FALSE(
        line.VerifyInstrumentSettings("The setup has been changed by the instrument.", true, true));
    EXPECT_DOUBLE_EQ(line.sweep.startFrequency, 2.5);
    EXPECT_EQ(line.sweep.startUnit, "MHz");
    EXPECT_DOUBLE_EQ(line.sweep.stopFrequency, 4.5);
    EXPECT_EQ(line.sweep.stopUnit, "GHz");
    EXPECT_EQ(line.sweep.numPoints, 5);
    EXPECT_EQ(meas->count("Setup_inst"), 0); // no resend
}

TEST_F(LineSequence, The6FModuleIsNeverChecked) {
    host.clsid = k6F;
    // Every setting differs from the channel's, yet the answer is true and the analyzer is not
    // even asked.
    AnalyzerHas(5e9, 6e9, 9);
    EXPECT_TRUE(line.VerifyInstrumentSettings(kMismatch, false, false));
    EXPECT_TRUE(meas->calls().empty());
}

TEST_F(LineSequence, AFileBeyondTheAnalyzerIsNamedInTheWarning) {
    line.analyzer.analyzerMinFrequency = 1e6;
    line.analyzer.analyzerMaxFrequency = 6e9;
    line.analyzer.analyzerMinPoints = 3;
    line.analyzer.analyzerMaxPoints = 1601;
    struct Case {
        double stopGHz;
        int points;
        const char* first;
    };
    // The first case lies exactly on both upper limits and passes, so the limits are inclusive.
    // The last breaks the upper frequency limit and, with 2 points against 3, the lower point
    // limit; it gets one combined message, not two.
    const Case cases[] = {
        {6, 1601, nullptr},
        {7, 1601, "The frequency range of this file is beyond the limit of the analyzer."},
        {6, 1602, "The number of points of this file is beyond the limit of the analyzer."},
        {7, 2,
         "The frequency range and the number of points of this file are beyond the limit of "
         "the analyzer."}};
    for (const Case& c : cases) {
        const std::size_t mark = ops.Messages().size();
        line.sweep.stopFrequency = c.stopGHz;
        line.sweep.numPoints = c.points;
        EXPECT_EQ(line.CheckFileAgainstInstrument(), c.first == nullptr);
        if (c.first) {
            ASSERT_EQ(ops.Messages().size(), mark + 1);
            EXPECT_EQ(ops.Messages()[mark].text,
                      std::string(c.first) +
                          "\n\nThe instrument settings do not correspond to the software "
                          "settings. Change the setup to be within the limit of the analyzer "
                          "before making a new measurement.");
            EXPECT_EQ(ops.Messages()[mark].caption, "Warning");
        }
    }
}

TEST_F(LineSequence, RestoreKeepsTheLoadedMeasurementAndOffersTheCalibration) {
    host.clsid = k6E;
    line.analyzer.analyzerMaxFrequency = 6e9;
    line.analyzer.analyzerMaxPoints = 1601;
    // A set-up would clear these two fields; restoring must leave them, because they describe the
    // measurement that was loaded with the file.
    line.hasMeasurement = 1;
    line.options.measuredModel = 2;
    line.calibration.errorTermKind = ERROR_TERMS_ONE_PORT;
    // The answer is queued before the call because the question comes up inside it.
    ops.AnswerMessage(op::kAnswerYes);
    EXPECT_TRUE(line.RestoreInstrumentState());
    EXPECT_EQ(line.hasMeasurement, 1);
    EXPECT_EQ(line.options.measuredModel, 2);
    EXPECT_EQ(Texts(ops), (Names{"Would you like to upload the calset to the analyzer?"}));
    EXPECT_EQ(meas->count("DownloadCal"), 1);

    // Activation uploads it without asking.
    meas->setNumber("GetMaxPoints", 1601);
    // Activation presets the analyzer, and a successful preset takes its limits, so the script
    // must supply them.
    meas->setNumber("GetMinFreq", 3e5);
    meas->setNumber("GetMaxFreq", 6e9);
    meas->clearCalls();
    EXPECT_TRUE(line.ActivateInstrument());
    // Still the one question from the restore: the second upload asked nothing.
    EXPECT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(meas->count("Preset"), 1);
    EXPECT_EQ(meas->count("DownloadCal"), 1);
    EXPECT_FALSE(line.calibration.uploadCalSetSilently);
}

TEST_F(LineSequence, PortLabels) {
    // Two one-digit ports are written together; as soon as either has two digits an underscore
    // parts them, since S312 could mean 3 and 12 or 31 and 2.
    EXPECT_EQ(line.PortLabel(2, 1), "S21");
    EXPECT_EQ(line.PortLabel(10, 1), "S10_1");
    EXPECT_EQ(line.PortLabel(3, 12), "S3_12");
}

// ---- Measure --------------------------------------------------------------------------------

TEST_F(LineSequence, CheckedCalibrationMeasuresAllFourFromOneSweep) {
    EXPECT_TRUE(line.Measure());
    // MeasStd sweeps with S11 selected. The other three are then selected and read with RetMeas,
    // with no TriggerSweep between, so all four come from the same sweep. The sequence begins and
    // ends on S21.
    EXPECT_EQ(Only(meas->callNames(), {"TwoPortOn", "SetS11", "SetS21", "SetS12", "SetS22",
                                       "MeasStd", "RetMeas", "TriggerSweep"}),
              (Names{"SetS21", "TwoPortOn", "SetS11", "MeasStd", "SetS21", "RetMeas", "SetS12",
                     "RetMeas", "SetS22", "RetMeas", "SetS21"}));
    EXPECT_EQ(line.hasMeasurement, 1);
    EXPECT_EQ(line.options.measuredModel, 0);
    ASSERT_EQ(line.measured.s22.GetSize(), 3);
    // The third point of Points(3, 0.1) is 0.1 + 2.
    EXPECT_DOUBLE_EQ(line.measured.s22[2].re, 2.1);
    EXPECT_TRUE(host.slots[0].hasData);
    EXPECT_EQ(ops.Window(ops.WindowCount() - 1).alive, false);
}

TEST_F(LineSequence, WithoutTheCalibrationCheckEachParameterIsSweptForItself) {
    line.options.checkCalibration = false;
    EXPECT_TRUE(line.Measure());
    // Without TwoPortOn nothing vouches that one sweep holds all four, so each RetMeas is preceded
    // by a TriggerSweep of its own.
    EXPECT_EQ(Only(meas->callNames(), {"TwoPortOn", "MeasStd", "RetMeas", "TriggerSweep"}),
              (Names{"MeasStd", "TriggerSweep", "RetMeas", "TriggerSweep", "RetMeas",
                     "TriggerSweep", "RetMeas"}));
}

TEST_F(LineSequence, AForwardOnlyTestSetMeasuresS11AndS21AndRefusesModel1) {
    host.forwardOnly = true;
    EXPECT_TRUE(line.Measure());
    // Each of the two parameters has its own MeasStd; nothing is read back from an earlier sweep.
    EXPECT_EQ(Only(meas->callNames(), {"MeasStd", "RetMeas"}), (Names{"MeasStd", "MeasStd"}));
    line.options.model = 1;
    EXPECT_FALSE(line.Measure());
    // The single text also shows that the successful measurement before it told the operator
    // nothing.
    EXPECT_EQ(Texts(ops), (Names{"This model is not supported by the selected hardware"}));
}

TEST_F(LineSequence, RefusalsBeforeTheSweepLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; they get the channel and the
        // analyzer as arguments.
        void (*arrange)(CLine&, FakeMeas&);
        const char* message;
        int sheetPage; // -2: no sheet
    };
    const Case cases[] = {
        {"thickness", [](CLine& l, FakeMeas&) { l.holder.sampleThickness = 0; },
         "The sample thickness must be greater than zero.", 3},
        {"cutoff",
         [](CLine& l, FakeMeas&) {
             // 1000.001 MHz is 1 kHz above the 1 GHz start, so the comparison has to bring both
             // units to hertz.
             l.holder.cutoffFrequency = 1000.001;
             l.holder.cutoffUnit = "MHz";
         },
         "The cutoff frequency must be less than the start frequency.", 3},
        {"two-port", [](CLine&, FakeMeas& m) { m.setResult("TwoPortOn", 1); },
         "A two port calibration must be turned on in order to make the current measurement.", -2},
        {"forward",
         [](CLine& l, FakeMeas& m) {
             // The options decide which calibration is asked for: forwardOnly leads to
             // FwdTwoPortOn, and model 3 below to OnePortOn.
             l.options.forwardOnly = 1;
             m.setResult("FwdTwoPortOn", 1);
         },
         "A calibration for S11 and S21 must be turned on in order to make the current "
         "measurement.",
         -2},
        {"one-port",
         [](CLine& l, FakeMeas& m) {
             l.options.model = 3;
             m.setResult("OnePortOn", 1);
         },
         "A one port calibration must be turned on in order to make the current measurement.", -2},
        {"sweep", [](CLine&, FakeMeas& m) { m.setNumber("ReadNumPoints", 4); }, kMismatch, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the earlier cases arranged, since results and settings persist on the shared
        // objects. The cutoff unit may stay at MHz because a cutoff of 0 is 0 in any unit.
        line.holder.sampleThickness = 0.01;
        line.holder.cutoffFrequency = 0;
        line.options.model = 0;
        line.options.forwardOnly = 0;
        line.sweep.numPoints = 3;
        KeepEarlierMeasurement();
        AnalyzerHas(1e9, 3e9, 3);
        meas->setResult("TwoPortOn", 0);
        meas->setResult("FwdTwoPortOn", 0);
        meas->setResult("OnePortOn", 0);
        // Comes after the resets, which would otherwise overwrite what the case arranges, such as
        // the 4 points of the last one.
        c.arrange(line, *meas.get());
        const std::size_t mark = ops.Messages().size();
        host.sheetPages.clear();
        meas->clearCalls();
        EXPECT_FALSE(line.Measure());
        EXPECT_EQ(Texts(ops, mark), (Names{c.message}));
        EXPECT_EQ(meas->count("MeasStd"), 0);
        if (c.sheetPage != -2) {
            EXPECT_EQ(host.sheetPages, (std::vector<int>{c.sheetPage}));
        }
        // A sweep mismatch sends the set-up again, and a set-up drops the earlier measurement, so
        // this case cannot expect it to be kept.
        if (std::string(c.name) != "sweep") {
            ExpectEarlierMeasurementKept();
        }
    }
}

// At the cutoff the guide wavelength is infinite: a start there is refused as one below it,
// before any sweep; a cutoff a hertz below the start measures.
TEST_F(LineSequence, ACutoffEqualToTheStartIsRefusedAndOneJustBelowItMeasures) {
    line.holder.cutoffFrequency = 1;
    line.holder.cutoffUnit = "GHz";
    const std::size_t mark = ops.Messages().size();
    meas->clearCalls();
    EXPECT_FALSE(line.Measure());
    EXPECT_EQ(Texts(ops, mark),
              (Names{"The cutoff frequency must be less than the start frequency."}));
    EXPECT_EQ(meas->count("MeasStd"), 0);
    line.holder.cutoffFrequency = 999999999;
    line.holder.cutoffUnit = "Hz";
    EXPECT_TRUE(line.Measure());
}

TEST_F(LineSequence, AFailedReadKeepsThePreviousMeasurement) {
    KeepEarlierMeasurement();
    // S11 comes from MeasStd, so the first RetMeas is S21. Two new traces have arrived when S12
    // fails, and s11 must still hold 7: nothing may be stored until all reads have succeeded.
    meas->queueResults("RetMeas", {0, 1}); // S21 read, S12 fails
    EXPECT_FALSE(line.Measure());
    ExpectEarlierMeasurementKept();
}

TEST_F(LineSequence, ShortBackedMeasuresS11Only) {
    line.options.model = 3;
    EXPECT_TRUE(line.Measure());
    // One sweep gives S11, and no other parameter is read after it.
    EXPECT_EQ(Only(meas->callNames(), {"MeasStd", "RetMeas"}), (Names{"MeasStd"}));
    EXPECT_EQ(line.options.measuredModel, 3);
}

// ---- Retrieve and recalculate -----------------------------------------------------------------

TEST_F(LineSequence, RetrieveReadsThePresentTracesWithoutSweeping) {
    EXPECT_TRUE(line.Retrieve());
    // With no MeasStd to deliver it, S11 is selected and read with RetMeas like the other three.
    EXPECT_EQ(Only(meas->callNames(),
                   {"SetS11", "SetS21", "SetS12", "SetS22", "MeasStd", "RetMeas", "TriggerSweep"}),
              (Names{"SetS11", "RetMeas", "SetS21", "RetMeas", "SetS12", "RetMeas", "SetS22",
                     "RetMeas"}));
    EXPECT_EQ(line.hasMeasurement, 1);
    EXPECT_TRUE(host.slots[0].hasData);
}

TEST_F(LineSequence, CancelAtTheSecondPromptKeepsThePreviousMeasurement) {
    KeepEarlierMeasurement();
    // With pause set the operator is asked before each read. The answers are used in order: OK
    // lets S11 be read, Cancel stops before S21, and the S11 already read is thrown away.
    host.pause = true;
    ops.AnswerMessage(op::kAnswerOk);
    ops.AnswerMessage(op::kAnswerCancel);
    EXPECT_FALSE(line.Retrieve());
    EXPECT_EQ(Texts(ops),
              (Names{"Obtain desired S11 and press OK", "Obtain desired S21 and press OK"}));
    EXPECT_EQ(meas->count("RetMeas"), 1);
    ExpectEarlierMeasurementKept();
}

TEST_F(LineSequence, ForwardOnlyRetrievesS11AndS21) {
    // Here the channel's own option limits the reads; the forward-only measurement above sets the
    // host's flag instead.
    line.options.forwardOnly = 1;
    EXPECT_TRUE(line.Retrieve());
    EXPECT_EQ(meas->count("RetMeas"), 2);
}

TEST_F(LineSequence, RecalculateNeedsAMeasurement) {
    EXPECT_FALSE(line.Recalculate());
    EXPECT_EQ(Texts(ops), (Names{"There is not a valid measurement to recalculate."}));
    ASSERT_TRUE(line.Measure());
    // Empties the result slot, so that data found in it afterwards can come only from Recalculate.
    host.slots[0].Clear();
    EXPECT_TRUE(line.Recalculate());
    EXPECT_TRUE(host.slots[0].hasData);
    // The one message is the refusal at the start; measuring and recalculating added none.
    EXPECT_EQ(ops.Messages().size(), 1u);
}

} // namespace
