/*
 * Builds the state that the calibration tests start from and the helpers they check it with. The
 * fixture's constructor connects a CLine to a fake analyzer, a host and an operator, and gives the
 * analyzer fixed answers for sweep, peak and cal set list. GateOn and GateOff swap its four
 * traces, so a trace read by a sequence carries the mark of the gate's state at that moment. A
 * test then queues a wizard script, runs a sequence on the line, and compares the analyzer's
 * record, the standards and the messages.
 */
#pragma once
// A channel on a free-space holder with a scripted analyzer whose traces change when the
// gate is on, a scripted operator, document and wizard.

#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/calibration/CalibrationSequences.h"
#include "tests/engine/TestLineHost.h"
#include "tests/setup/line/calibration/ScriptedRunner.h"
#include "tests/setup/line/calwizard/ScriptedCalSetHost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velloran::calibration::testing {

namespace op = velloran::op;
namespace wiz = velloran::calwizard;
using velloran::instruments::FakeMeas;
using Names = std::vector<std::string>;

// Eleven points from 8 to 12 GHz lie 0.4 GHz apart. Traces, sweep answers and expected sizes all
// use this count, so they change together.
constexpr int kPoints = 11;
constexpr double kStart = 8e9;
constexpr double kStop = 12e9;
constexpr double kPeak = 3e-9;
const char* const kParameters[] = {"S11", "S21", "S12", "S22"};

// Raw: re = 0.1 * parameter number + point / 100; gated: the same plus 0.5j.
inline std::vector<CComplex> Trace(int parameter, bool gated) {
    std::vector<CComplex> t;
    for (int i = 0; i < kPoints; ++i) {
        // Each value names its origin: S21 at point 3 is 2.1 + 0.03 = 2.13, and 2.13 + 0.5j when
        // gated.
        t.emplace_back(0.1 * parameter + i / 100.0, gated ? 0.5 : 0.0);
    }
    return t;
}

inline int ParameterNumber(const char* s) {
    // Skips the letter, so "S21" gives 21.
    return std::stoi(std::string(s + 1));
}

inline void Append(Names& to, const Names& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The parameter selected first is selected again at the end, S21 here and S22 for the empty
// fixture. The tests compare whole call lists, so the differing order of the two matters.
const Names kPlateUpload{"SetS21",       "DownloadData", "SetS11",       "DownloadData", "SetS12",
                         "DownloadData", "SetS22",       "DownloadData", "SetS21"};
const Names kEmptyUpload{"SetS22",       "DownloadData", "SetS11",       "DownloadData", "SetS12",
                         "DownloadData", "SetS21",       "DownloadData", "SetS22"};

class Sequence : public ::testing::Test {
protected:
    Sequence() : useOp(ops), meas(FakeMeas::create()) {
        meas->setNumber("ReadNumPoints", kPoints);
        meas->setNumber("ReadStartFrequency", kStart);
        meas->setNumber("ReadStopFrequency", kStop);
        meas->setNumber("FindTimeDomainPeak", kPeak);
        meas->setText("GetCalSetList", "Factory :{A1}, Fixture :{B2}");
        // The gate counts as off at the start; from then on the two hooks below keep the traces in
        // step with it.
        SetTraces(false);
        meas->setHook("GateOn", [this] { SetTraces(true); });
        meas->setHook("GateOff", [this] { SetTraces(false); });
        host.clsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}"; // free-text cal-set names
        line.SetHost(&host);
        line.SetChannelNumber(1);
        line.holder.holderType = FREESPACE;
        line.holder.lengthUnit = MM;
        // With no length the transmission is not turned in phase, so expected values can be read
        // straight from Trace; tests that need the turn set a length themselves.
        line.holder.holderLength = 0.0;
        // A marker: the cancel and refusal tests look for this name to show that the calibration's
        // name was not replaced.
        line.calibration.calSetName = "Before";
        line.calibration.gateSpan = 1.0;
        line.calibration.gateShape = GATE_MINIMUM;
        line.instrument = meas.get();
    }
    // The line holds a pointer got from meas, so it is taken away before the members are
    // destroyed.
    ~Sequence() override { line.instrument = nullptr; }

    void SetTraces(bool gated) {
        for (const char* s : kParameters) {
            meas->setTrace(s, Trace(ParameterNumber(s), gated));
        }
    }

    // The wizard accepted, then the record cleared: what follows is the sequence's own.
    void AcceptAndClear(wiz::testing::OperatorChoices choice = {}) {
        // The hook runs inside the runner, after the last page and before the sequence goes on.
        runner.ThenAccept(choice, [this] { meas->clearCalls(); });
    }

    // Every call of op in order, its arguments joined by spaces.
    std::vector<std::string> Args(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& c : meas->calls()) {
            if (c.op == name) {
                std::string joined;
                for (const std::string& a : c.args) {
                    joined += (joined.empty() ? "" : " ") + a;
                }
                out.push_back(joined);
            }
        }
        return out;
    }

    static void ExpectAll(const CData& a, int parameter, bool gated, const char* what) {
        // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test
        // carries on with its next check.
        ASSERT_EQ(a.GetSize(), kPoints) << what;
        for (int i = 0; i < kPoints; ++i) {
            EXPECT_DOUBLE_EQ(a[i].re, 0.1 * parameter + i / 100.0) << what << " " << i;
            EXPECT_DOUBLE_EQ(a[i].im, gated ? 0.5 : 0.0) << what << " " << i;
        }
    }

    TestLineHost host;
    // Must stay ahead of useOp, which is built from it: members are constructed in the order
    // declared and destroyed in reverse.
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::com::ComPtr<FakeMeas> meas;
    CLine line;
    wiz::testing::ScriptedCalSetHost calSetHost;
    wiz::testing::ScriptedRunner runner;
};

} // namespace velloran::calibration::testing
