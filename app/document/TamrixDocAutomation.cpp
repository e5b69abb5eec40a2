// What the automation interface asks of the document beyond reading a channel: the sweep and
// sample-holder setters, the setup files, the GRL calibration and channel activation. A
// refusal's reason goes into the answer of the call (CallOperator.h).

#include "app/channel/ActiveChannelCommand.h"
#include "app/document/TamrixDoc.h"
#include "app/frame/FrameAutomation.h"
#include "model/command/CommandHistory.h"
#include "engine/line/LineUnits.h"
#include "engine/line/SampleHolder.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"

#include <cmath>

namespace op = velloran::op;

namespace {

// A refusal: its reason goes into the answer of the call from outside.
std::int32_t Refuse(const std::string& reason) {
    op::NoteForCall(reason);
    return 1;
}

// "1.5 GHz"
std::string FrequencyText(double hertz) {
    double scaled = hertz;
    const std::string unit = ScaleFrequency(scaled);
    return velloran::text::Sprintf("%.10g %s", scaled, unit.c_str());
}

} // namespace

std::int32_t CTamrixDoc::AutomationSetMeasurement(double start, double stop, int points, int mode) {
    CLine* line = channels.GetActiveChannel();
    // A sweep the channel cannot hold changes nothing; the sheet's rules and their texts.
    if (!line) {
        return Refuse("There is no active channel.");
    }
    if (!std::isfinite(start) || !std::isfinite(stop) || start <= 0 || stop <= 0) {
        return Refuse("The start and stop frequencies must be numbers greater than zero.");
    }
    if (stop < start) {
        return Refuse("The start frequency must be less than the stop frequency.");
    }
    if (mode != LINEAR_SWEEP && mode != LOG_SWEEP) {
        return Refuse(velloran::text::Sprintf(
            "The sweep type %d is not 0 (linear sweep) or 1 (log sweep).", mode));
    }
    if (points < 1) {
        return Refuse("The number of points must be greater than zero.");
    }
    if (mode == LOG_SWEEP && points <= 10) {
        return Refuse("The number of points must be greater than 10 when the log sweep is used.");
    }
    // An analyzer whose link was lost takes the sweep once it is back; until then the channel
    // keeps its own (the failed connection says why).
    if (InstrumentLost() && !ReconnectLostInstrument()) {
        return 1;
    }
    line = channels.GetActiveChannel();
    line->SetStartFrequency(start);
    line->SetStopFrequency(stop);
    line->sweep.numPoints = points;
    line->sweep.sweepType = mode;
    line->BuildFrequencyList();
    op::WaitCursor wait;
    line->SetupInstrument();
    line->VerifyInstrumentSettings(kSetupChangedMessage, true, false);
    // What the channel holds now (clamped to the analyzer's limits, or taken over from it),
    // and what the analyzer reports where it answers.
    double heldStart = line->sweep.startFrequency * GetFrequencyFactor(line->sweep.startUnit);
    double heldStop = line->sweep.stopFrequency * GetFrequencyFactor(line->sweep.stopUnit);
    int heldPoints = line->sweep.numPoints;
    if (line->instrument) {
        line->instrument->ReadStartFrequency(&heldStart);
        line->instrument->ReadStopFrequency(&heldStop);
        line->instrument->ReadNumPoints(&heldPoints);
    }
    if (std::fabs(heldStart - start) >= 1.0 || std::fabs(heldStop - stop) >= 1.0 ||
        heldPoints != points || line->sweep.sweepType != mode) {
        return Refuse("The analyzer did not take the sweep of " + FrequencyText(start) + " to " +
                      FrequencyText(stop) + velloran::text::Sprintf(", %d points", points) +
                      ": it holds " + FrequencyText(heldStart) + " to " + FrequencyText(heldStop) +
                      velloran::text::Sprintf(", %d points.", heldPoints));
    }
    return 0;
}

std::int32_t CTamrixDoc::AutomationSetSampleHolder(double length, double distance, double thickness,
                                                   int unit, int type, double cutoff) {
    CLine* line = channels.GetActiveChannel();
    if (!line) {
        return Refuse("There is no active channel.");
    }
    if (!std::isfinite(length) || !std::isfinite(distance) || !std::isfinite(thickness) ||
        !std::isfinite(cutoff)) {
        return Refuse("The sample holder's lengths and cutoff frequency must be numbers.");
    }
    // Units 0 to 3 are named, 4 is the metre; holder types 0 to 3.
    if (unit < 0 || unit > 4) {
        return Refuse(velloran::text::Sprintf(
            "The length unit %d is not 0 (inch), 1 (mil), 2 (cm), 3 (mm) or 4 (m).", unit));
    }
    if (type < 0 || type > kCorrugatedWaveguideHolder) {
        return Refuse(velloran::text::Sprintf(
            "The sample holder type %d is not 0 (coax), 1 (waveguide), 2 (free space) or 3 "
            "(corrugated circular waveguide).",
            type));
    }
    // The sheet's rules, with its texts.
    if (type == 1 && !(cutoff > 0.0)) {
        return Refuse("The cutoff frequency must be greater than zero.");
    }
    if (std::string refused = HolderGeometryRefusal(type, unit, length, distance, thickness,
                                                    ModelReadsAirBesideSample(line->options.model));
        !refused.empty()) {
        return Refuse(refused);
    }
    line->holder.holderLength = length;
    line->holder.distanceToSample = distance;
    line->holder.sampleThickness = thickness;
    line->holder.lengthUnit = unit;
    line->holder.holderType = type;
    double scaled = cutoff;
    line->holder.cutoffUnit = ScaleFrequency(scaled);
    line->holder.cutoffFrequency = scaled;
    return 0;
}

std::int32_t CTamrixDoc::AutomationPerformGrlCal() {
    CLine* line = channels.GetActiveChannel();
    if (line) {
        line->calibration.uploadCalSetSilently = true;
    }
    const int number = line ? line->GetChannelNumber() : 0;
    bool made = false;
    {
        const op::OperatorWait interactive;
        made = GrlFromCalSet();
    }
    // The calibration may have replaced the channels: clear the mark only on one that exists.
    if (CLine* still = channels.GetChannel(number); still && still == line) {
        still->calibration.uploadCalSetSilently = false;
    }
    return made ? 0 : Refuse("The GRL calibration was not made.");
}

std::int32_t CTamrixDoc::AutomationOpenSetupFile(const std::string& file) {
    const std::string& path = file;
    if (!frame::automation::FullPathGiven(path)) {
        return 1;
    }
    CLine* line = channels.GetActiveChannel();
    const int number = line ? line->GetChannelNumber() : 0;
    if (line) {
        line->calibration.uploadCalSetSilently = true;
    }
    const int dataFiles = DataFilesTaken();
    const bool opened = host_->OpenDocumentFile(*this, path);
    if (CLine* still = channels.GetChannel(number); still && still == line) {
        still->calibration.uploadCalSetSilently = false;
    }
    if (!opened && DataFilesTaken() > dataFiles) {
        // A data file read into a channel: done, though it is not the document's file.
        UpdateAllViews(nullptr);
        return 0;
    }
    if (!opened) {
        ShowMessageBox("Could not open the setup file.", "Open Automation", op::kOk);
        return 1;
    }
    UpdateAllViews(nullptr);
    return 0;
}

std::int32_t CTamrixDoc::AutomationSaveSetupFile(const std::string& file) {
    // The document keeps its own path and title.
    const std::string path = GetPathName();
    const std::string title = GetTitle();
    if (!frame::automation::FullPathGiven(file)) {
        return 1;
    }
    saveFailureTold = false;
    const bool saved = OnSaveDocument(file);
    Document::SetPathName(path);
    Document::SetTitle(title);
    if (!saved) {
        // The save's own message names the file and the cause; a second one would only
        // repeat that it failed.
        if (!saveFailureTold)
            ShowMessageBox("Could not save the setup file.", "Save Automation", op::kOk);
        saveFailureTold = false;
        return 1;
    }
    UpdateAllViews(nullptr);
    return 0;
}

std::int32_t CTamrixDoc::AutomationActivate(int channel) {
    if (channels.GetChannel(channel) == nullptr) {
        return Refuse(velloran::text::Sprintf("There is no channel %d.", channel));
    }
    GetCommandHistory().Execute(new CActiveChannelCommand(channel, channels));
    return 0;
}

bool NoDocumentHost::OpenDocumentFile(CTamrixDoc& document, const std::string& path) {
    return document.OnOpenDocument(path);
}
