// The "Measure" and "Calibration" menu entries: the document's checks, the channel's
// sequence, and the record of a new measurement in the command history.

#include "app/document/CallWizardRunner.h"
#include "app/document/DocumentCommands.h"
#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "app/document/TamrixDocCalibration.h"
#include "app/frame/FrameAutomation.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <cstdint>
#include <ctime>

namespace op = velloran::op;

bool CTamrixDoc::MeasureChannel(CLine& line) {
    const bool gated = line.calibration.gatedCalArmed;
    if (gated && instrument) {
        instrument->GateOn();
    }
    const bool taken = line.Measure();
    // Continuous sweeping is resumed whether or not the measurement succeeded, unless the document
    // is set to single sweep. It comes before GateOff, and instrument is tested again at each
    // step.
    if (instrument && !IsSingleSweep()) {
        instrument->Continous();
    }
    if (gated && instrument) {
        instrument->GateOff(); // also after a failed measurement
    }
    // Only data actually taken goes into the command history and redraws the views; a failed
    // measurement leaves no entry to undo.
    if (taken) {
        host_->ExecuteActiveMeasurement("Trigger Measurement", line.GetChannelNumber());
        UpdateAllViews(nullptr);
    }
    return taken;
}

// Returns 0 on success and 1 for every other outcome: no connection, settings not agreed, no
// active channel, nothing selected or a failed measurement. Trigger scope 0 measures the active
// channel alone; any other value measures the selected channels.
long CTamrixDoc::TriggerMeasurement() {
    if (!EnsureInstrumentConnected()) {
        return 1;
    }
    // Set before anything is measured, so the document counts as modified even when the
    // measurement then fails.
    SetModifiedFlag(true);
    op::WaitCursor wait;
    if (channels.GetTriggerScope() == 0) {
        CLine* line = channels.GetActiveChannel();
        if (line && MeasureChannel(*line)) {
            return 0;
        }
        // CheckInstrumentLost goes first because it shows its own message when the analyzer is
        // gone; the channel's failure text follows only if the analyzer still answers. It also
        // runs when there is no active channel.
        if (!CheckInstrumentLost("Trigger Measurement") && line) {
            line->TellInstrumentFailure("Trigger Measurement");
        }
        return 1;
    }
    // Every selected channel in turn; the switches are not undoable on their own.
    const int active = channels.GetActiveChannelNumber();
    bool failed = false;
    // The numbers are gathered before any switch, which keeps the walk over the channel iterator
    // apart from SetActiveChannel and the measurements. With channel 1 active and 2 and 4
    // selected, the loop below measures 2, then 4, and channel 1 is made active again at the end.
    std::vector<int> selected;
    channels.ResetIterator();
    while (channels.MoveNext()) {
        const int number = channels.GetCurrentNumber();
        if (const CLine* line = channels.GetChannel(number); line && line->IsChannelSelected()) {
            selected.push_back(number);
        }
    }
    if (selected.empty()) {
        ShowMessageBox(frame::automation::kNoChannelSelected, "Trigger Measurement", op::kOk);
        return 1;
    }
    for (int number : selected) {
        if (number != channels.GetActiveChannelNumber()) {
            channels.SetActiveChannel(number);
        }
        CLine* line = channels.GetActiveChannel();
        // The first failure ends the run and the channels after it are not measured. The failed
        // channel stays active, which the failure message below depends on.
        if (!line || !MeasureChannel(*line)) {
            failed = true;
            break;
        }
    }
    if (failed && CheckInstrumentLost("Trigger Measurement")) {
        return 1; // offline now: the channels stay as they are
    }
    // Must come before the original channel is restored: GetActiveChannel still gives the channel
    // that failed, so the message is told by the right one.
    if (failed) {
        if (CLine* line = channels.GetActiveChannel()) {
            line->TellInstrumentFailure("Trigger Measurement");
        }
    }
    if (active != channels.GetActiveChannelNumber()) {
        channels.SetActiveChannel(active);
    }
    return failed ? 1 : 0;
}

void CTamrixDoc::OnTriggerMeasurement() {
    TriggerMeasurement();
}

// A false step result covers a failed step as well as a missing channel. The analyzer is queried
// only then, and the channel's own failure text is shown only when the analyzer is still there.
void CTamrixDoc::OnRetrieve() {
    if (!EnsureInstrumentConnected()) {
        return;
    }
    if (!RunActiveChannelStep("Retrieve Measurement", &CLine::Retrieve) &&
        !CheckInstrumentLost("Retrieve Measurement")) {
        if (CLine* line = channels.GetActiveChannel()) {
            line->TellInstrumentFailure("Retrieve measurements");
        }
    }
}

void CTamrixDoc::OnRetrieveWithPause() {
    // OnRetrieve takes no argument, so the wish to pause travels in this member. It is lowered
    // again after the call, whichever way OnRetrieve returned, so that a later plain retrieve does
    // not pause.
    retrieveWithPause = true;
    OnRetrieve();
    retrieveWithPause = false;
}

// Asks for no connection, unlike the retrieve entries. The result is dropped: a false step adds no
// history entry and shows no message here.
void CTamrixDoc::OnRecalculate() {
    RunActiveChannelStep("Recalculate", &CLine::Recalculate);
}

// Runs one member function of the active channel and does the document's bookkeeping around it:
// modified flag, views, then history under name. The views are refreshed even when the step fails.
// Returns false when there is no active channel.
bool CTamrixDoc::RunActiveChannelStep(const char* name, bool (CLine::*step)()) {
    SetModifiedFlag(true);
    CLine* line = channels.GetActiveChannel();
    if (!line) {
        return false;
    }
    const bool done = (line->*step)();
    UpdateAllViews(nullptr);
    // A step that failed or was cancelled kept the previous measurement: nothing new to
    // record.
    if (done) {
        host_->ExecuteActiveMeasurement(name, line->GetChannelNumber());
    }
    return done;
}

void CTamrixDoc::OnSelectCalSet() {
    if (!EnsureInstrumentConnected()) {
        return;
    }
    SetModifiedFlag(true);
    CLine* line = channels.GetActiveChannel();
    if (!line) {
        return;
    }
    if (!line->InstrumentModule().has(CLine::ModuleCapability::CalSetSelection)) {
        ShowMessageBox("This menu item is not supported on your analyzer/card.  Manually select "
                       "the desired Cal Set.",
                       "Lumex", op::kOk);
        return;
    }
    // Reached only after EnsureInstrumentConnected returned true, which is why instrument is used
    // without a null test. The settings check must follow the selection, since it compares the
    // channel with the analyzer as the selection left it.
    instrument->CorrectionOff();
    line->SelectCalSet();
    line->VerifyInstrumentSettings("The instrument settings do not correspond to the software "
                                   "settings.  The software will be reset.",
                                   true, true);
    UpdateAllViews(nullptr);
}

// ---- Calibration entries ------------------------------------------------------------------

// One check of a calibration entry: when test fails, text is shown and the entry ends.
struct CTamrixDoc::CalibrationCheck {
    bool (*test)(const CLine&);
    const char* text;
};

namespace {

// Holder type 2 is the one the messages call 'Freespace'. The same test guards the calibration
// entries and enables their menu items, so the two cannot disagree.
bool FreeSpace(const CLine& l) {
    return l.holder.holderType == 2;
}
bool NotForwardOnly(const CLine& l) {
    return l.options.forwardOnly == 0;
}
// The option is stored the other way round from the menu text: 'Omit calibration check' switched
// on means checkCalibration is false.
bool CheckOn(const CLine& l) {
    return l.options.checkCalibration;
}
bool Corrugated(const CLine& l) {
    return l.holder.holderType == 3;
}

constexpr const char* kGrlHolder =
    "The sample holder type must be set to 'Freespace' to do a GRL calibration.  You can make "
    "this change by going to the 'Measure' menu and selecting 'Define measurement'.";

} // namespace

// Common path of the calibration entries: connect, run the checks, find the wizard, run the
// sequence, store the result. True only when the sequence finished and StoreCalibration was
// called.
bool CTamrixDoc::RunCalibrationEntry(const CalibrationCheck* checks, int count, const char* name,
                                     CalibrationSequence sequence) {
    if (!EnsureInstrumentConnected()) {
        return false;
    }
    SetModifiedFlag(true);
    CLine* line = channels.GetActiveChannel();
    if (!line) {
        return false;
    }
    // Checks run in table order and stop at the first that fails, so the operator gets one message
    // at a time. With holder type 3 and forward only set, a GRL entry shows just the holder text.
    for (int i = 0; i < count; ++i) {
        if (!checks[i].test(*line)) {
            ShowMessageBox(checks[i].text, "Lumex", op::kOk);
            return false;
        }
    }
    velloran::calwizard::WizardRunner* wizard = host_->CalibrationRunner();
    if (wizard == nullptr) {
        // A program without the calibration sheet cannot run the wizard: say so rather than
        // let the operator take a calibration for made.
        ShowMessageBox(std::string(name) + " is not available in this version.", "Lumex",
                       op::kOk | op::kIconExclamation);
        return false;
    }
    // Both objects live on this stack frame and the host keeps references to the document and
    // channel, so a sequence may use them only until it returns.
    DocumentCalSetHost calSetHost(*this, *line);
    CallWizardRunner runner(*wizard);
    // An unfinished sequence stores nothing. A message appears here only if the analyzer no longer
    // answers.
    if (!sequence(*line, calSetHost, runner)) {
        CheckInstrumentLost(name);
        return false;
    }
    StoreCalibration(*line);
    return true;
}

// Does nothing without a view, so neither the data nor the time stamp is stored then. The stamp is
// the current time in whole seconds, widened to 64 bits.
void CTamrixDoc::StoreCalibration(CLine& line) {
    if (!host_->HasView()) {
        return;
    }
    StoreCalibrationData(line, static_cast<std::int64_t>(std::time(nullptr)));
    host_->RefreshChannelTraces(line.GetChannelNumber());
    UpdateAllViews(nullptr);
}

void CTamrixDoc::OnGatedResponseIsolationCal() {
    static const CTamrixDoc::CalibrationCheck checks[] = {
        {FreeSpace, "The sample holder type must be set to 'Freespace' to do a gated "
                    "response/isolation calibration.  You can make this change by going to the "
                    "'Measure' menu and selecting 'Define measurement'."},
        {NotForwardOnly, "The 'Forward only' choice must be reset in order to perform a gated "
                         "response/isolation calibration.  It can be set after the calibration "
                         "is completed."},
        {CheckOn, "The 'Omit calibration check' choice must be reset in order to perform a gated "
                  "response/isolation calibration."},
    };
    // The count must match the length of the table, because RunCalibrationEntry indexes it without
    // any other bound.
    RunCalibrationEntry(checks, 3, "The gated response/isolation calibration",
                        GatedResponseIsolationSequence);
}

void CTamrixDoc::OnGrlFromCalSet() {
    GrlFromCalSet();
}

// Separate from the menu handler so that a caller can learn whether the calibration was completed.
bool CTamrixDoc::GrlFromCalSet() {
    static const CTamrixDoc::CalibrationCheck checks[] = {
        {FreeSpace, kGrlHolder},
        {NotForwardOnly, "The 'Forward only' choice must be reset in order to perform a GRL "
                         "calibration.  You can make this change by going to the 'Measure' "
                         "menu."},
        {CheckOn, "The 'Omit calibration check' choice must be reset in order to perform a GRL "
                  "calibration.  You can make this change by going to the 'Measure' menu."},
    };
    return RunCalibrationEntry(checks, 3, "The GRL calibration", GrlFromCalSetSequence);
}

void CTamrixDoc::OnOneTierGrl() {
    static const CTamrixDoc::CalibrationCheck checks[] = {
        {FreeSpace, kGrlHolder},
        {NotForwardOnly,
         "The 'Forward only' choice must be reset in order to perform a GRL calibration."},
        {CheckOn, "The 'Omit calibration check' choice must be reset in order to perform a GRL "
                  "calibration."},
    };
    RunCalibrationEntry(checks, 3, "The one-tier GRL calibration", OneTierGrlSequence);
}

void CTamrixDoc::OnTransmissionResponseIsolationCal() {
    // This calibration has no preconditions of its own; with a count of 0 the null table is never
    // read.
    RunCalibrationEntry(nullptr, 0, "The transmission response/isolation calibration",
                        TransmissionResponseIsolationSequence);
}

void CTamrixDoc::OnCorrugatedResponseCal() {
    static const CTamrixDoc::CalibrationCheck checks[] = {
        {Corrugated, "The sample holder type must be set to 'Corrugated circular waveguide' to "
                     "do this response calibration.  You can make this change by going to the "
                     "'Measure' menu and selecting 'Define measurement'."},
        {CheckOn, "The 'Omit calibration check' choice must be reset in order to perform this "
                  "response calibration."},
    };
    RunCalibrationEntry(checks, 2, "The response calibration", CorrugatedResponseSequence);
}

void CTamrixDoc::OnApplyGatedResponseIsolation() {
    if (!EnsureInstrumentConnected()) {
        return;
    }
    SetModifiedFlag(true);
    CLine* line = channels.GetActiveChannel();
    if (!line) {
        return;
    }
    if (!line->calibration.calibratedAtFixture) {
        ShowMessageBox("A gated response isolation calibration needs to be performed before it "
                       "can be used.",
                       "Gated resp/isol", op::kOk);
        return;
    }
    // Only the flag changes here. MeasureChannel reads it at its next call and then switches the
    // gate around the measurement.
    line->calibration.gatedCalArmed = !line->calibration.gatedCalArmed;
}

void CTamrixDoc::OnUpdateFreeSpaceCalibration(velloran::ui::CommandUi& ui) {
    if (const CLine* line = channels.GetActiveChannel()) {
        ui.Enable(FreeSpace(*line));
    }
}

// The check mark needs both the free-space holder and the armed flag. With another holder the item
// is greyed and unmarked while the flag keeps its value; with no active channel the item is left
// untouched.
void CTamrixDoc::OnUpdateApplyGatedResponseIsolation(velloran::ui::CommandUi& ui) {
    if (const CLine* line = channels.GetActiveChannel()) {
        const bool on = FreeSpace(*line);
        ui.Enable(on);
        ui.SetCheck(on && line->calibration.gatedCalArmed);
    }
}

void CTamrixDoc::OnUpdateCorrugatedResponseCal(velloran::ui::CommandUi& ui) {
    if (const CLine* line = channels.GetActiveChannel()) {
        ui.Enable(Corrugated(*line));
    }
}
