/*
 * Carries out the application's commands on its channels, result slots and analyzer connection. A
 * command is looked up in this class's table, then in the upload table, then in the framework;
 * handlers work on the active channel, the settings or the connection, or have the host open a
 * dialog. Construction reads the instrument settings and resets the document; the first idle step
 * then connects the analyzer, loads the default setup when no file is open, and refreshes the
 * views. The document and its channels each refer to the instrument, so a reset hands the
 * connected one to the new channel.
 */
#include "app/document/TamrixDoc.h"

#include "app/document/CallStepDialog.h"
#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDocUpload.h"
#include "instruments/core/IMeas.h"
#include "model/command/CommandHistory.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"
#include "setup/line/sheet/MeasureStack.h"

#include <cstring>

namespace {

using namespace vudo_cmd;
using velloran::ui::CommandMap;
using velloran::ui::CommandUi;
using velloran::ui::OnCommand;
using velloran::ui::OnUpdate;
namespace op = velloran::op;

// The table is built on the first call and shared by all documents, so its rows name member
// functions and hold no document.
const CommandMap<CTamrixDoc>& Map() {
    using D = CTamrixDoc;
    // The framework's rule, as this map's rows take it.
    constexpr void (D::*kLocked)(CommandUi&) = &D::OnUpdateOperatorLocked;
    static const CommandMap<D> map{
        OnCommand(kAutoscale, &D::OnAutoscale, kLocked),
        OnCommand(kSetScale, &D::OnSetScale),
        OnCommand(kDefaultScale, &D::OnDefaultScale),
        OnCommand(kDataToMemory, &D::OnDataToMemory, kLocked),
        OnCommand(kTraceMath, &D::OnTraceMath, kLocked),
        OnCommand(kSetVerticalScale, &D::OnSetVerticalScale, kLocked),
        OnCommand(kSetHorizontalScale, &D::OnSetHorizontalScale, kLocked),
        OnCommand(kMarker, &D::OnMarker),
        OnCommand(kForwardOnly, &D::OnForwardOnly, &D::OnUpdateForwardOnly),
        OnCommand(kDefineMeasurement, &D::OnDefineMeasurement),
        OnCommand(kSelectInstrument, &D::OnSelectInstrument),
        OnCommand(kToggleSensitivity1, &D::OnToggleSensitivity, &D::OnUpdateToggleSensitivity),
        OnCommand(kToggleSensitivity2, &D::OnToggleSensitivity, &D::OnUpdateToggleSensitivity),
        OnCommand(kOmitCalibrationCheck, &D::OnOmitCalibrationCheck,
                  &D::OnUpdateOmitCalibrationCheck),
        OnCommand(kCalculateFwdRevAvg, &D::OnCalculateFwdRevAvg, &D::OnUpdateCalculateFwdRevAvg),
        OnCommand(kTurnCalibrationOn, &D::OnTurnCalibrationOn),
        OnCommand(kTurnCalibrationOff, &D::OnTurnCalibrationOff),
        OnCommand(kChannels, &D::OnChannels),
        OnCommand(kResetFactoryDefault, &D::OnResetFactoryDefault),
        OnCommand(kSampleThickness, &D::OnSampleThickness),
        OnCommand(kWorkOffline, &D::OnWorkOffline, &D::OnUpdateWorkOffline),
        OnCommand(kAlwaysPresetInstrument, &D::OnAlwaysPresetInstrument,
                  &D::OnUpdateAlwaysPresetInstrument),
        OnCommand(kSingleSweep, &D::OnSingleSweep, &D::OnUpdateSingleSweep),
        OnCommand(kGoToLocal, &D::OnGoToLocal),
        OnCommand(kTriggerMeasurement, &D::OnTriggerMeasurement),
        OnCommand(kRetrieve, &D::OnRetrieve),
        OnCommand(kRetrieveWithPause, &D::OnRetrieveWithPause),
        OnCommand(kRecalculate, &D::OnRecalculate),
        OnCommand(kSelectCalSet, &D::OnSelectCalSet),
        OnCommand(kGatedResponseIsolationCal, &D::OnGatedResponseIsolationCal,
                  &D::OnUpdateFreeSpaceCalibration),
        OnCommand(kGrlFromCalSet, &D::OnGrlFromCalSet, &D::OnUpdateFreeSpaceCalibration),
        OnCommand(kOneTierGrl, &D::OnOneTierGrl, &D::OnUpdateFreeSpaceCalibration),
        OnCommand(kTransmissionResponseIsolationCal, &D::OnTransmissionResponseIsolationCal,
                  &D::OnUpdateFreeSpaceCalibration),
        OnCommand(kApplyGatedResponseIsolation, &D::OnApplyGatedResponseIsolation,
                  &D::OnUpdateApplyGatedResponseIsolation),
        OnCommand(kCorrugatedResponseCal, &D::OnCorrugatedResponseCal,
                  &D::OnUpdateCorrugatedResponseCal),
    };
    return map;
}

// The framework's commands by this application's numbers.
frame::FrameDocumentCommandIds FrameCommands() {
    // The framework carries out these commands itself, once ExecuteCommand has found no row for
    // them in Map().
    frame::FrameDocumentCommandIds ids;
    ids.openDataFile = kOpenDataFile;
    ids.saveAsDefault = kSaveAsDefault;
    ids.resetDefault = kResetDefault;
    ids.alwaysOnTop = kAlwaysOnTop;
    ids.operatorMode = kOperator;
    ids.administrator = kAdministrator;
    return ids;
}

constexpr int kSlotCaptionIds[4] = {CMyTrace::kDataCaptionId, CMyTrace::kMemory1CaptionId,
                                    CMyTrace::kMemory2CaptionId, CMyTrace::kMemory3CaptionId};

} // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
    return op::Current().MessageBox(text, caption, style);
}

CTamrixDoc::CTamrixDoc(velloran::ui::Profile& profile, velloran::registry::Store store,
                       DocumentHost& host)
    : frame::CFrameDocumentOf<CChannelMgr>(this, profile, std::move(store), kDefaultSetupFile,
                                           FrameCommands()),
      host_(&host) {
    SetWindowHost(host_);
    // The + 1 copies the terminating zero, so versionText needs room for the text and one byte
    // more.
    std::memcpy(versionText, kVersionText, std::strlen(kVersionText) + 1);
    ReadInstrumentSettings();
    // Comes last because it already calls the host and works on the channels.
    ResetDocument();
}

CTamrixDoc::~CTamrixDoc() {
    // Goes first, while the channels that may refer to the instrument still exist.
    ReleaseInstrument();
    channels.DeleteAll(); // while the document they know is whole
}

// The base class is told separately, so both must change together. The host is borrowed: it has to
// outlive the document or be replaced here.
void CTamrixDoc::SetHost(DocumentHost& host) {
    host_ = &host;
    SetWindowHost(host_);
}

// The base class calls with a stream alone, and the wrappers add this document. They capture this,
// so they must not be used after the document is gone.
void CTamrixDoc::SetSetupArchiveIo(SetupArchiveIo io) {
    ArchiveIo bound;
    // An empty function is left unwrapped. A wrapper around it would test as set and throw
    // std::bad_function_call when called.
    if (io.load) {
        bound.load = [this, load = std::move(io.load)](std::istream& in) { load(*this, in); };
    }
    if (io.save) {
        bound.save = [this, save = std::move(io.save)](std::ostream& out) { save(*this, out); };
    }
    SetArchiveIo(std::move(bound));
}

void CTamrixDoc::SetSetupFileHooks(SetupFileHooks hooks) {
    FileHooks bound;
    if (hooks.saveFile) {
        bound.saveFile = [this, save = std::move(hooks.saveFile)](const std::string& path) {
            return save(*this, path);
        };
    }
    if (hooks.report) {
        bound.report = [this, report = std::move(hooks.report)](std::exception_ptr error) {
            report(*this, error);
        };
    }
    SetFileHooks(std::move(bound));
}

void CTamrixDoc::SetPrnReader(std::function<bool(CTamrixDoc&, const std::string&)> reader) {
    if (!reader) {
        SetPrnFileReader(nullptr);
        return;
    }
    SetPrnFileReader([this, reader = std::move(reader)](const std::string& path) {
        return reader(*this, path);
    });
}

// ---- Operations ---------------------------------------------------------------------------

std::string CTamrixDoc::GetInstrumentId() const {
    const CLine* line = channels.GetActiveChannel();
    return line ? std::string(line->analyzer.instrumentId) : std::string();
}

bool CTamrixDoc::GetActivePorts(int& port1, int& port2) const {
    const CLine* line = channels.GetActiveChannel();
    if (!line) {
        return false;
    }
    port1 = line->sweep.port1;
    port2 = line->sweep.port2;
    return true;
}

// Without an active channel the arguments keep the caller's values and nothing reports it, so give
// them usable values before the call.
void CTamrixDoc::GetActiveFrequencyRange(double& start, double& stop) {
    if (CLine* line = channels.GetActiveChannel()) {
        start = line->ClampStartFrequency();
        stop = line->ClampStopFrequency();
    }
}

CMyTrace* CTamrixDoc::ResultSlot(int slot) {
    return slot >= 0 && slot <= 3 ? &legacyTraces[slot] : nullptr;
}

std::string CTamrixDoc::InstrumentClsid() const {
    // A text without its terminator ends at the buffer's end.
    return std::string(instrumentClsid,
                       std::find(instrumentClsid, instrumentClsid + sizeof instrumentClsid, '\0'));
}

// The range test stands before the index, so an invalid slot number is answered with false instead
// of a read outside the array.
bool CTamrixDoc::IsTraceSlotFilled(int slot) const {
    return slot >= 0 && slot <= 3 && legacyTraces[slot].hasData;
}

bool CTamrixDoc::IsTraceSlotShown(int slot) const {
    return slot >= 0 && slot <= 3 && legacyTraces[slot].hasData && legacyTraces[slot].shown;
}

// Clears the flags and leaves the arrays, so old points stay in memory. Readers have to ask
// IsTraceSlotFilled first, as StoreMeasurementResults does.
void CTamrixDoc::ClearTraceSlots() {
    for (CMyTrace& slot : legacyTraces) {
        slot.hasData = false;
        slot.shown = false;
    }
}

bool CTamrixDoc::InstrumentHasListMode() const {
    const CLine* line = channels.GetActiveChannel();
    return !(line && line->instrument && line->instrument->HasListMode() == 1);
}

void CTamrixDoc::RebuildActiveFrequencyList() {
    if (CLine* line = channels.GetActiveChannel()) {
        line->BuildFrequencyList();
    }
}

void CTamrixDoc::SetupActiveInstrument() {
    if (CLine* line = channels.GetActiveChannel()) {
        line->SetupInstrument();
    }
}

void CTamrixDoc::PresetActiveInstrument() {
    CLine* line = channels.GetActiveChannel();
    if (line && line->instrument) {
        line->PresetInstrument();
    }
}

void CTamrixDoc::VerifyActiveInstrument(const std::string& message) {
    if (CLine* line = channels.GetActiveChannel()) {
        line->VerifyInstrumentSettings(message, true, false);
    }
}

void CTamrixDoc::ShowInstrumentRequired() {
    ShowMessageBox("This function requires an instrument.", "Instrument",
                   op::kOk | op::kIconExclamation);
}

// Decided by the class identifier of the chosen module, not by a live instrument, so the answer
// does not depend on a connection.
bool CTamrixDoc::UploadsUnsupported() const {
    return !velloran::instruments::ModuleIdentity::fromClsid(InstrumentClsid())
                .has(CLine::ModuleCapability::ErrorTermTransfer);
}

// ---- Instrument settings ---------------------------------------------------------------

void CTamrixDoc::ReadInstrumentSettings() {
    connection_.ReadSettings();
}

void CTamrixDoc::WriteInstrumentSettings() {
    connection_.WriteSettings();
}

bool CTamrixDoc::IsSingleSweep() const {
    namespace key = velloran::registry::instrument;
    // Read from the store at each call, so a toggle takes effect at once. A value other than 0
    // counts as on.
    return velloran::registry::dwordOr(store_, velloran::registry::kInstrumentKey,
                                       key::kSingleSweep, key::kSingleSweepDefault) != 0;
}

void CTamrixDoc::ToggleInstrumentDword(const char* name) {
    const std::string path(velloran::registry::kInstrumentKey);
    if (!store_.keyExists(path)) {
        return; // the key is never created here
    }
    // A value not yet stored counts as 1, so its first toggle writes 0. A stored 5 also becomes 0,
    // and 0 becomes 1.
    const std::uint32_t value = velloran::registry::dwordOr(store_, path, name, 1);
    store_.setDword(path, name, value == 0 ? 1 : 0);
}

// ---- Default setup and reset -----------------------------------------------------------

void CTamrixDoc::ResetDocument() {
    // Recorded steps belong to the setup that is discarded below and would no longer fit the new
    // channels.
    GetCommandHistory().Clear();
    legacySettings.keptFlag2 = true;
    showLoadMessages = true;
    includeSensitivity = 0;
    scaleSheetPage = 0;
    legacySettings.keptValue8 = 0;
    chartTitle = "Title";
    chartSubtitle = "SubTitle";
    for (int i = 0; i < 4; ++i) {
        // A new object drops the arrays as well as the flags, which ClearTraceSlots does not.
        legacyTraces[i] = CMyTrace(kSlotCaptionIds[i]);
    }
    // The constructor also comes here, possibly before a view exists, hence the test here and the
    // one at the end.
    if (host_->HasView()) {
        host_->ResetView();
    }
    channels.Reset();
    // The new channel takes over a connected analyzer, as a loaded setup's channel does;
    // otherwise the document would hold an instrument that no channel could use.
    if (CLine* line = channels.GetActiveChannel(); line && instrument) {
        line->SetInstrument(instrument);
    }
    // Comes before the default trace, so that the trace is added to a channel whose frequencies
    // are built.
    RebuildActiveFrequencyList();
    if (host_->HasView()) {
        host_->AddDefaultDataTrace();
    }
}

// ---- Framework hooks -------------------------------------------------------------------

bool CTamrixDoc::OnNewDocument() {
    return velloran::ui::Document::OnNewDocument();
}

void CTamrixDoc::RunFirstIdleStep() {
    alwaysOnTop = profile_.GetInt(kPreferences, "AlwaysOnTop", 0) != 0;
    SetTopmost(alwaysOnTop);
    host_->RemoveMenuItem(kSaveUserDefinedFile);
    // A missing preference reads as 0, so a connection is tried unless Offline was stored as 1.
    // That test stands first and spares the attempt.
    if (profile_.GetInt(kPreferences, "Offline", 0) != 1 && ConnectInstrument()) {
        instrumentReady = true;
        PresetActiveInstrument();
    }
    op::WaitCursor wait;
    if (GetPathName().empty()) {
        showLoadMessages = false;
        LoadDefaultSetup();
        showLoadMessages = true;
        // No default setup was loaded, so the document's initial values go to the analyzer, are
        // verified there and are then saved as the default. Saving comes last so that it records
        // the values as they stand after verification.
        if (!setupLoaded && instrumentReady) {
            SetupActiveInstrument();
            VerifyActiveInstrument(kSetupChangedMessage);
            OnSaveAsDefault();
        }
    } else if (instrumentReady) {
        // A document with a path keeps its own setup: it is sent to the analyzer, and no default
        // is loaded or saved.
        SetupActiveInstrument();
        VerifyActiveInstrument(kSetupChangedMessage);
    }
    // Should loading leave no active channel, the channels are reset before the refreshes below
    // need one.
    if (!channels.GetActiveChannel()) {
        channels.Reset();
    }
    host_->RefreshTraceData(true);
    host_->RefreshLimitTest(true, true);
    host_->UpdateInstrumentPane();
    UpdateAllViews(nullptr);
}

// ---- Commands ------------------------------------------------------------------------------

bool CTamrixDoc::ExecuteCommand(velloran::ui::CommandId id) {
    // The first table that handles the command ends the search, since || stops there.
    // UpdateCommand must ask in the same order, or a menu item could show the state of another
    // handler.
    return Map().Execute(*this, id) || UploadCommandMap().Execute(*this, id) ||
           CFrameDocument::ExecuteCommand(id);
}

velloran::ui::UpdateResult CTamrixDoc::UpdateCommand(CommandUi& ui) {
    // NoHandler alone passes the question on. Any other result is final, even when the rule has
    // disabled the item.
    velloran::ui::UpdateResult result = Map().Update(*this, ui);
    if (result == velloran::ui::UpdateResult::NoHandler) {
        result = UploadCommandMap().Update(*this, ui);
    }
    return result != velloran::ui::UpdateResult::NoHandler ? result
                                                           : CFrameDocument::UpdateCommand(ui);
}

void CTamrixDoc::OnAutoscale() {
    if (host_->AutoscaleActiveChart()) {
        UpdateAllViews(nullptr);
    }
}

void CTamrixDoc::OnDefaultScale() {
    if (host_->DefaultScaleActiveChart()) {
        UpdateAllViews(nullptr);
    }
}

void CTamrixDoc::OnSetScale() {
    host_->RunDialog(DocumentDialog::SetScale, *this);
}

void CTamrixDoc::OnSetVerticalScale() {
    // Stored before the dialog opens, since the dialog receives this document: 1 for vertical, 0
    // for horizontal. OnSetScale on its own leaves the last page in place.
    scaleSheetPage = 1;
    OnSetScale();
}

void CTamrixDoc::OnSetHorizontalScale() {
    scaleSheetPage = 0;
    OnSetScale();
}

void CTamrixDoc::OnDataToMemory() {
    host_->RunDialog(DocumentDialog::DataToMemory, *this);
}
void CTamrixDoc::OnTraceMath() {
    host_->RunDialog(DocumentDialog::TraceMath, *this);
}
void CTamrixDoc::OnMarker() {
    host_->RunDialog(DocumentDialog::Marker, *this);
}
void CTamrixDoc::OnChannels() {
    host_->RunDialog(DocumentDialog::Channels, *this);
}

void CTamrixDoc::OnSampleThickness() {
    if (CLine* line = channels.GetActiveChannel()) {
        // Called for their effect on the sweep before the dialog opens; the returned values are
        // not used.
        line->ClampStartFrequency();
        line->ClampStopFrequency();
        line->ClampNumPoints();
    }
    host_->RunDialog(DocumentDialog::SampleThickness, *this);
}

void CTamrixDoc::OnDefineMeasurement() {
    // Set before the sheet opens and without regard to its outcome, so a cancelled sheet also
    // leaves the document modified.
    SetModifiedFlag(true);
    if (CLine* line = channels.GetActiveChannel()) {
        line->ShowSetupSheet(-1);
    }
}

void CTamrixDoc::OnForwardOnly() {
    if (CLine* line = channels.GetActiveChannel()) {
        // Requests mode 1 when forwardOnly is set and mode 2 when it is not. The option is not
        // written here; the change goes through the host.
        host_->ExecuteCalculateMode(line->GetChannelNumber(), line->options.forwardOnly ? 1 : 2);
    }
}

void CTamrixDoc::OnCalculateFwdRevAvg() {
    if (CLine* line = channels.GetActiveChannel()) {
        // With averageOnly set the request is mode 3, otherwise mode 1, which OnForwardOnly also
        // uses when its option is set.
        host_->ExecuteCalculateMode(line->GetChannelNumber(), line->options.averageOnly ? 3 : 1);
    }
}

void CTamrixDoc::OnOmitCalibrationCheck() {
    if (CLine* line = channels.GetActiveChannel()) {
        // The option holds the opposite of the command's wording: omitting the check means
        // checkCalibration is false.
        line->options.checkCalibration = !line->options.checkCalibration;
    }
}

void CTamrixDoc::OnTurnCalibrationOn() {
    if (UploadsUnsupported()) {
        return;
    }
    CLine* line = channels.GetActiveChannel();
    if (!line || !line->instrument) {
        ShowMessageBox("An instrument is required for this function.", "Turn calibration on",
                       op::kOk);
        return;
    }
    // A result of 0 means success; other values lead to the message.
    if (line->instrument->CorrectionOn() != 0) {
        ShowMessageBox("A calibration could not be turned on..", "Turn calibration on", op::kOk);
    }
}

void CTamrixDoc::OnTurnCalibrationOff() {
    if (UploadsUnsupported()) {
        return;
    }
    CLine* line = channels.GetActiveChannel();
    if (!line || !line->instrument) {
        ShowMessageBox("An instrument is required for this function.", "Turn calibration off",
                       op::kOk);
        return;
    }
    line->instrument->CorrectionOff();
}

void CTamrixDoc::OnToggleSensitivity() {
    // Shared by both sensitivity commands. The result is 0 or 1, whatever non-zero value was there
    // before.
    includeSensitivity = includeSensitivity ? 0 : 1;
}

void CTamrixDoc::OnResetFactoryDefault() {
    // The reset comes first, so the values sent to the analyzer below are the fresh ones. It also
    // happens when working offline.
    ResetDocument();
    if (profile_.GetInt(kPreferences, "Offline", 0) != 1 && ConnectInstrument()) {
        instrumentReady = true;
        // Preset goes before setup: a preset returns the analyzer to its own defaults and would
        // undo settings sent earlier.
        PresetActiveInstrument();
        SetupActiveInstrument();
        VerifyActiveInstrument(kSetupChangedMessage);
    }
}

void CTamrixDoc::OnSelectInstrument() {
    // Both identifiers are emptied so that ConnectInstrument finds no earlier choice in them.
    cardClsid[0] = '\0';
    instrumentClsid[0] = '\0';
    op::WaitCursor wait;
    if (!ConnectInstrument()) {
        return;
    }
    SetupInstrumentAfterConnect();
    profile_.WriteInt(kPreferences, "Offline", 0);
}

void CTamrixDoc::OnWorkOffline() {
    // The direction is taken from the active channel's instrument, not from the stored preference.
    // Going offline writes 1, which keeps the first idle step from connecting at the next start;
    // coming back writes 0, but not when the connection fails.
    const CLine* line = channels.GetActiveChannel();
    if (line && line->instrument) {
        DisconnectInstrument();
        profile_.WriteInt(kPreferences, "Offline", 1);
    } else if (EnsureInstrumentConnected()) {
        profile_.WriteInt(kPreferences, "Offline", 0);
    }
}

void CTamrixDoc::OnAlwaysPresetInstrument() {
    ToggleInstrumentDword(velloran::registry::instrument::kAlwaysPresetInstrument.data());
}

void CTamrixDoc::OnSingleSweep() {
    ToggleInstrumentDword(velloran::registry::instrument::kSingleSweep.data());
}

void CTamrixDoc::OnGoToLocal() {
    // True here means that instrument can be used; without the test the pointer might be null.
    if (ReconnectLostInstrument()) {
        instrument->Local();
    }
}

// ---- Update rules ----------------------------------------------------------------------

void CTamrixDoc::OnUpdateForwardOnly(CommandUi& ui) {
    if (const CLine* line = channels.GetActiveChannel()) {
        ui.SetCheck(line->options.forwardOnly != 0);
    }
}

void CTamrixDoc::OnUpdateOmitCalibrationCheck(CommandUi& ui) {
    if (const CLine* line = channels.GetActiveChannel()) {
        ui.SetCheck(!line->options.checkCalibration);
    }
}

void CTamrixDoc::OnUpdateCalculateFwdRevAvg(CommandUi& ui) {
    if (const CLine* line = channels.GetActiveChannel()) {
        // Checked in the same case in which StoreMeasurementResults considers three slots instead
        // of one.
        ui.SetCheck(line->options.averageOnly == 0);
    }
}

void CTamrixDoc::OnUpdateWorkOffline(CommandUi& ui) {
    const CLine* line = channels.GetActiveChannel();
    // No active channel counts as offline too, matching the test in OnWorkOffline.
    ui.SetCheck(!(line && line->instrument));
}

void CTamrixDoc::OnUpdateAlwaysPresetInstrument(CommandUi& ui) {
    namespace key = velloran::registry::instrument;
    ui.SetCheck(velloran::registry::dwordOr(store_, velloran::registry::kInstrumentKey,
                                            key::kAlwaysPresetInstrument,
                                            key::kAlwaysPresetInstrumentDefault) != 0);
}

void CTamrixDoc::OnUpdateSingleSweep(CommandUi& ui) {
    ui.SetCheck(IsSingleSweep());
}

void CTamrixDoc::OnUpdateToggleSensitivity(CommandUi& ui) {
    ui.SetCheck(includeSensitivity != 0);
}

// Nobody presses the dialog's buttons during a call: its values are the setup's and Calculate
// is pressed at once, which a measurement refuses (the stacks must be changed in the holder
// between its two steps) and a recalculation accepts.
bool CTamrixDoc::RunStackDialog(CLine& line, StackSettings& settings) {
    if (!op::InCall()) {
        return host_->RunStackDialog(line, settings);
    }
    // Not shown here: OnCalculate is called directly on the values in settings, and its result
    // stands for the pressed button.
    CMeasureStack dialog(line, settings);
    if (dialog.OnCalculate()) {
        return true;
    }
    op::NoteForCall("The window \"" + std::string(CMeasureStack::kTitle) +
                    "\" needs the operator: the stacks were not measured, so the measurement "
                    "was not made.");
    return false;
}

std::unique_ptr<BackingStepDialog> CTamrixDoc::CreateBackingStepDialog() {
    // During a call the step dialog is a CallStepDialog and the host is not asked for one. The
    // caller owns the dialog in both cases.
    if (velloran::op::InCall()) {
        return std::make_unique<CallStepDialog>();
    }
    return host_->CreateBackingStepDialog();
}
