// The arch channel's set-up and verification against the recording analyzer: what is sent for
// which module, the 1 Hz agreement, adopting or re-sending, the limits of a loaded setup.

#include "TestArchHost.h"

#include "instruments/core/ModuleClassIds.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "platform/operator/ScriptedOperator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using velloran::instruments::FakeMeas;

// Drives a channel against a fake analyzer that records each call and gives back prepared answers,
// with a scripted operator collecting the messages and windows. The fixture starts with channel
// and analyzer agreeing on one sweep; a test then changes one side and checks the calls sent, the
// channel's state, the host's counters and the messages. Calls and messages pile up, so tests
// clear the calls, or compare with an earlier message count, before each step. The members' order
// matters: the channel holds pointers to the fake and the host, so it is declared after them and
// destroyed first.
class ArchInstrument : public ::testing::Test {
protected:
    void SetUp() override {
        host.instrument = fake.get();
        arch.SetDocument(&host);
        arch.SetChannelNumber(2);
        arch.SetInstrument(fake.get());
        arch.SetStartFrequency(2e9);
        arch.SetStopFrequency(6e9);
        arch.m_numPoints = 101;
        AnalyzerAgrees();
        // Comes last, so that nothing the steps above may have sent is counted in a test.
        fake->clearCalls();
    }
    // These answers must stay equal to the sweep given to the channel in SetUp. If they drift
    // apart, verification reports a difference and the tests that expect no message fail.
    void AnalyzerAgrees() {
        fake->setNumber("ReadStartFrequency", 2e9);
        fake->setNumber("ReadStopFrequency", 6e9);
        fake->setNumber("ReadNumPoints", 101);
        fake->setText("SweepMode", "LinMode");
    }
    std::vector<std::string> SentOps() const {
        std::vector<std::string> ops;
        // Searching backwards from position 0 can match only at the start, so this drops names
        // that begin with "Read" and keeps one such as "Preset".
        for (const std::string& op : fake->callNames())
            if (op != "SweepMode" && op.rfind("Read", 0) != 0)
                ops.push_back(op);
        return ops;
    }

    velloran::com::ComPtr<FakeMeas> fake = FakeMeas::create();
    TestArchHost host;
    CArch arch;
    velloran::op::ScriptedOperator op;
    // Refers to op, so it has to be declared after it and is destroyed before it.
    velloran::op::ScopedOperator use{op};
};

// Modules differ in whether bandwidth and power are handled at all. Where they are, each value is
// set and then read back; with -1 and -100 in the channel the set calls are left out and just the
// reads remain.
TEST_F(ArchInstrument, SetUpSendsIfBandwidthAndPowerOnlyToTheModulesThatTakeThem) {
    struct Case {
        std::string clsid;
        double ifbw, power;
        std::vector<std::string> calls;
    } cases[] = {
        {std::string(velloran::instruments::kDalqmodClsid), 3000, -5,
         {"SetPorts", "Setup_inst", "SetAverageCount"}},
        {"", 3000, -5, {"SetPorts", "Setup_inst", "SetAverageCount"}},
        {std::string(velloran::instruments::kNamedCalSets5FClsid), 3000, -5,
         {"SetPorts", "Setup_inst", "SetAverageCount", "SetIFBW", "ReadIFBW", "SetPower",
          "ReadPower"}},
        {std::string(velloran::instruments::kModule6EClsid), -1, -100,
         {"SetPorts", "Setup_inst", "SetAverageCount", "ReadIFBW", "ReadPower"}},
    };
    for (const Case& c : cases) {
        host.clsid = c.clsid;
        arch.m_ifBandwidth = c.ifbw;
        arch.m_sourcePower = c.power;
        // Both start away from their reset values, so the checks below prove that SetUpInstrument
        // resets them.
        arch.m_measurementPresent = 1;
        arch.m_measuredModel = 4;
        fake->clearCalls();
        arch.SetUpInstrument();
        EXPECT_EQ(fake->callNames(), c.calls) << c.clsid;
        EXPECT_EQ(arch.m_measurementPresent, 0);
        EXPECT_EQ(arch.m_measuredModel, -1);
        EXPECT_FALSE(arch.HasStatusDialog());
    }
    // Holds the last case only, as the calls are cleared at the start of each. The arguments
    // checked are the ports 1 and 2, then the 101 points and the sweep type 0.
    const auto calls = fake->calls();
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(calls[1].args.at(1), "101");
    EXPECT_EQ(calls[1].args.at(2), "0");
    // One refresh for each of the four cases.
    EXPECT_EQ(host.resultRefreshes, 4);
}

// What the analyzer reports in one case, and whether that counts as equal to the channel's 2e9 to
// 6e9 Hz, 101 points, linear.
struct VerifyCase {
    const char* name;
    double start, stop;
    int points;
    const char* mode;
    bool agrees;
};

// The tolerance is strict: 0.5 Hz off still agrees, 1 Hz off does not. Points and sweep type must
// match exactly, and a mode that is neither linear nor log counts as a difference.
TEST_F(ArchInstrument, VerificationAgreesWithinOneHertzAndOnEqualPointsAndSweep) {
    const VerifyCase cases[] = {
        {"equal", 2e9, 6e9, 101, "LinMode", true},
        {"start 0.5 Hz off", 2e9 + 0.5, 6e9, 101, "LinMode", true},
        {"start 1 Hz off", 2e9 + 1.0, 6e9, 101, "LinMode", false},
        {"stop 1 Hz off", 2e9, 6e9 - 1.0, 101, "LinMode", false},
        {"points", 2e9, 6e9, 201, "LinMode", false},
        {"log", 2e9, 6e9, 101, "LogMode", false},
        {"unknown mode", 2e9, 6e9, 101, "CW", false},
    };
    for (const VerifyCase& c : cases) {
        fake->setNumber("ReadStartFrequency", c.start);
        fake->setNumber("ReadStopFrequency", c.stop);
        fake->setNumber("ReadNumPoints", c.points);
        fake->setText("SweepMode", c.mode);
        fake->clearCalls();
        const std::size_t before = op.Messages().size();
        EXPECT_EQ(arch.VerifyInstrumentSettings("differs", false), c.agrees) << c.name;
        EXPECT_EQ(op.Messages().size(), before + (c.agrees ? 0 : 1)) << c.name;
        // Without adopting, the channel keeps its sweep and sends it again.
        EXPECT_EQ(fake->count("Setup_inst"), c.agrees ? 0 : 1) << c.name;
        EXPECT_DOUBLE_EQ(arch.StartHz(), 2e9) << c.name;
        EXPECT_EQ(arch.m_numPoints, 101) << c.name;
    }
    EXPECT_EQ(op.Messages().back().caption, "Instrument Setup");
    // Without an analyzer there is nothing to differ from.
    arch.DetachInstrument();
    const std::size_t before = op.Messages().size();
    for (bool adopt : {false, true})
        EXPECT_TRUE(arch.VerifyInstrumentSettings("differs", adopt));
    EXPECT_EQ(op.Messages().size(), before);
}

// Adopting overwrites the channel's sweep with the analyzer's, 1.5e9 Hz being stored as 1.5 with
// the unit GHz. It still returns false, because the two differed when they were compared.
TEST_F(ArchInstrument, AdoptingTakesTheAnalyzersSweepAndSendsItUnlessTold) {
    fake->setNumber("ReadStartFrequency", 1.5e9);
    fake->setNumber("ReadStopFrequency", 3e9);
    fake->setNumber("ReadNumPoints", 51);
    fake->setText("SweepMode", "CW");
    arch.m_sweepType = 0;
    arch.m_archCalibrated = true;
    EXPECT_FALSE(arch.VerifyInstrumentSettings("changed", true));
    // The references belong to the sweep given up.
    EXPECT_FALSE(arch.m_archCalibrated);
    EXPECT_EQ(arch.m_startFrequency, 1.5);
    EXPECT_EQ(arch.m_startUnit, "GHz");
    EXPECT_EQ(arch.m_stopFrequency, 3.0);
    EXPECT_EQ(arch.m_numPoints, 51);
    EXPECT_EQ(arch.m_sweepType, 0); // neither linear nor log: linear
    EXPECT_EQ(host.clearedSlots, 1);
    EXPECT_EQ(fake->count("Setup_inst"), 1);

    fake->setText("SweepMode", "LogMode");
    fake->clearCalls();
    // The channel took over linear just before, so the log mode is a new difference. The third
    // argument stops the adopted sweep from being sent back.
    EXPECT_FALSE(arch.VerifyInstrumentSettings("changed", true, true));
    EXPECT_EQ(arch.m_sweepType, 1);
    EXPECT_EQ(fake->count("Setup_inst"), 0);
}

// The limits themselves are allowed: a stop of 6e9 Hz passes and 6e9 + 1 does not. Points are
// checked at both ends, so 2 is refused against a minimum of 3. When frequency and points both
// fail, one message covers them.
TEST_F(ArchInstrument, ALoadedSetupBeyondTheAnalyzerIsWarnedAbout) {
    arch.m_minFrequency = 1e9;
    arch.m_maxFrequency = 6e9;
    arch.m_minPoints = 3;
    arch.m_maxPoints = 1601;
    const std::string paragraph =
        "\n\nThe instrument settings do not correspond to the software settings. Change the "
        "setup to be within the limit of the analyzer before making a new measurement.";
    struct {
        double stop;
        int points;
        const char* message;
    } cases[] = {
        {6e9, 101, nullptr},
        {6e9 + 1, 101, "The frequency range of this file is beyond the limit of the analyzer."},
        {6e9, 1602, "The number of points of this file is beyond the limit of the analyzer."},
        {6e9 + 1, 2, "The frequency range and the number of points of this file are beyond the "
                     "limit of the analyzer."},
    };
    for (const auto& c : cases) {
        arch.m_stopFrequency = c.stop;
        // In hertz the stop can be set exactly 1 Hz past the limit.
        arch.m_stopUnit = "Hz";
        arch.m_numPoints = c.points;
        const std::size_t before = op.Messages().size();
        EXPECT_EQ(arch.CheckFileAgainstInstrument(), c.message == nullptr);
        if (c.message == nullptr) {
            EXPECT_EQ(op.Messages().size(), before);
            continue;
        }
        ASSERT_EQ(op.Messages().size(), before + 1);
        EXPECT_EQ(op.Messages().back().text, c.message + paragraph);
        EXPECT_EQ(op.Messages().back().caption, "Warning");
        EXPECT_EQ(op.Messages().back().style & velloran::op::kIconMask,
                  velloran::op::kIconExclamation);
    }
    // The channel still has the out-of-range values of the last case. Without an analyzer at the
    // host there is nothing to compare them with, so the check passes.
    host.instrument = nullptr;
    EXPECT_TRUE(arch.CheckFileAgainstInstrument());
}

TEST_F(ArchInstrument, PresetAdoptsTheLimitsOnlyWhenTheAnalyzerPresets) {
    fake->setNumber("GetMaxPoints", 401);
    fake->setNumber("GetMinFreq", 3e5);
    fake->setNumber("GetMaxFreq", 8.5e9);
    // A result other than 0 means that the preset failed. The limits then stay as they were and
    // the views are not refreshed.
    fake->setResult("Preset", 1);
    arch.PresetInstrument();
    EXPECT_EQ(arch.m_maxPoints, 1601);
    EXPECT_EQ(arch.m_minPoints, 1);
    EXPECT_EQ(host.viewRefreshes, 0);
    fake->setResult("Preset", 0);
    arch.PresetInstrument();
    // Not one of the answers prepared above: the minimum becomes 3 once the limits come from an
    // analyzer, against 1 without one.
    EXPECT_EQ(arch.m_minPoints, 3);
    EXPECT_EQ(arch.m_maxPoints, 401);
    EXPECT_EQ(arch.m_minFrequency, 3e5);
    EXPECT_EQ(arch.m_maxFrequency, 8.5e9);
    // The preset also rebuilds the list. The 2e9 to 6e9 Hz sweep fits the new limits, so it keeps
    // its 101 points.
    EXPECT_EQ(arch.m_frequencies.GetSize(), 101);
    EXPECT_EQ(host.viewRefreshes, 1);
    EXPECT_FALSE(arch.HasStatusDialog());

    CArch alone;
    // A separate operator, so that windows opened by the presets above are not counted.
    velloran::op::ScriptedOperator quiet;
    velloran::op::ScopedOperator scope(quiet);
    alone.PresetInstrument();
    EXPECT_EQ(quiet.WindowCount(), 0);
}

// The limits are read before the sweep goes out, so the sweep sent can already respect them. The
// analyzer agrees afterwards, which is why no message appears.
TEST_F(ArchInstrument, ActivationPresetsSetsUpAndAdopts) {
    fake->setNumber("GetMaxPoints", 1601);
    fake->setNumber("GetMinFreq", 1e6);
    fake->setNumber("GetMaxFreq", 8e9);
    arch.ActivateInstrument();
    EXPECT_EQ(SentOps(), (std::vector<std::string>{"Preset", "Hold", "GetMaxPoints", "GetMinFreq",
                                                   "GetMaxFreq", "SetPorts", "Setup_inst",
                                                   "SetAverageCount"}));
    EXPECT_FALSE(arch.HasStatusDialog());
    EXPECT_EQ(host.clearedSlots, 1);
    EXPECT_TRUE(op.Messages().empty());
}

// The preset turns the analyzer's correction off and resets its time-domain range: a
// calibrated channel that becomes active sends its peak-search range again and recalls the
// cal set its references were measured through, after its sweep went out; a cal set the
// analyzer refuses leaves the channel uncalibrated, so that Measure asks for a new
// calibration instead of measuring without correction.
TEST_F(ArchInstrument, ActivationRecallsTheCalSetOfTheArchCalibration) {
    // The starting flag and cal set name, the analyzer's answer to the recall (0 accepts it), and
    // then the expected calls, flag and number of messages.
    struct Case {
        const char* name;
        bool calibrated;
        std::string calSet;
        int recallResult;
        std::vector<std::string> sent;
        bool calibratedAfter;
        std::size_t messages;
    } cases[] = {
        {"calibrated", true, "arch-cal.sta", 0,
         {"Preset", "SetPorts", "Setup_inst", "SetAverageCount", "SetTimeDomainRange",
          "RecallCalSet"},
         true, 0},
        {"refused", true, "arch-cal.sta", 1,
         {"Preset", "SetPorts", "Setup_inst", "SetAverageCount", "SetTimeDomainRange",
          "RecallCalSet"},
         false, 1},
        {"not calibrated", false, "arch-cal.sta", 0,
         {"Preset", "SetPorts", "Setup_inst", "SetAverageCount"}, false, 0},
        {"no cal set named", true, "", 0,
         {"Preset", "SetPorts", "Setup_inst", "SetAverageCount", "SetTimeDomainRange"}, true,
         0},
    };
    fake->setNumber("GetMaxPoints", 1601);
    fake->setNumber("GetMinFreq", 1e6);
    fake->setNumber("GetMaxFreq", 8e9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh operator for each case, so the message counts start from 0.
        velloran::op::ScriptedOperator quiet;
        velloran::op::ScopedOperator scope(quiet);
        arch.m_archCalibrated = c.calibrated;
        arch.m_calSetName = c.calSet;
        fake->setResult("RecallCalSet", c.recallResult);
        fake->clearCalls();
        arch.ActivateInstrument();
        std::vector<std::string> sent;
        // Also takes out Hold and the limit queries, leaving the steps that change with the
        // calibration.
        for (const std::string& name : SentOps())
            if (name != "Hold" && name.rfind("Get", 0) != 0)
                sent.push_back(name);
        EXPECT_EQ(sent, c.sent);
        for (const auto& call : fake->calls()) {
            if (call.op == "RecallCalSet") {
                EXPECT_EQ(call.args, std::vector<std::string>{c.calSet});
            } else if (call.op == "SetTimeDomainRange") { // the channel's 4 to 8 ns
                ASSERT_EQ(call.args.size(), 2u);
                // The channel keeps its search window in nanoseconds and sends seconds, so 4.0
                // goes out as 4e-9. The fake records arguments as text, hence the conversion back
                // to a number.
                EXPECT_DOUBLE_EQ(std::stod(call.args[0]), 4e-9);
                EXPECT_DOUBLE_EQ(std::stod(call.args[1]), 8e-9);
            }
        }
        EXPECT_EQ(arch.m_archCalibrated, c.calibratedAfter);
        ASSERT_EQ(quiet.Messages().size(), c.messages);
        if (c.messages != 0) {
            EXPECT_EQ(quiet.Messages()[0].caption, "Dera");
            EXPECT_NE(quiet.Messages()[0].text.find("\"arch-cal.sta\""), std::string::npos);
        }
    }
    // A copy of a calibrated channel recalls the same cal set.
    CArch copy;
    arch.m_archCalibrated = true;
    arch.m_calSetName = "arch-cal.sta";
    copy.CopySettingsFrom(arch);
    EXPECT_EQ(copy.m_calSetName, "arch-cal.sta");
}

// SetUpInstrument clears this flag, so a restore that sends the sweep has to keep the flag's value
// across it. Otherwise a loaded measurement would count as absent.
TEST_F(ArchInstrument, RestoringALoadedSetupKeepsItsMeasurementFlag) {
    arch.m_measurementPresent = 1;
    arch.RestoreInstrumentState();
    EXPECT_EQ(arch.m_measurementPresent, 1);
    EXPECT_EQ(fake->count("Setup_inst"), 1);
    EXPECT_EQ(host.viewUpdates, 1);
}

// The check passes while TwoPortOn returns 0. Another result makes it return false and tell the
// operator why.
TEST_F(ArchInstrument, TwoPortCalibrationCheck) {
    EXPECT_TRUE(arch.CheckTwoPortCal());
    fake->setResult("TwoPortOn", 1);
    EXPECT_FALSE(arch.CheckTwoPortCal());
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "A two port calibration must be turned on in order to make "
                                     "the current measurement.");
    EXPECT_EQ(op.Messages()[0].caption, "Trigger Measurement");
}

// The mode is found anywhere inside the text, so "xLogModex" still gives 1. Unrecognised texts
// give -1, which verification treats as a difference and adopting turns into linear.
TEST_F(ArchInstrument, SweepTypeFromTheAnalyzersMode) {
    const std::pair<const char*, int> modes[] = {
        {"LinMode", 0}, {"LogMode", 1}, {"xLogModex", 1}, {"", -1}, {"SegMode", -1}};
    for (const auto& [mode, type] : modes) {
        fake->setText("SweepMode", mode);
        EXPECT_EQ(arch.GetInstrumentSweepType(), type) << mode;
    }
}

} // namespace
