// The fixture calibrations' conversations with the analyzer: the order of the operations, the
// answers they check, and what a refusal leaves behind.

#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/engine/TestLineHost.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace op = velloran::op;
using velloran::instruments::FakeMeas;
using Names = std::vector<std::string>;

// Drives the free-space fixture calibration of CLine against a fake analyzer that records each
// call and can be told to refuse one. The name lists and small builders below are joined into the
// call order expected of a complete run, and the fixture supplies an analyzer, a scripted operator
// and a line ready to compute. The tests then compare recorded names and arguments, or make a
// chosen call fail and check that the stored calibration, the standards and the operator's
// messages come out as they should.
constexpr int kPoints = 21;

// The real part grows and the imaginary part shrinks by one percent a point, so no two points are
// alike: Trace(-0.9, 0.1) ends at -1.08, 0.08.
std::vector<CComplex> Trace(double re, double im) {
    std::vector<CComplex> t;
    for (int i = 0; i < kPoints; ++i) {
        t.emplace_back(re * (1.0 + 0.01 * i), im * (1.0 - 0.01 * i));
    }
    return t;
}

void Append(Names& to, const Names& more) {
    to.insert(to.end(), more.begin(), more.end());
}

const Names kSweep{"ReadNumPoints", "ReadStartFrequency", "ReadStopFrequency"};
// The recorded names carry no data, so plate and empty fixture are told apart by order alone: the
// plate's download starts and ends on S21, the empty fixture's on S22.
const Names kPlate{"SetS21",       "DownloadData", "SetS11",       "DownloadData", "SetS12",
                   "DownloadData", "SetS22",       "DownloadData", "SetS21"};
const Names kEmpty{"SetS22",       "DownloadData", "SetS11",       "DownloadData", "SetS12",
                   "DownloadData", "SetS21",       "DownloadData", "SetS22"};
// Correction is switched on after the terms are downloaded, so the two names are expected as a
// pair.
const Names kDownload{"DownloadTwoPortCal", "CorrectionOn"};

Names Read(const std::string& s) {
    return {"Set" + s, "RetMeas"};
}
Names Find(const std::string& s) {
    return {"Set" + s, "FindTimeDomainPeak"};
}
// The gate is turned off again after the read, so a plain Read that follows sees the ungated
// trace.
Names Gated(const std::string& s) {
    return {"Set" + s, "SetGate", "GateOn", "RetMeas", "GateOff"};
}

// The whole computation as the sequence's steps give it.
Names FullGrl() {
    Names n{"SetCalSetKind"};
    // Order matters throughout, and so do the counts: the refusal test picks its failing calls by
    // their position here. The list holds five kDownload parts, and eight RetMeas calls come
    // before the first of them.
    for (const Names& part : {kSweep,
                              kPlate,
                              Names{"SetTimeDomainRange"},
                              Find("S11"),
                              Find("S22"),
                              Read("S11"),
                              Gated("S11"),
                              Read("S22"),
                              Gated("S22"),
                              Read("S21"),
                              Read("S12"),
                              kEmpty,
                              Gated("S11"),
                              Gated("S22"),
                              kSweep,
                              Names{"SetCalSetKind", "SaveCalSet", "UploadTwoPortCal"},
                              kDownload,
                              Names{"GateOff"},
                              kEmpty,
                              Read("S11"),
                              Read("S22"),
                              kPlate,
                              Read("S11"),
                              Read("S22"),
                              kPlate,
                              kSweep,
                              kDownload,
                              kPlate,
                              kSweep,
                              kDownload,
                              kSweep,
                              kDownload,
                              kEmpty,
                              Read("S11"),
                              Read("S22"),
                              Read("S21"),
                              Read("S12"),
                              kSweep,
                              kDownload,
                              Names{"SetS11"},
                              kPlate,
                              Names{"SetTimeDomainRange"},
                              Find("S11"),
                              Gated("S11"),
                              Find("S22"),
                              Gated("S22"),
                              kEmpty,
                              Find("S21"),
                              Gated("S21"),
                              Find("S12"),
                              Gated("S12"),
                              Gated("S11"),
                              Gated("S22"),
                              kPlate,
                              Gated("S21"),
                              Gated("S12"),
                              Names{"GateOff", "SetS11", "Continous"}}) {
        Append(n, part);
    }
    return n;
}

// Members are destroyed in reverse order, so useOp must stay declared after ops, which it refers
// to, and line after the host and the fake analyzer it is connected to. The constructor gives the
// analyzer 21 points from 8 to 12 GHz, four traces and a peak at 3 ns, and sizes the plate and
// empty standards to match, so ComputeGrl can run without measuring them first.
class Calibration : public ::testing::Test {
protected:
    Calibration() : useOp(ops) {
        meas = FakeMeas::create();
        meas->setNumber("ReadNumPoints", kPoints);
        meas->setNumber("ReadStartFrequency", 8e9);
        meas->setNumber("ReadStopFrequency", 12e9);
        meas->setTrace("S11", Trace(-0.9, 0.1));
        meas->setTrace("S22", Trace(-0.85, -0.1));
        meas->setTrace("S21", Trace(0.6, -0.5));
        meas->setTrace("S12", Trace(0.58, -0.52));
        meas->setNumber("FindTimeDomainPeak", 3e-9);
        line.SetHost(&host);
        line.SetChannelNumber(1);
        line.holder.holderType = FREESPACE;
        line.holder.lengthUnit = 4;
        line.holder.holderLength = 0.1;
        line.calibration.calSetName = "Fixture";
        for (CData* a : line.standards.plate.All()) {
            a->SetSize(kPoints);
        }
        for (CData* a : line.standards.empty.All()) {
            a->SetSize(kPoints);
        }
        line.instrument = meas.get();
    }
    ~Calibration() override { line.instrument = nullptr; }

    TestLineHost host;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::com::ComPtr<FakeMeas> meas;
    CLine line;
};

TEST_F(Calibration, GrlRunsItsStepsInOrderAndArmsTheGatedCorrection) {
    ASSERT_TRUE(line.ComputeGrl());
    // Whole lists are compared, so an extra, missing or swapped call fails the test even when the
    // computed result would be the same.
    EXPECT_EQ(meas->callNames(), FullGrl());
    EXPECT_TRUE(line.calibration.grlCalDone);
    EXPECT_TRUE(line.calibration.calibratedAtFixture);
    EXPECT_TRUE(line.calibration.gatedCalArmed);
    EXPECT_EQ(line.statusDialog, nullptr);
    EXPECT_EQ(line.calibration.grlSourceMatchCorr1.GetSize(), kPoints);
    // The first gates span twice the plate's reflection time, about 0.
    const auto calls = meas->calls();
    std::vector<std::string> gates;
    for (const auto& c : calls) {
        if (c.op == "SetGate") {
            gates.push_back(c.args[0] + " " + c.args[1]);
        }
    }
    // An assertion rather than an expectation, since the lines below index the list up to its
    // fifth entry.
    ASSERT_GE(gates.size(), 5u);
    // The plate's echo first: the gate about each peak found, gateSpan wide.
    EXPECT_EQ(gates[0], "3e-09 1e-09");
    EXPECT_EQ(gates[1], "3e-09 1e-09");
    // Gates 2 and 3 belong to the empty fixture's reads of S11 and S22. Their width is twice the 3
    // ns peak time, 6 ns, centred on zero.
    EXPECT_EQ(gates[2], "0 6e-09");
    EXPECT_EQ(gates[3], "0 6e-09");
    // This is the gate that follows the third peak search, made on S11 after the last download of
    // terms.
    EXPECT_EQ(gates[4], "3e-09 1e-09"); // then centred on the peak, gateSpan wide
    EXPECT_TRUE(ops.Messages().empty());
}

// Twice a peak time of zero would give a gate of no width, so the width comes from gateSpan
// instead: 2 * 1.5 ns = 3 ns.
TEST_F(Calibration, APeakAtTimeZeroGatesWithTwiceTheGateSpan) {
    meas->setNumber("FindTimeDomainPeak", 0.0);
    line.calibration.gateSpan = 1.5;
    ASSERT_TRUE(line.ComputeGrl());
    // After the two gates that look for the plate's echo, gateSpan wide.
    int gates = 0;
    for (const auto& c : meas->calls()) {
        // The counter moves on SetGate calls alone, because the second operand is not evaluated
        // for other operations.
        if (c.op == "SetGate" && ++gates == 3) {
            EXPECT_DOUBLE_EQ(std::stod(c.args[1]), 3e-9);
            break;
        }
    }
    // Without this the test would pass unnoticed if fewer than three gates were set, as the width
    // check would not have run.
    EXPECT_EQ(gates, 3);
}

TEST_F(Calibration, AnAnalyzerThatStoresNoCalibrationIsToldSo) {
    // A nonzero result stands for a refusal, and the run must stop at this first call, before any
    // sweep setting is read.
    meas->setResult("SetCalSetKind", 1);
    EXPECT_FALSE(line.ComputeGrl());
    EXPECT_EQ(meas->callNames(), Names{"SetCalSetKind"});
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "This menu item is not supported by your analyzer/card.");
    EXPECT_EQ(ops.Messages()[0].caption, "Lumex");
}

// A module that stores fixture calibrations but answers the copy's kind 243 with "not this
// kind" while its SaveCalSet makes the copy (the Dalqmod): the copy and the whole GRL go
// through, the copy's own answer deciding.
TEST_F(Calibration, TheCopysAnswerDecidesNotTheKinds) {
    // The hook looks at the newest recorded call, which is the one being answered, and sets the
    // result by its first argument: 1 for kind 243, 0 for the others.
    meas->setHook("SetCalSetKind", [this] {
        const auto calls = meas->calls();
        meas->setResult("SetCalSetKind", calls.back().args.at(0) == "243" ? 1 : 0);
    });
    EXPECT_TRUE(line.GetCalForGrl());
    EXPECT_EQ(meas->calls().back().op, "SaveCalSet");
    // The copy above left its own calls in the record, which would otherwise stand in front of the
    // full sequence compared next.
    meas->clearCalls();
    ASSERT_TRUE(line.ComputeGrl());
    EXPECT_EQ(meas->callNames(), FullGrl());
    EXPECT_TRUE(line.calibration.grlCalDone);
    EXPECT_TRUE(ops.Messages().empty());
    // A copy the analyzer does not make still ends the step.
    meas->setResult("SaveCalSet", 1);
    EXPECT_FALSE(line.GetCalForGrl());
}

// A refusal at each kind of step: the previous calibration stays, the analyzer gets its
// terms back once ours were sent, the status window closes, the operator is told.
TEST_F(Calibration, ARefusalKeepsThePreviousCalibration) {
    // Each case names the operation to refuse and which of its calls fails, counted over the whole
    // run.
    struct Case {
        const char* op;
        int failingCall; // 1-based call of op that fails
        bool termsSent;  // our terms had reached the analyzer
    };
    // The positions follow FullGrl. DownloadData 5 is the first array of the empty fixture, after
    // the plate's four. RetMeas 12 is the plate's S22 read after the first download, so the terms
    // are already out; FindTimeDomainPeak 5 is the search on S21 near the end. A refused first
    // DownloadTwoPortCal counts as sent too.
    const Case cases[] = {
        {"FindTimeDomainPeak", 1, false}, {"RetMeas", 2, false},
        {"DownloadData", 5, false},       {"UploadTwoPortCal", 1, false},
        {"DownloadTwoPortCal", 1, true},  {"RetMeas", 12, true},
        {"DownloadTwoPortCal", 4, true},  {"FindTimeDomainPeak", 5, true},
        {"Continous", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " #" + std::to_string(c.failingCall));
        // These values differ from what a run would store: 3 points instead of 21, a peak at 1.25
        // ns instead of 3 ns. If a failed run wrote to any of them, the checks below would show
        // it.
        line.calibration.grlCalDone = false;
        line.calibration.errorTerms[0].SetSize(3);
        line.calibration.peakTimeS11 = 1.25e-9;
        line.standards.plate.s11[0] = CComplex(0.25, 0.5);
        // Zeros for the calls that succeed, then a 1 for the one that fails: failingCall 5 gives
        // 0, 0, 0, 0, 1.
        std::vector<int> results(static_cast<std::size_t>(c.failingCall), 0);
        results.back() = 1;
        // A new fake for each case starts with an empty call record and no queued results left
        // from the case before.
        meas = FakeMeas::create();
        meas->setNumber("ReadNumPoints", kPoints);
        meas->setNumber("ReadStartFrequency", 8e9);
        meas->setNumber("ReadStopFrequency", 12e9);
        meas->setNumber("FindTimeDomainPeak", 3e-9);
        meas->setTrace("S11", Trace(-0.9, 0.1));
        meas->setTrace("S22", Trace(-0.85, -0.1));
        meas->queueResults(c.op, results);
        line.instrument = meas.get();
        // The operator is shared by the cases and its messages pile up, so the check is for
        // exactly one more than before.
        const std::size_t messages = ops.Messages().size();
        EXPECT_FALSE(line.ComputeGrl());
        EXPECT_FALSE(line.calibration.grlCalDone);
        EXPECT_EQ(line.calibration.errorTerms[0].GetSize(), 3);
        EXPECT_EQ(line.calibration.peakTimeS11, 1.25e-9);
        EXPECT_EQ(line.standards.plate.s11[0].re, 0.25);
        EXPECT_EQ(line.statusDialog, nullptr);
        ASSERT_EQ(ops.Messages().size(), messages + 1);
        EXPECT_EQ(ops.Messages().back().text,
                  "The free-space calibration was not completed: the analyzer did not carry out "
                  "a request. The previous calibration is kept.");
        const Names names = meas->callNames();
        // The search runs from the end. A restore finishes with DownloadTwoPortCal, CorrectionOn,
        // GateOff, which puts the download at distance 2; a larger distance means that other calls
        // came after it, so it was one of the run's own.
        const auto last = std::find(names.rbegin(), names.rend(), "DownloadTwoPortCal");
        const bool restored =
            c.termsSent && last != names.rend() && std::distance(names.rbegin(), last) <= 2;
        EXPECT_EQ(restored, c.termsSent);
        EXPECT_EQ(names.back(), "GateOff");
    }
}

TEST_F(Calibration, StandardsWithoutAnySolutionSendNoFurtherTerms) {
    // Reflections that are not numbers give no solution anywhere.
    const double nan = std::nan("");
    // S11 alone is replaced; the other three traces stay finite, and still no point can be solved.
    meas->setTrace("S11", std::vector<CComplex>(kPoints, CComplex(nan, nan)));
    EXPECT_FALSE(line.ComputeGrl());
    ASSERT_FALSE(ops.Messages().empty());
    EXPECT_EQ(ops.Messages().back().text,
              "The free-space calibration was not completed: the standards give no solution at "
              "any frequency. The previous calibration is kept.");
    EXPECT_EQ(meas->count("DownloadTwoPortCal"), 2); // ours after the fold, then the analyzer's
}

TEST_F(Calibration, CopyNeedsATwoPortCalibrationAndStandardsKeepTheirLastGoodRead) {
    // With TwoPortOn refused there is no two-port calibration to copy, so SaveCalSet must not be
    // reached.
    meas->setResult("TwoPortOn", 1);
    EXPECT_FALSE(line.GetCalForGrl());
    EXPECT_EQ(meas->count("SaveCalSet"), 0);
    meas->setResult("TwoPortOn", 0);
    EXPECT_TRUE(line.GetCalForGrl());
    const auto calls = meas->calls();
    EXPECT_EQ(calls.back().op, "SaveCalSet");
    EXPECT_EQ(calls.back().args[0], "copy");

    meas->clearCalls();
    ASSERT_TRUE(line.MeasureGrlPlate());
    // One TriggerSweep serves all four raw reads, so the S-parameters of a standard come from the
    // same sweep. The gate is turned off before it, leaving the data ungated.
    EXPECT_EQ(meas->callNames(),
              (Names{"ReadNumPoints", "GateOff", "SetS11", "TriggerSweep", "SetS11", "MeasRaw",
                     "SetS22", "MeasRaw", "SetS21", "MeasRaw", "SetS12", "MeasRaw"}));
    EXPECT_EQ(line.standards.plate.s21.GetSize(), kPoints);
    const double kept = line.standards.plate.s22[3].re;
    // S22 is read second, so the queue lets S11 through and refuses S22. The value noted above
    // must survive the broken measurement.
    meas->queueResults("MeasRaw", {0, 1});
    EXPECT_FALSE(line.MeasureGrlPlate());
    EXPECT_EQ(line.standards.plate.s22[3].re, kept);

    // An analyzer that gives no point count is read at 1601 points.
    auto silent = FakeMeas::create();
    silent->setResult("ReadNumPoints", 1);
    line.instrument = silent.get();
    // The refused point count does not fail the measurement; the default size is used in its
    // place.
    ASSERT_TRUE(line.MeasureGrlEmpty());
    EXPECT_EQ(line.standards.empty.s12.GetSize(), 1601);
}

TEST_F(Calibration, ResponseIsolationTermsAndARefusedDownload) {
    CData isoF, thruF, isoR, thruR;
    for (int i = 0; i < kPoints; ++i) {
        isoF.Add(CComplex(0.001 * i, 0.0));
        thruF.Add(CComplex(0.9, -0.1 * i));
        isoR.Add(CComplex(0.002, 0.001));
        // The reverse pair is made equal on purpose, so that thru minus isolation is exactly zero.
        thruR.Add(CComplex(0.002, 0.001)); // isolation equal to the thru
    }
    ASSERT_TRUE(line.BuildResponseIsolationCal(isoF, thruF, isoR, thruR));
    EXPECT_EQ(meas->callNames(), (Names{"ReadNumPoints", "SaveCalSet", "CorrectionOff",
                                        "DownloadTwoPortCal", "CorrectionOn"}));
    // The download is the fourth call in the list above, hence index 3.
    const auto calls = meas->calls();
    const auto& arrays = calls[3].arrays; // ED11 ER11 ES11 EX21 ET21 EL21 EX12 ET12 EL12 ...
    ASSERT_EQ(arrays.size(), 12u);
    EXPECT_EQ(arrays[1][5].re, 1.0);
    EXPECT_EQ(arrays[3][5].re, 0.005);
    // Transmission tracking is thru minus isolation. At point 5 that is (0.9 - 0.5i) - 0.005 =
    // 0.895 - 0.5i.
    EXPECT_DOUBLE_EQ(arrays[4][5].re, 0.9 - 0.005);
    EXPECT_DOUBLE_EQ(arrays[4][5].im, -0.5);
    EXPECT_EQ(arrays[7][5].re, 0.0); // no transmission tracking where isolation = thru
    EXPECT_EQ(arrays[7][5].im, 0.0);
    // The line keeps the terms in the order they were sent, so index 4 holds the same forward
    // tracking as arrays[4].
    EXPECT_EQ(line.calibration.errorTerms[4][5].im, -0.5);

    meas->setResult("DownloadTwoPortCal", 1);
    // Emptied first, so that any terms stored in spite of the refusal would show up as a size
    // other than zero.
    line.calibration.errorTerms[4].SetSize(0);
    EXPECT_FALSE(line.BuildResponseIsolationCal(isoF, thruF, isoR, thruR));
    EXPECT_EQ(line.calibration.errorTerms[4].GetSize(), 0);
    // Standards shorter than the sweep are refused before anything is sent.
    meas->clearCalls();
    // Three points against a sweep of 21: the point count has to be asked for to notice this, so
    // ReadNumPoints is the one call expected.
    isoR.SetSize(3);
    EXPECT_FALSE(line.BuildResponseIsolationCal(isoF, thruF, isoR, thruR));
    EXPECT_EQ(meas->callNames(), Names{"ReadNumPoints"});
}

} // namespace
