// What the automation interface asks of the document beyond reading a channel: the sweep and
// sample-holder setters, the setup files, the GRL calibration and channel activation.

#include "app/channel/ActiveChannelCommand.h"
#include "app/document/TamrixDoc.h"
#include "model/command/CommandHistory.h"
#include "platform/operator/Operator.h"

#include <cmath>

namespace op = velloran::op;

namespace {

// A path handed in from outside: at most 1999 characters reach the program.
std::string AutomationPath(const std::string& text) {
    return text.substr(0, 1999);
}

} // namespace

std::int32_t CTamrixDoc::AutomationSetMeasurement(double start, double stop, int points, int mode) {
    CLine* line = channels.GetActiveChannel();
    // A sweep the channel cannot hold changes nothing.
    if (!line || points < 1 || (mode != LINEAR_SWEEP && mode != LOG_SWEEP) ||
        !std::isfinite(start) || !std::isfinite(stop) || start <= 0 || stop <= 0) {
        return 1;
    }
    line->SetStartFrequency(start);
    line->SetStopFrequency(stop);
    line->sweep.numPoints = points;
    line->sweep.sweepType = mode;
    line->BuildFrequencyList();
    op::WaitCursor wait;
    line->SetupInstrument();
    line->VerifyInstrumentSettings(kSetupChangedMessage, true, false);
    return 0;
}

std::int32_t CTamrixDoc::AutomationSetSampleHolder(double length, double distance, double thickness,
                                                   int unit, int type, double cutoff) {
    CLine* line = channels.GetActiveChannel();
    const bool finite = std::isfinite(length) && std::isfinite(distance) &&
                        std::isfinite(thickness) && std::isfinite(cutoff);
    // Units 0 to 3 are named, 4 is the metre; holder types 0 to 3.
    if (!line || !finite || unit < 0 || unit > 4 || type < 0 || type > kCorrugatedWaveguideHolder) {
        return 1;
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

void CTamrixDoc::AutomationPerformGrlCal() {
    CLine* line = channels.GetActiveChannel();
    if (line) {
        line->calibration.uploadCalSetSilently = true;
    }
    const int number = line ? line->GetChannelNumber() : 0;
    OnGrlFromCalSet();
    // The calibration may have replaced the channels: clear the mark only on one that exists.
    if (CLine* still = channels.GetChannel(number); still && still == line) {
        still->calibration.uploadCalSetSilently = false;
    }
}

std::int32_t CTamrixDoc::AutomationOpenSetupFile(const std::string& file) {
    const std::string path = AutomationPath(file);
    CLine* line = channels.GetActiveChannel();
    const int number = line ? line->GetChannelNumber() : 0;
    if (line) {
        line->calibration.uploadCalSetSilently = true;
    }
    const bool opened = host_->OpenDocumentFile(*this, path);
    if (CLine* still = channels.GetChannel(number); still && still == line) {
        still->calibration.uploadCalSetSilently = false;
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
    saveFailureTold = false;
    const bool saved = OnSaveDocument(AutomationPath(file));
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

void CTamrixDoc::AutomationActivate(int channel) {
    GetCommandHistory().Execute(new CActiveChannelCommand(channel, channels));
}

bool DocumentHost::OpenDocumentFile(CTamrixDoc& document, const std::string& path) {
    return document.OnOpenDocument(path);
}
