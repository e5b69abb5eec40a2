#include "app/document/DocumentAutomation.h"

#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "app/frame/ChannelResults.h"
#include "app/frame/FrameAutomation.h"
#include "engine/models/KernelConstants.h"
#include "instruments/core/IMeas.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

namespace au = velloran::automation;
using au::Type;
using au::Value;
using frame::automation::In;
using frame::automation::InOut;
using frame::automation::Out;

const std::vector<au::Method>& Table() {
    static const std::vector<au::Method> methods = [] {
        const Type L = Type::Long, F = Type::Float, D = Type::Double, S = Type::String;
        std::vector<au::Method> m = {
            {1, "TriggerMeasurement", {}},
            {2,
             "GetMeasurement",
             {In("num", L), Out("f", F), Out("er", F), Out("ei", F), Out("ur", F), Out("ui", F)}},
            {3, "SetMeasurement", {In("start", D), In("stop", D), In("num", L), In("mode", L)}},
            {4,
             "SetSampleHolder",
             {In("length", D), In("distance", D), In("thickness", D), In("unit", L), In("type", L),
              In("fco", D)}},
            {5, "PerformGrlCal", {}},
            {6, "OpenSetupFile", {In("file", S)}},
            {7, "SaveSetupFile", {In("file", S)}},
            {8, "Quit", {}},
            {9,
             "GetRotatedSparameters",
             {In("num", L), Out("f", F), Out("s11r", F), Out("s11i", F), Out("s21r", F),
              Out("s21i", F), Out("s12r", F), Out("s12i", F), Out("s22r", F), Out("s22i", F)}},
            {10, "SetIFBW", {In("bw", F)}},
            {11, "ReadIFBW", {InOut("bw", F)}},
            {12, "SetPower", {In("power", F)}},
            {13, "ReadPower", {InOut("power", F)}},
            {14, "SetModel", {In("model", L)}},
            {15, "GetModel", {Out("model", L)}},
            {16, "GetCalForGRL", {}},
            {17, "MeasureGRLplate", {}},
            {18, "MeasureGRLempty", {}},
            {19, "ComputeGRL", {}},
            {20, "Show", {}},
            {21, "Hide", {}},
            {22, "Activate", {In("chanNum", L)}},
            {23, "GetTraceName", {In("traceNum", L), Out("name", S)}},
            {24,
             "GetMarkerData",
             {In("traceNum", L), In("markerId", L), Out("frequency", F), Out("value", F)}},
            {25, "GetLimitTestResult", {In("traceNum", L), Out("result", L)}},
        };
        return m;
    }();
    return methods;
}

} // namespace

const std::vector<au::Method>& DocumentAutomation::Methods() const {
    return Table();
}

namespace {

// A refusal: its reason goes into the answer of the call from outside.
void Tell(const std::string& reason) {
    frame::automation::Refuse(reason);
}

using frame::automation::kNoInstrument;

constexpr const char* kGrlNeedsTimeDomain =
    "ComputeGRL needs the time-domain search window and gate around the metal plate's echo, "
    "which no method of this interface sets: choose them once on the time-domain page of the "
    "free-space calibration wizard (PerformGrlCal, or Calibration > Free-space calibration in "
    "the window), or open a setup file that holds them. The calibration was not computed.";
constexpr const char* kGrlGatedCorrectionOn =
    "The gated response/isolation correction is applied to the measurements that follow; "
    "Calibration > Free-space calibration > \"Apply Gated Response/Isolation Cal\" in the "
    "window turns it off.";

// `text` followed by what the analyzer's module says went wrong, when it says anything.
std::string WithCause(const std::string& text, CLine& line) {
    const std::string cause = line.InstrumentFailure();
    return cause.empty() ? text : text + " " + cause;
}

// The active channel with its analyzer, for a call that talks to the analyzer: one whose link
// was lost is connected again first, as a measurement would. Null when there is none, and why
// told (the failed connection says its own).
CLine* ChannelWithAnalyzer(CTamrixDoc& doc) {
    CLine* line = doc.channels.GetActiveChannel();
    if (line && !line->instrument && doc.InstrumentLost() && doc.ReconnectLostInstrument()) {
        line = doc.channels.GetActiveChannel();
    }
    if (line && line->instrument) {
        return line;
    }
    if (!line) {
        Tell(frame::automation::kNoActiveChannel);
    } else if (!doc.InstrumentLost()) {
        Tell(kNoInstrument);
    }
    return nullptr;
}

// The analyzer holds what was asked: the same number to the precision of the bus's float.
bool Took(double held, double asked) {
    return std::fabs(held - asked) <= 1e-6 * std::max(1.0, std::fabs(asked));
}

} // namespace

std::int32_t DocumentAutomation::Invoke(int dispId, std::vector<Value>& a, std::int32_t& result) {
    using velloran::text::Sprintf;
    CLine* line = doc_.channels.GetActiveChannel();
    result = 1;
    switch (dispId) {
    case 1:
        result = static_cast<std::int32_t>(doc_.TriggerMeasurement());
        return au::kOk;
    case 2: {
        // The active channel's own current results, at the frequencies they were measured
        // at; both bounds are checked before anything is written.
        if (!line) {
            Tell(frame::automation::kNoActiveChannel);
            return au::kOk;
        }
        const CFreqList& list = line->sweep.frequencyList;
        const CDataContainer* held =
            frame::automation::ChannelResults(line->GetChannelNumber(), line->hasMeasurement != 0,
                                              list.GetData(), list.GetSize(), true);
        const int num = a[0].l;
        if (held == nullptr)
            return au::kOk;
        const auto& e = *held->GetData(CDataContainer::kPermittivityKey);
        const auto& u = *held->GetData(CDataContainer::kPermeabilityKey);
        if (!frame::automation::PointHeld(num, static_cast<int>(e.size()), "the measurement holds"))
            return au::kOk;
        const auto at = static_cast<std::size_t>(num);
        using frame::automation::ResultValue;
        a[1].f = static_cast<float>(held->GetFrequencies()[at]);
        a[2].f = static_cast<float>(ResultValue(e[at].re));
        a[3].f = static_cast<float>(ResultValue(e[at].im));
        a[4].f = static_cast<float>(ResultValue(u[at].re));
        a[5].f = static_cast<float>(ResultValue(u[at].im));
        result = 0;
        return au::kOk;
    }
    case 3: {
        result = doc_.AutomationSetMeasurement(a[0].d, a[1].d, a[2].l, a[3].l);
        return au::kOk;
    }
    case 4:
        result = doc_.AutomationSetSampleHolder(a[0].d, a[1].d, a[2].d, a[3].l, a[4].l, a[5].d);
        return au::kOk;
    case 5:
        result = doc_.AutomationPerformGrlCal();
        return au::kOk;
    case 6:
        result = doc_.AutomationOpenSetupFile(a[0].s);
        return au::kOk;
    case 7:
        result = doc_.AutomationSaveSetupFile(a[0].s);
        return au::kOk;
    case 8:
        doc_.Host().PostQuit();
        result = 0;
        return au::kOk;
    case 9: {
        if (!line) {
            Tell(frame::automation::kNoActiveChannel);
            return au::kOk;
        }
        // The working arrays of the channel's own current measurement only: the sweep's list
        // they were measured over, and the measurement the charts show after an undo.
        const CFreqList& f = line->sweep.frequencyList;
        if (frame::automation::ChannelResults(line->GetChannelNumber(), line->hasMeasurement != 0,
                                              f.GetData(), f.GetSize(), false) == nullptr)
            return au::kOk;
        if (!MeasuredAsRecorded(*line)) {
            Tell(Sprintf("The S-parameters of channel %d are not those of the measurement it "
                         "shows (one undone or redone after it). Measure again.",
                         line->GetChannelNumber()));
            return au::kOk;
        }
        const int num = a[0].l;
        const TwoPortData& w = line->working;
        const int points = std::min({f.GetSize(), w.s11.GetSize(), w.s21.GetSize(),
                                     w.s12.GetSize(), w.s22.GetSize()});
        if (!frame::automation::PointHeld(num, points, "the channel's S-parameters hold"))
            return au::kOk;
        a[1].f = static_cast<float>(f[num]);
        const CData* arrays[] = {&w.s11, &w.s21, &w.s12, &w.s22};
        // A point the gate distorts is no reading of the sample: it carries the mark, as its
        // material does.
        const bool distorted = line->GateDistorted(num);
        for (int k = 0; k < 4; ++k) {
            a[2 + 2 * k].f = static_cast<float>(distorted ? velloran::engine::kUnsolvedMark
                                                          : (*arrays[k])[num].re);
            a[3 + 2 * k].f = static_cast<float>(distorted ? velloran::engine::kUnsolvedMark
                                                          : (*arrays[k])[num].im);
        }
        if (distorted)
            Tell(Sprintf("Point %d is distorted by the time-domain gate of %g ns of "
                         "the gated response/isolation correction: its S-parameters "
                         "are marked (9999).",
                         num, line->calibration.gateSpan));
        result = 0;
        return au::kOk;
    }
    case 10:
    case 12: {
        // Sent, then read back: a value the analyzer did not take is a failure, and the
        // channel keeps what the analyzer holds.
        const bool bandwidth = dispId == 10;
        const double asked = a[0].f;
        // An infinite value would pass any read-back comparison: it is no setting at all.
        if (!std::isfinite(asked)) {
            Tell(bandwidth ? "The IF bandwidth must be a number."
                           : "The source power must be a number.");
            return au::kOk;
        }
        line = ChannelWithAnalyzer(doc_);
        if (!line) {
            return au::kOk;
        }
        IMeas& meas = *line->instrument;
        line->ClearInstrumentFailure();
        const int sent = bandwidth ? meas.SetIFBW(asked) : meas.SetPower(asked);
        double held = asked;
        const int read = bandwidth ? meas.ReadIFBW(&held) : meas.ReadPower(&held);
        const char* what = bandwidth ? "IF bandwidth" : "source power";
        const char* unit = bandwidth ? "Hz" : "dBm";
        if (read != 0 || !std::isfinite(held)) {
            Tell(WithCause(Sprintf("The analyzer did not report its %s after it was set to %g %s.",
                                   what, asked, unit),
                           *line));
            return au::kOk;
        }
        (bandwidth ? line->sweep.ifBandwidth : line->sweep.sourcePower) = held;
        if (!Took(held, asked)) {
            Tell(Sprintf("The analyzer did not take the %s of %g %s: it holds %g %s.", what, asked,
                         unit, held, unit));
            return au::kOk;
        }
        if (sent != 0) {
            Tell(WithCause(Sprintf("The analyzer reported a failure when its %s was set to %g %s.",
                                   what, asked, unit),
                           *line));
            return au::kOk;
        }
        result = 0;
        return au::kOk;
    }
    case 11:
    case 13: {
        line = ChannelWithAnalyzer(doc_);
        if (!line) {
            return au::kOk;
        }
        // A read that fails leaves the caller's value and the channel's setting as they were.
        const bool bandwidth = dispId == 11;
        double value = a[0].f;
        line->ClearInstrumentFailure();
        const int read =
            bandwidth ? line->instrument->ReadIFBW(&value) : line->instrument->ReadPower(&value);
        if (read != 0 || !std::isfinite(value)) {
            Tell(WithCause(Sprintf("The analyzer did not report its %s.",
                                   bandwidth ? "IF bandwidth" : "source power"),
                           *line));
            return au::kOk;
        }
        (bandwidth ? line->sweep.ifBandwidth : line->sweep.sourcePower) = value;
        a[0].f = static_cast<float>(value);
        result = 0;
        return au::kOk;
    }
    case 14:
        // A model outside the ten changes nothing.
        if (!line) {
            Tell("There is no active channel.");
        } else if (a[0].l < 0 || a[0].l > 9) {
            Tell(Sprintf("The model %d is not one of 0 to 9.", a[0].l));
        } else {
            line->options.model = a[0].l;
            result = 0;
        }
        return au::kOk;
    case 15:
        if (line) {
            a[0].l = line->options.model;
        }
        result = 0;
        return au::kOk;
    case 16:
    case 17:
    case 18:
    case 19: {
        // The GRL steps answer their own success: 1 done, 0 not done.
        bool done = false;
        line = ChannelWithAnalyzer(doc_);
        if (!line) {
            // Told why.
        } else if (dispId == 19 && !line->calibration.timeDomainChosen) {
            // No method of this interface sets the search window and the gate: the defaults
            // need not hold the plate's echo, and a gate that misses it makes a calibration
            // wrong for the fixture that still completes.
            Tell(kGrlNeedsTimeDomain);
        } else {
            line->ClearInstrumentFailure();
            std::string why;
            done = dispId == 16   ? line->GetCalForGrl(&why)
                   : dispId == 17 ? line->MeasureGrlPlate()
                   : dispId == 18 ? line->MeasureGrlEmpty()
                                  : line->ComputeGrl();
            // A step not done says why (ComputeGrl tells its own).
            if (!done && dispId == 16)
                Tell(WithCause(why, *line));
            if (!done && (dispId == 17 || dispId == 18))
                Tell(WithCause(dispId == 17 ? "The metal plate was not measured."
                                            : "The empty fixture was not measured.",
                               *line));
            // Each step changes the channel's calibration: closing must ask to save it. The
            // computed calibration is kept in the chart view, as the menu's calibrations are.
            if (done)
                doc_.SetModifiedFlag(true);
            if (done && dispId == 19) {
                doc_.StoreCalibration(*line);
                // The menu's road asks whether to apply the gated response/isolation
                // correction; this one takes the calibration's own choice, and says so.
                if (line->calibration.gatedCalArmed)
                    Tell(kGrlGatedCorrectionOn);
            }
        }
        result = done ? 1 : 0;
        return au::kOk;
    }
    case 20:
    case 21:
        result = frame::automation::MainWindowResult(dispId == 20 ? doc_.Host().ShowMainWindow()
                                                                  : doc_.Host().HideMainWindow());
        return au::kOk;
    case 22:
        result = doc_.AutomationActivate(a[0].l);
        return au::kOk;
    case 23: {
        std::string name;
        if (doc_.Host().GetTraceLabel(a[0].l, name)) {
            a[1].s = name;
            result = 0;
        } else {
            Tell(Sprintf("There is no trace %d on the charts.", a[0].l));
        }
        return au::kOk;
    }
    case 24: {
        double x = 0, value = 0;
        if (a[1].l < 0 || a[1].l > 9) {
            Tell(Sprintf("The marker %d is not one of 0 to 9.", a[1].l));
        } else if (!doc_.Host().GetMarkerData(a[0].l, a[1].l, x, value)) {
            Tell(Sprintf("There is no trace %d on the charts.", a[0].l));
        } else if (!std::isfinite(value)) {
            Tell(Sprintf("Trace %d holds no data at its marker %d.", a[0].l, a[1].l));
        } else {
            a[2].f = static_cast<float>(x);
            a[3].f = static_cast<float>(value);
            result = 0;
        }
        return au::kOk;
    }
    case 25: {
        int limit = 0;
        if (doc_.Host().GetLimitTestResult(a[0].l, limit)) {
            a[1].l = limit;
            result = 0;
        } else {
            Tell(Sprintf("There is no trace %d on the charts.", a[0].l));
        }
        return au::kOk;
    }
    default:
        return au::kMemberNotFound;
    }
}
