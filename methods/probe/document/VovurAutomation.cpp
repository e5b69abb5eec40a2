/*
 * Answers automation calls on the probe document. Methods publishes the members and their
 * parameters; Invoke wraps Run so that a failed wait on the analyzer also fails the call, and Run
 * dispatches on the member number to the active channel, the document, its host or the charts.
 * Arguments and outputs share one vector, indexed in the order Methods declares. The return value
 * says whether the call could be delivered, while result carries the member's own outcome, 0 for
 * success; a refusal sets result and still returns kOk.
 */
#include "methods/probe/document/VovurAutomation.h"

#include "app/frame/ChannelResults.h"
#include "app/frame/FrameAutomation.h"
#include "chart/document/ChartDocument.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/plot/TraceMathRows.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/MemoryCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "instruments/core/IMeas.h"
#include "instruments/core/IMeasWait.h"
#include "methods/probe/channel/ProbeModuleCommands.h"
#include "methods/probe/channel/ProbeWait.h"
#include "methods/probe/document/ProbeContainers.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vovur {
namespace {

namespace au = velloran::automation;
namespace op = velloran::op;
using au::Type;
using au::Value;

using frame::automation::In;
using frame::automation::InOut;
using frame::automation::Out;
using frame::automation::Refuse;

constexpr int kDataTrace = 1;

// The analyzer holds what was asked: the same number to the precision of the bus's float.
bool Took(double held, double asked) {
    // The margin is relative above 1 and absolute below it: 300 Hz may differ by 0.0003, a power
    // of 0 dBm by 0.000001. A purely relative margin would demand an exact match at 0.
    return std::fabs(held - asked) <= 1e-6 * std::max(1.0, std::fabs(asked));
}

// A sequence that did not end well: its own messages are in the answer already.
std::int32_t Failed(bool done, const char* what) {
    return done ? 0 : Refuse(std::string(what) + " was not completed.");
}

} // namespace

namespace {

// The module's side that names its failures, or null. Released by the caller.
IMeasWait* WaitSide(IMeas& meas) {
    void* side = nullptr;
    if (meas.QueryInterface(IMeasWait::iid, &side) != velloran::com::S_OK)
        return nullptr;
    return static_cast<IMeasWait*>(side);
}

// Called before the module is used, or WithCause could quote a failure left from an earlier call.
void ForgetCause(IMeas& meas) {
    if (IMeasWait* wait = WaitSide(meas)) {
        wait->ClearLastFailure();
        wait->Release();
    }
}

// `text` followed by what the module failed in since ForgetCause, when it says anything.
std::string WithCause(const std::string& text, IMeas& meas) {
    // A module without this interface is no error: the text then goes out without a cause.
    IMeasWait* wait = WaitSide(meas);
    if (!wait)
        return text;
    // The cause is copied into a local buffer, so the interface can be released before the text is
    // put together.
    char cause[1024] = {};
    const bool said = wait->GetLastFailure(cause, sizeof cause) == 0;
    wait->Release();
    return said ? text + " " + cause : text;
}

} // namespace

// The table is built once, on the first call. Its numbers must match the cases in Run, and the
// order of the parameters fixes the indexes Run uses: a[1] of member 3 is the frequency.
// MultipleMeasurements calls member 33 by number, so renumbering breaks it as well.
const std::vector<au::Method>& VovurAutomation::Methods() const {
    static const std::vector<au::Method> methods = [] {
        const Type L = Type::Long, F = Type::Float, D = Type::Double, S = Type::String;
        return std::vector<au::Method>{
            {1, "TriggerProbe", {}},
            {2, "CalibrateProbe", {}},
            {3,
             "GetMeasurement",
             {In("index", L), Out("frequency", F), Out("eReal", F), Out("eImag", F)}},
            {4,
             "SetMeasurement",
             {In("start", D), In("stop", D), In("points", L), In("sweepType", L)}},
            {5, "GetNumberPoints", {Out("count", L)}},
            {6, "GetStartFrequency", {Out("frequency", F)}},
            {7, "GetStopFrequency", {Out("frequency", F)}},
            {8,
             "GetS11Data",
             {In("index", L), Out("frequency", F), Out("s11Real", F), Out("s11Imag", F)}},
            {9, "GetTemperature", {Out("temperature", F)}},
            {10, "SetTemperature", {In("temperature", F)}},
            {11, "GetRefreshStd", {Out("standard", L)}},
            {12, "SetRefreshStd", {In("standard", L)}},
            {13, "GetProbeType", {Out("type", L)}},
            {14, "SetProbeType", {In("type", L)}},
            {15, "GetCalType", {Out("type", L)}},
            {16, "SetCalType", {In("type", L)}},
            {17, "SaveSetupFile", {In("path", S)}},
            {18, "OpenSetupFile", {In("path", S)}},
            {19, "AutoRefreshOnOff", {Out("onOff", L)}},
            {20, "AutoRefreshOn", {}},
            {21, "AutoRefreshOff", {}},
            {22, "RefreshCal", {}},
            {23, "CalibrateProbeStd1", {}},
            {24, "CalibrateProbeStd2", {}},
            {25, "CalibrateProbeStd3", {}},
            {26, "Quit", {}},
            {27, "Show", {}},
            {28, "Hide", {}},
            {29, "SetIFBW", {In("bandwidth", F)}},
            {30, "ReadIFBW", {InOut("bandwidth", F)}},
            {31, "SetPower", {In("power", F)}},
            {32, "ReadPower", {InOut("power", F)}},
            {33, "DataToMemory", {In("name", S)}},
            {34, "Mean", {}},
            {35, "StdDev", {}},
            {36, "SaveDataFile", {}},
        };
    }();
    return methods;
}

std::int32_t VovurAutomation::Invoke(int dispId, std::vector<Value>& a, std::int32_t& result) {
    // A wait on the analyzer that failed during the call (not answered, cancelled, the
    // connection lost) fails the call with its text, whatever the step that waited made of it.
    ProbeAnalyzerWait().End();
    // The End call before this line discards a failure left from earlier, so what the second End
    // returns belongs to this call.
    const std::int32_t delivered = Run(dispId, a, result);
    const std::string failure = ProbeAnalyzerWait().End();
    // A call that was not delivered keeps its own error code. Otherwise the failed wait turns a
    // result of 0 into a refusal; a result that already tells of a failure is kept and the text is
    // only added as a note.
    if (!failure.empty() && delivered == au::kOk) {
        if (result == 0)
            result = Refuse(failure);
        else
            op::NoteForCall(failure);
    }
    return delivered;
}

std::int32_t VovurAutomation::Run(int dispId, std::vector<Value>& a, std::int32_t& result) {
    CProbe* probe = doc_.Active();
    result = 0;
    // Quit, Show and Hide act on the host and need no channel. The cases below use probe without a
    // check of their own because of this test. It comes before the switch, so without a channel
    // even an unknown member number gets this refusal.
    if (probe == nullptr && dispId != 26 && dispId != 27 && dispId != 28) {
        result = Refuse(frame::automation::kNoActiveChannel);
        return au::kOk;
    }
    // May be null even with a channel; the cases that use meas test it themselves.
    IMeas* meas = probe ? probe->GetInstrument() : nullptr;
    switch (dispId) {
    case 1: {
        // With the prompt on, the sequence waits for the operator's Measure as in interactive
        // use.
        std::optional<op::OperatorWait> prompted;
        // The optional stands outside the if so that the wait scope, once made, lasts until
        // TriggerProbe has returned.
        if (probe->m_bShowPrompt) {
            prompted.emplace();
        }
        result = doc_.TriggerProbe();
        return au::kOk;
    }
    case 2: {
        const op::OperatorWait interactive;
        // Tested before the document is marked as changed, so a call refused for want of an
        // instrument leaves the flag alone.
        if (!doc_.EnsureInstrument()) {
            result = Refuse(frame::automation::kNoInstrument);
            return au::kOk;
        }
        doc_.SetModifiedFlag(true);
        result = Failed(probe->Calibrate(), "The calibration");
        return au::kOk;
    }
    case 3:
    case 8: {
        // The last measured or imported results, while they still belong to their channel's
        // sweep, at the frequencies they were measured at; with the channel's sample reflection.
        probe = doc_.LastResultChannel();
        const CFreqList& freqs = probe->m_freqs;
        const CDataContainer* held = frame::automation::ChannelResults(
            probe->GetChannelNumber(), true, freqs.GetData(), freqs.GetSize(), false);
        // e decides whether there are results at all; member 8 then reads the reflection that goes
        // with them, member 3 reads e itself.
        const int index = a[0].l;
        const auto* e = held ? held->GetData(CDataContainer::kPermittivityKey) : nullptr;
        // The sample reflection recorded with the results, not the channel's working array,
        // which an undone measurement leaves behind.
        const auto* s11 =
            e != nullptr && dispId == 8
                ? frame::automation::RecordedWithResults(*held, 21, vovur::kSampleKind)
                : e;
        // With no data set, or an index that PointHeld turns down, the call ends with result 1 and
        // the output arguments keep what the caller passed.
        if (s11 == nullptr ||
            !frame::automation::PointHeld(index, static_cast<int>(s11->size()),
                                          dispId == 3 ? "the measurement holds"
                                                      : "the sample reflection holds")) {
            result = 1;
            return au::kOk;
        }
        const auto at = static_cast<std::size_t>(index);
        const CComplex value = (*s11)[at];
        a[1].f = static_cast<float>(held->GetFrequencies()[at]);
        a[2].f = static_cast<float>(frame::automation::ResultValue(value.re));
        a[3].f = static_cast<float>(frame::automation::ResultValue(value.im));
        return au::kOk;
    }
    case 4: {
        // All four values are checked before the first is stored, so a refused sweep leaves the
        // channel as it was.
        if (const char* refused = SweepRefused(a[0].d, a[1].d, a[2].l, a[3].l)) {
            result = Refuse(refused);
            return au::kOk;
        }
        probe->SetStartFrequency(a[0].d);
        probe->SetStopFrequency(a[1].d);
        probe->m_nPoints = a[2].l;
        probe->m_nSweepType = a[3].l;
        // Needs the four sweep values set above, and must come before SetUpInstrument so that the
        // analyzer and the list follow the same sweep.
        probe->BuildFrequencyList();
        {
            // The block ends the wait cursor as soon as the analyzer is set up and verified.
            op::WaitCursor wait;
            probe->SetUpInstrument();
            probe->CloseStatusDialog();
            probe->VerifyInstrumentSettings(CVovurDoc::kSetupChangedMessage);
        }
        // The standards were measured over the old sweep, so the calibration has to begin again
        // for the new one.
        probe->RestartCalibration();
        doc_.SetModifiedFlag(true);
        return au::kOk;
    }
    case 5:
        a[0].l = probe->m_freqs.GetSize();
        return au::kOk;
    case 6:
    case 7: {
        const int n = probe->m_freqs.GetSize();
        // Without this test the index n - 1 would be -1. An empty list is answered through the
        // return value, not through result.
        if (n == 0) {
            op::NoteForCall("The channel's frequency list is empty.");
            return au::kInvalidArgument;
        }
        // Taken from the list of points, not from the start and stop settings: with 201 points the
        // stop frequency is entry 200.
        a[0].f = static_cast<float>(probe->m_freqs[dispId == 6 ? 0 : n - 1]);
        return au::kOk;
    }
    case 9:
        a[0].f = static_cast<float>(probe->m_dWaterTemp);
        return au::kOk;
    case 10:
        // Needed ahead of the range test: a NaN compares false with both limits and would pass it.
        if (!std::isfinite(a[0].f)) {
            result = Refuse("The temperature must be a number.");
            return au::kOk;
        }
        // The water standard's permittivity is that of liquid water.
        if (a[0].f < 0.0F || a[0].f > 100.0F) {
            result = Refuse("The water temperature must be from 0 to 100 C: the water standard "
                            "is liquid water.");
            return au::kOk;
        }
        probe->m_dWaterTemp = a[0].f;
        return au::kOk;
    case 11:
        a[0].l = probe->m_nRefreshStd;
        return au::kOk;
    case 12:
        result = SetRefreshStd(a[0].l);
        return au::kOk;
    case 13:
        a[0].l = probe->m_nProbeType;
        return au::kOk;
    case 14:
        if (a[0].l < 0 || a[0].l > 3) {
            result = Refuse(velloran::text::Sprintf(
                "The probe type %d is not 0 (standard), 1 (high temperature), 2 (slim form) or "
                "3 (performance).",
                a[0].l));
            return au::kOk;
        }
        probe->SetProbeType(a[0].l);
        return au::kOk;
    case 15:
        a[0].l = probe->m_nCalType;
        return au::kOk;
    case 16:
        if (a[0].l < 0 || a[0].l > 2) {
            result = Refuse(velloran::text::Sprintf(
                "The calibration type %d is not 0 (load/air/short), 1 (air/short/water) or 2 "
                "(user defined).",
                a[0].l));
            return au::kOk;
        }
        probe->m_nCalType = a[0].l;
        return au::kOk;
    case 17:
        result = SaveSetupFile(a[0].s);
        return au::kOk;
    case 18:
        result = OpenSetupFile(a[0].s);
        return au::kOk;
    case 19:
        a[0].l = probe->m_bAutoRefresh ? 1 : 0;
        return au::kOk;
    case 20:
    case 21:
        // Member 20 stores true, member 21 false.
        probe->m_bAutoRefresh = dispId == 20;
        return au::kOk;
    case 22: {
        // The refresh runs under an operator wait like the full calibration, for as long as this
        // block lasts.
        const op::OperatorWait interactive;
        result = Failed(probe->RefreshCalibration(), "The calibration refresh");
        return au::kOk;
    }
    case 23:
        if (!doc_.EnsureInstrument()) {
            result = Refuse(frame::automation::kNoInstrument);
            return au::kOk;
        }
        doc_.SetModifiedFlag(true);
        result = Failed(probe->CalibrateStandard1(), "The measurement of standard 1");
        return au::kOk;
    case 24:
        result = Failed(probe->CalibrateStandard2(), "The measurement of standard 2");
        return au::kOk;
    case 25:
        result = Failed(probe->CalibrateStandard3(), "The measurement of standard 3");
        return au::kOk;
    case 26:
        doc_.Host().PostQuit();
        return au::kOk;
    case 27:
    case 28:
        result = frame::automation::MainWindowResult(dispId == 27 ? doc_.Host().ShowMainWindow()
                                                                  : doc_.Host().HideMainWindow());
        return au::kOk;
    case 29:
    case 31:
        // Members 29 to 32 do not call EnsureInstrument as the calibration does; they work only
        // with an instrument the channel already has.
        if (meas == nullptr) {
            result = Refuse(frame::automation::kNoInstrument);
            return au::kOk;
        }
        result = SetAnalyzerValue(*probe, *meas, dispId == 29, a[0].f);
        return au::kOk;
    case 30:
    case 32: {
        if (meas == nullptr) {
            result = Refuse(frame::automation::kNoInstrument);
            return au::kOk;
        }
        // The channel takes the analyzer's value; a read that fails or gives no number
        // leaves the caller's value and the channel's setting as they were.
        const bool bandwidth = dispId == 30;
        // Starts as the caller's number, which the in/out parameter brings along.
        double value = a[0].f;
        ForgetCause(*meas);
        const int read = bandwidth ? meas->ReadIFBW(&value) : meas->ReadPower(&value);
        // Both the status and the number are tested, since a NaN reported with status 0 would
        // otherwise become the channel's setting.
        if (read != 0 || !std::isfinite(value)) {
            result = Refuse(
                WithCause(velloran::text::Sprintf("The analyzer did not report its %s.",
                                                  bandwidth ? "IF bandwidth" : "source power"),
                          *meas));
            return au::kOk;
        }
        (bandwidth ? probe->m_dIfBandwidth : probe->m_dPower) = value;
        // The channel keeps the value in double precision; the caller receives it rounded to
        // float.
        a[0].f = static_cast<float>(value);
        return au::kOk;
    }
    case 33:
        result = DataToMemory(a[0].s);
        return au::kOk;
    case 34:
        Statistics({7});
        return au::kOk;
    case 35:
        Statistics({5, 6});
        return au::kOk;
    case 36: {
        // Nobody chooses a file during a call: the document names it, and the answer says
        // where it went.
        std::string path, kept;
        // path is filled in for both outcomes, as the refusal quotes it too.
        if (!doc_.SaveDataFileUnattended(path, kept)) {
            result = Refuse("The data file '" + path + "' was not written.");
            return au::kOk;
        }
        // A non-empty kept names an existing file that was not overwritten, and the note then
        // gives both names. The result stays 0, because the data was written.
        op::NoteForCall("The data file was written to '" + path + "'" +
                        (kept.empty() ? "." : ": '" + kept + "' already exists and is kept."));
        return au::kOk;
    }
    default:
        // An unknown number is reported by the return value alone; result keeps the 0 set at the
        // top.
        return au::kMemberNotFound;
    }
}

// Returns the text of the first rule the sweep breaks, or null when it may be used. It only looks
// at its arguments, so it can run before anything in the channel is touched.
const char* VovurAutomation::SweepRefused(double start, double stop, int points, int type) {
    // Comes first because the comparison of start and stop below means nothing for a NaN, which
    // would slip through it.
    if (!std::isfinite(start) || !std::isfinite(stop) || start <= 0 || stop <= 0) {
        return "The start and stop frequencies must be numbers greater than zero.";
    }
    if (stop < start) {
        return "The start frequency must be less than the stop frequency.";
    }
    if (type != 0 && type != 1) {
        return "The sweep type must be 0 (linear sweep) or 1 (log sweep).";
    }
    if (points < 1) {
        return "The number of points must be greater than zero.";
    }
    // A log sweep of 10 points is refused and one of 11 accepted, while a linear sweep may have a
    // single point.
    if (type == 1 && points <= 10) {
        return "The number of points must be greater than 10 when the log sweep is used.";
    }
    return nullptr;
}

// Serves both the IF bandwidth and the source power; the flag picks the field, the module calls,
// and the wording. Returns 0 only when the set call succeeded, the read-back succeeded and the two
// values agree.
std::int32_t VovurAutomation::SetAnalyzerValue(CProbe& probe, IMeas& meas, bool bandwidth,
                                               double asked) {
    using velloran::text::Sprintf;
    const char* what = bandwidth ? "IF bandwidth" : "source power";
    const char* unit = bandwidth ? "Hz" : "dBm";
    // A power in dBm may be zero or negative, so only the bandwidth has a lower limit.
    if (!std::isfinite(asked) || (bandwidth && asked <= 0)) {
        return Refuse(bandwidth ? "The IF bandwidth must be a number greater than zero."
                                : "The source power must be a number.");
    }
    // Sent, then read back: a value the analyzer did not take is a failure, and the channel
    // keeps what the analyzer holds.
    double& field = bandwidth ? probe.m_dIfBandwidth : probe.m_dPower;
    field = asked;
    // Cleared once before both module calls, so a cause quoted below stems from the set or from
    // the read-back.
    ForgetCause(meas);
    const int sent = bandwidth ? meas.SetIFBW(asked) : meas.SetPower(asked);
    double held = asked;
    const int read = bandwidth ? meas.ReadIFBW(&held) : meas.ReadPower(&held);
    // Looked at before the status of the set call: without a value read back there is nothing to
    // compare.
    if (read != 0 || !std::isfinite(held)) {
        return Refuse(
            WithCause(Sprintf("The analyzer did not report its %s after it was set to %g %s.", what,
                              asked, unit),
                      meas));
    }
    // Stored before the comparison, so a refused request still leaves the channel in step with the
    // analyzer: asked for 300 Hz and holding 100 Hz, the channel ends with 100.
    field = held;
    if (!Took(held, asked)) {
        return Refuse(Sprintf("The analyzer did not take the %s of %g %s: it holds %g %s.", what,
                              asked, unit, held, unit));
    }
    // Reached only when the analyzer holds the asked value; a failure it reported while being set
    // still fails the call.
    if (sent != 0) {
        return Refuse(
            WithCause(Sprintf("The analyzer reported a failure when its %s was set to %g %s.", what,
                              asked, unit),
                      meas));
    }
    return 0;
}

std::int32_t VovurAutomation::SetRefreshStd(int standard) {
    CProbe& probe = *doc_.Active();
    // The module can be the refresh standard only while one is selected; other standards are
    // stored straight away.
    if (standard != velloran::probe::kRefreshModule || probe.m_module.IsSelected()) {
        probe.m_nRefreshStd = standard;
        return 0;
    }
    // A successful return alone is not enough: the probe's module must also count as selected
    // before the standard is changed.
    if (velloran::probe::SelectVexaModule(probe) && probe.m_module.IsSelected()) {
        probe.m_nRefreshStd = velloran::probe::kRefreshModule;
        return 0;
    }
    // The refresh standard stays as it was. The text tells a missing module from one that was
    // found but not chosen.
    op::Current().MessageBox(CVexaModule::ModuleCount() > 0 ? "An Vexa module was not selected."
                                                            : "An Vexa module was not found.",
                             "Vexa Check", op::kOk | op::kIconExclamation);
    return 0;
}

std::int32_t VovurAutomation::OpenSetupFile(const std::string& path) {
    if (!frame::automation::FullPathGiven(path))
        return 1;
    // With a main window the file is opened through the host; without one the document loads it
    // directly.
    const bool opened = doc_.Host().HasMainWindow() ? doc_.Host().OpenDocumentFile(path)
                                                    : doc_.OnOpenDocument(path);
    if (!opened) {
        op::Current().MessageBox("Could not open the setup file.", "Save Automation", op::kOk);
        return 1;
    }
    doc_.UpdateAllViews(nullptr);
    return 0;
}

std::int32_t VovurAutomation::SaveSetupFile(const std::string& path) {
    if (!frame::automation::FullPathGiven(path))
        return 1;
    // The document keeps its own path and title.
    const std::string kept = doc_.GetPathName();
    const std::string title = doc_.GetTitle();
    const bool saved = doc_.OnSaveDocument(path);
    // Put back before the outcome is looked at, so a failed save restores path and title as well.
    doc_.SetPathName(kept);
    doc_.SetTitle(title);
    if (!saved) {
        op::Current().MessageBox("Could not save the setup file.", "Save Automation", op::kOk);
        return 1;
    }
    doc_.UpdateAllViews(nullptr);
    return 0;
}

// Copies the active trace's data into a memory trace called name. When the active trace is missing
// or is not a data trace, one showing the active channel's results is added first and used as the
// source.
std::int32_t VovurAutomation::DataToMemory(const std::string& name) {
    CChartDocument* charts = doc_.Host().Charts();
    CPlotModel* chart = charts ? charts->GetActivePlot() : nullptr;
    if (chart == nullptr)
        return Refuse("There is no active chart.");
    CNewTrace* trace = chart->GetActiveTrace();
    if (trace == nullptr || trace->GetType() != kDataTrace) {
        // Type 8 with kind 0 is the identifier of the channel's results.
        GetCommandHistory().Execute(
            new CNewActiveTraceCommand(&doc_.channels, charts, "Data",
                                       CMeasDataId(doc_.Active()->GetChannelNumber(), 0), 8, 1));
        // Read again, because the pointer from before the command is null or still the unsuitable
        // trace.
        trace = chart->GetActiveTrace();
    }
    // Covers a command that left no active trace as well as a trace without a container to copy.
    if (trace == nullptr || trace->GetDataContainer() == nullptr)
        return Refuse("The active trace has no data.");
    GetCommandHistory().Execute(
        new CNewMemoryCommand(trace->GetNumber(), trace->GetDataContainer(), true, charts, name));
    return 0;
}

std::int32_t VovurAutomation::Statistics(const std::vector<int>& codes) {
    CChartDocument* charts = doc_.Host().Charts();
    for (int code : codes) {
        // Looked up afresh for each code, since the command run for the previous one changes the
        // chart document.
        CPlotModel* chart = charts ? charts->GetActivePlot() : nullptr;
        if (chart == nullptr)
            return 0;
        // A code that yields no trace is passed over and the next one is still tried. The trace's
        // ownership moves into the command.
        std::unique_ptr<CNewTrace> trace = AddStatisticsTrace(*chart, code, *GetTraceMathMgr());
        if (trace)
            GetCommandHistory().Execute(
                new CNewTraceCommand(charts, charts->GetActivePlotIndex(), std::move(trace), true));
    }
    return 0;
}

} // namespace vovur
