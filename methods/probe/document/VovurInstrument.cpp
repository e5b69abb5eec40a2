// The probe document's analyzer: its side of the frame's connection (its form of the
// selection, the hand-over to the active channel), the measurement over the selected channels,
// the uploads and the Preferences menu's analyzer entries.

#include "app/frame/FrameAutomation.h"
#include "app/frame/InstrumentToggles.h"
#include "instruments/core/IMeas.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "methods/probe/document/VovurDoc.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"

#include <vector>

namespace op = velloran::op;

void CVovurDoc::ReadInstrumentSettings() {
    connection_.ReadSettings();
}

void CVovurDoc::WriteInstrumentSettings() {
    connection_.WriteSettings();
}

// The braces fill the selection by position, so the order here must stay that of the struct's
// members: card class, card address, instrument class, instrument address. SetSelection is the way
// back into the same four fields.
frame::InstrumentSelection CVovurDoc::Selection() const {
    return {cardClsid, cardAddress, instrumentClsid, instrumentAddress};
}

void CVovurDoc::SetSelection(const frame::InstrumentSelection& selection) {
    cardClsid = selection.cardClsid;
    cardAddress = selection.cardAddress;
    instrumentClsid = selection.instrumentClsid;
    instrumentAddress = selection.instrumentAddress;
}

// The port count describes the connected analyzer, so it falls back to 0 together with the
// connection.
void CVovurDoc::ReleaseInstrument() {
    connection_.ReleaseInstrument();
    portCount = 0;
}

// Takes the analyzer away from the active channel without ending the connection itself;
// ReleaseInstrument does that. Without an active channel only the port count is reset.
void CVovurDoc::LetGoInstrument() {
    if (CProbe* probe = Active())
        probe->ClearInstrument();
    portCount = 0;
}

// Gives the connected analyzer to the active channel, since the measurement and the uploads reach
// it through the channel. The ports are asked for only when the channel's module is one of the two
// kinds tested here.
void CVovurDoc::InstrumentConnected() {
    if (CProbe* probe = Active()) {
        probe->SetInstrument(instrument);
        if (probe->IsModule5F6A() || probe->IsModule6E()) {
            int ports = 0;
            // A return of 0 means the count was read. The local variable keeps a failed call from
            // overwriting portCount.
            if (instrument->GetPortCount(&ports) == 0)
                portCount = ports;
        }
    }
}

void CVovurDoc::InstrumentFailed() {
    portCount = 0;
}

bool CVovurDoc::ConnectInstrument() {
    return connection_.Connect();
}

// Runs once a connection stands. previousId is the analyzer's id from before the connection, which
// the channel needs in order to restore its settings after InitInstrument; the two calls must keep
// this order. The pane and the views are refreshed even when there is no active channel to set up.
void CVovurDoc::SetupInstrumentAfterConnect(const std::string& previousId) {
    if (CProbe* probe = Active()) {
        probe->ShowStatus("Setting up instrument.", probe->InstrumentId());
        probe->InitInstrument();
        probe->RestoreAfterLoad(previousId);
        probe->CloseStatusDialog();
    }
    host_->UpdateInstrumentPane();
    UpdateAllViews(nullptr);
}

// Without an active channel there is no setup to compare, and that counts as verified.
bool CVovurDoc::VerifyInstrumentSetup(const std::string& message) {
    CProbe* probe = Active();
    return probe == nullptr || probe->VerifyInstrumentSettings(message);
}

// True means an analyzer is connected and its setup was verified or has just been made. One
// already connected is only verified; otherwise the operator must agree before a connection is
// tried, and a refusal or a failed connection gives false.
bool CVovurDoc::EnsureInstrument() {
    if (instrument)
        return VerifyInstrumentSetup(kSetupChangedMessage);
    if (!frame::InstrumentConnection::AgreedToConnect())
        return false;
    // Read before connecting, because afterwards the id may be that of the new analyzer.
    const std::string previous = GetInstrumentId();
    op::WaitCursor wait;
    if (!ConnectInstrument())
        return false;
    host_->UpdateInstrumentPane();
    SetupInstrumentAfterConnect(previous);
    return true;
}

// The active channel lets go of the analyzer first, so it does not keep one whose connection has
// been released.
void CVovurDoc::DisconnectInstrument() {
    if (CProbe* probe = Active())
        probe->ClearInstrument();
    ReleaseInstrument();
}

// ---- Measurement -------------------------------------------------------------------------

bool CVovurDoc::MeasureChannel(CProbe& probe) {
    const bool measured = probe.Measure(probe.m_bShowPrompt);
    namespace key = velloran::registry::instrument;
    // The default stands when the store holds no value for the setting.
    std::uint32_t single = key::kSingleSweepDefault;
    store_.getDword(std::string(velloran::registry::kInstrumentKey), key::kSingleSweep, single);
    // With single sweep off, the analyzer goes back to sweeping continuously, after a failed
    // measurement as well as a good one; that is why the result is held until the end.
    if (instrument && single == 0)
        instrument->Continous();
    return measured;
}

// Returns 0 when everything asked for was measured and 1 otherwise. A non-zero trigger scope
// measures the selected channels, a zero scope only the active one.
std::int32_t CVovurDoc::TriggerProbe() {
    if (!EnsureInstrument())
        return 1;
    SetModifiedFlag(true);
    op::WaitCursor wait;
    if (channels.GetTriggerScope() != 0) {
        const int remembered = channels.GetActiveChannelNumber();
        // The numbers are collected before the first measurement, so the channel iterator is
        // finished with by the time the active channel starts to change.
        std::vector<int> selected;
        channels.ResetIterator();
        while (channels.MoveNext())
            if (channels.GetChannel(channels.GetCurrentNumber())->IsChannelSelected())
                selected.push_back(channels.GetCurrentNumber());
        if (selected.empty()) {
            op::Current().MessageBox(frame::automation::kNoChannelSelected, "Trigger Measurement",
                                     op::kOk);
            return 1;
        }
        std::int32_t result = 0;
        for (int number : selected) {
            // The channel is made active first and then measured through Active(). The first
            // failure ends the run: with 1, 3 and 4 selected and 3 failing, 1 is recorded, 3 and 4
            // are not, and the result is 1.
            channels.SetActiveChannel(number);
            CProbe* probe = Active();
            if (!MeasureChannel(*probe)) {
                op::NoteForCall("The measurement of channel " + std::to_string(number) +
                                " failed.");
                result = 1;
                break;
            }
            RecordMeasurement(number);
        }
        // Reached after a failure too, so the operator's active channel comes back either way.
        channels.SetActiveChannel(remembered);
        return result;
    }
    CProbe* probe = Active();
    if (probe == nullptr || !MeasureChannel(*probe)) {
        op::NoteForCall("The measurement failed.");
        return 1;
    }
    RecordMeasurement(probe->GetChannelNumber());
    return 0;
}

// ---- Uploads -------------------------------------------------------------------------------

bool CVovurDoc::IsUploadUnsupported() const {
    // Shows the message itself, so a caller only has to return on true. A missing channel gives
    // false, which leaves callers to make their own null check.
    const CProbe* probe = Active();
    if (probe == nullptr || !probe->IsTrekmodModule())
        return false;
    op::Current().MessageBox("The instrument selected does not support this function.",
                             "Upload to analyzer", op::kOk);
    return true;
}

void CVovurDoc::OnUpload(velloran::ui::CommandId id) {
    CProbe* probe = Active();
    if (probe == nullptr || IsUploadUnsupported())
        return;
    // One row ties a command to the channel array it sends and to its texts. An id found in no row
    // does nothing.
    struct Row {
        velloran::ui::CommandId id;
        CData CProbe::*array;
        std::string sent, missing, caption;
    };
    // Built on each call because the texts for the three standards come from the channel.
    const Row rows[] = {
        {vovur::id::kUploadStandard1, &CProbe::m_std1Meas, probe->GetStdSentText(1),
         "The standard 1 data does not exist.", "Upload standard 1 to analyzer"},
        {vovur::id::kUploadStandard2, &CProbe::m_std2Meas, probe->GetStdSentText(2),
         "The standard 2 data does not exist.", "Upload standard 2 to analyzer"},
        {vovur::id::kUploadStandard3, &CProbe::m_std3Meas, probe->GetStdSentText(3),
         "The standard 3 data does not exist.", "Upload standard 3 to analyzer"},
        {vovur::id::kUploadVexaLoad, &CProbe::m_moduleLoad, "Vexa load measurement sent to data.",
         "The Vexa load data does not exist.", "Upload Vexa load to analyzer"},
        {vovur::id::kUploadVexaOpen, &CProbe::m_moduleOpen, "Vexa open measurement sent to data.",
         "The Vexa open data does not exist.", "Upload Vexa open to analyzer"},
        {vovur::id::kUploadVexaShort, &CProbe::m_moduleShort,
         "Vexa short measurement sent to data.", "The Vexa short data does not exist.",
         "Upload Vexa short to analyzer"},
        {vovur::id::kUploadDirectivity, &CProbe::m_ed, "The directivity sent to data.",
         "The directivity data does not exist.", "Upload directivity to analyzer"},
        {vovur::id::kUploadSourceMatch, &CProbe::m_es, "The source match sent to data.",
         "The source match data does not exist.", "Upload source match to analyzer"},
        {vovur::id::kUploadReflectionTracking, &CProbe::m_er,
         "The reflection tracking sent to data.", "The reflection tracking data does not exist.",
         "Upload reflection tracking to analyzer"},
        {vovur::id::kUploadRefreshStandard, &CProbe::m_refreshMeas,
         "The refresh standard sent to data.", "The refresh standard data does not exist.",
         "Upload refresh standard to analyzer"},
    };
    for (const Row& row : rows) {
        if (row.id != id)
            continue;
        if (probe->GetInstrument() == nullptr) {
            op::Current().MessageBox("An instrument is required for this function.", row.caption,
                                     op::kOk);
            return;
        }
        CData& array = probe->*row.array;
        // Only an array with one value per sweep point is sent. With m_nPoints at 201, an array of
        // 201 goes out, while one of 0 or 101 brings the "does not exist" text.
        if (array.GetSize() == probe->m_nPoints) {
            probe->GetInstrument()->DownloadData(&array);
            op::Current().MessageBox(row.sent, row.caption, op::kOk);
        } else {
            op::Current().MessageBox(row.missing, row.caption, op::kOk);
        }
        return;
    }
}

void CVovurDoc::OnTurnCalibration(velloran::ui::CommandId id) {
    const bool on = id == vovur::id::kTurnCalibrationOn;
    const std::string caption = on ? "Turn calibration on" : "Turn calibration off";
    CProbe* probe = Active();
    // Asked before the instrument check, so the operator sees one message and not two.
    if (IsUploadUnsupported())
        return;
    if (probe == nullptr || probe->GetInstrument() == nullptr) {
        op::Current().MessageBox("An instrument is required for this function.", caption, op::kOk);
        return;
    }
    if (!on) {
        probe->GetInstrument()->CorrectionOff();
        return;
    }
    // A non-zero return means the analyzer did not turn its correction on.
    if (probe->GetInstrument()->CorrectionOn() != 0)
        op::Current().MessageBox("A calibration could not be turned on..", caption, op::kOk);
}

void CVovurDoc::OnAnalyzerDisplay(velloran::ui::CommandId id) {
    struct Row {
        velloran::ui::CommandId id;
        const char* caption;
        // A pointer to the analyzer's operation lets the three commands share one instrument check
        // and one call.
        int (IMeas::*operation)();
    };
    static constexpr Row kRows[] = {
        {vovur::id::kUploadDataToMemory, "Data to memory", &IMeas::DataToMemory},
        {vovur::id::kUploadDataDivMemory, "Data divided by memory", &IMeas::DataDivMemory},
        {vovur::id::kUploadDataTrace, "Data trace", &IMeas::DisplayData},
    };
    CProbe* probe = Active();
    if (IsUploadUnsupported())
        return;
    for (const Row& row : kRows) {
        if (row.id != id)
            continue;
        if (probe == nullptr || probe->GetInstrument() == nullptr) {
            op::Current().MessageBox("An instrument is required for this function.", row.caption,
                                     op::kOk);
            return;
        }
        (probe->GetInstrument()->*row.operation)();
        return;
    }
}

// ---- Preferences ---------------------------------------------------------------------------

void CVovurDoc::OnWorkOffline() {
    // The direction depends on whether the active channel holds an analyzer now, not on the stored
    // "Offline" value. Going online stores 0 only after EnsureInstrument succeeds, so a refused or
    // failed connection leaves the stored value alone.
    const CProbe* probe = Active();
    if (probe != nullptr && probe->GetInstrument() != nullptr) {
        DisconnectInstrument();
        host_->UpdateInstrumentPane();
        profile_.WriteInt(kPreferences, "Offline", 1);
    } else if (EnsureInstrument()) {
        profile_.WriteInt(kPreferences, "Offline", 0);
    }
}

void CVovurDoc::OnUpdateWorkOffline(velloran::ui::CommandUi& ui) {
    const CProbe* probe = Active();
    // The same test as in OnWorkOffline, so the check mark shows which way the command will go.
    ui.SetCheck(probe == nullptr || probe->GetInstrument() == nullptr);
}

void CVovurDoc::OnAlwaysPresetInstrument() {
    frame::ToggleInstrumentValue(store_, velloran::registry::instrument::kAlwaysPresetInstrument);
}

void CVovurDoc::OnUpdateAlwaysPresetInstrument(velloran::ui::CommandUi& ui) {
    ui.SetCheck(frame::InstrumentToggleSet(
        store_, velloran::registry::instrument::kAlwaysPresetInstrument));
}

void CVovurDoc::OnSingleSweep() {
    // MeasureChannel reads this value from the store after each measurement, so a change applies
    // without reconnecting.
    frame::ToggleInstrumentValue(store_, velloran::registry::instrument::kSingleSweep);
}

void CVovurDoc::OnUpdateSingleSweep(velloran::ui::CommandUi& ui) {
    ui.SetCheck(frame::InstrumentToggleSet(store_, velloran::registry::instrument::kSingleSweep));
}

void CVovurDoc::OnGoToLocal() {
    if (instrument != nullptr)
        instrument->Local();
}

void CVovurDoc::OnResetFactoryDefault() {
    ResetDocument();
    // A missing "Offline" entry reads as 0 and therefore connects. Unlike EnsureInstrument, this
    // path does not ask the operator first.
    if (profile_.GetInt(kPreferences, "Offline", 0) == 1)
        return;
    const std::string previous = GetInstrumentId();
    if (ConnectInstrument()) {
        host_->UpdateInstrumentPane();
        SetupInstrumentAfterConnect(previous);
    }
}
