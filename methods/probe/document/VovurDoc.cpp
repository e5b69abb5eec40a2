/*
 * Routes the probe application's commands to handlers and gives the probe channels the services
 * they ask of their host. A command enters at ExecuteCommand, is looked up in the command map and
 * works on the active channel, the analyzer or the window host. Channels call back through the
 * ProbeHost methods, which fill the result slots, store data and refresh the window side. The
 * constructor and OnNewDocument both go through ResetDocument, which replaces the channels. The
 * active channel borrows the document's analyzer, so reset and destruction take it away from the
 * channel before that channel goes.
 */
#include "methods/probe/document/VovurDoc.h"

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/ProbeModuleCommands.h"
#include "methods/probe/channel/ProbeWait.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "methods/probe/document/VovurSetupFile.h"
#include "model/command/CommandHistory.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/FileDialog.h"

#include <ctime>
#include <filesystem>

namespace op = velloran::op;
using velloran::ui::CommandUi;

namespace {

// Indexed by slot number: the constructor and ResetDocument build slot i with entry i, so the
// order here decides which caption a slot carries. Slot 0 is the one StoreResult fills.
constexpr int kSlotCaptionIds[4] = {CMyTrace::kDataCaptionId, CMyTrace::kMemory1CaptionId,
                                    CMyTrace::kMemory2CaptionId, CMyTrace::kMemory3CaptionId};

// These ids go to the frame document's constructor and have no entry in map_. A free function,
// because it runs before any member of CVovurDoc exists.
frame::FrameDocumentCommandIds FrameCommands() {
    frame::FrameDocumentCommandIds ids;
    ids.openDataFile = vovur::id::kOpenDataFile;
    ids.saveAsDefault = vovur::id::kSaveAsDefault;
    ids.resetDefault = vovur::id::kResetDefault;
    ids.alwaysOnTop = vovur::id::kAlwaysOnTop;
    return ids;
}

} // namespace

// The plain message box has no way to ask for suppression, so the answer is the constant false.
bool NoVovurDocHost::ShowSuppressible(const std::string& text, const std::string& caption) {
    op::Current().MessageBox(text, caption, op::kOk | op::kIconInformation);
    return false;
}

// A null host is replaced by noHost_, so host_ is never null and the methods below call it without
// a test.
CVovurDoc::CVovurDoc(velloran::ui::Profile& profile, velloran::registry::Store store,
                     VovurDocHost* host)
    : CFrameDocumentOf(this, profile, std::move(store), kDefaultSetupFile, FrameCommands()),
      host_(host ? host : &noHost_),
      map_{
          velloran::ui::OnCommand(velloran::ui::kFileOpen, &CVovurDoc::OnOpenSetupFile),
          velloran::ui::OnCommand(vovur::id::kTriggerMeasurement, &CVovurDoc::OnTriggerMeasurement),
          velloran::ui::OnCommand(vovur::id::kPerformCal, &CVovurDoc::OnPerformCal),
          velloran::ui::OnCommand(vovur::id::kRefreshCal, &CVovurDoc::OnRefreshCal),
          velloran::ui::OnCommand(vovur::id::kConfigureCal, &CVovurDoc::OnConfigureCal),
          velloran::ui::OnCommand(vovur::id::kArmExternalTrigger, &CVovurDoc::OnArmExternalTrigger),
          velloran::ui::OnCommand(vovur::id::kSetFrequency, &CVovurDoc::OnSetFrequency),
          velloran::ui::OnCommand(vovur::id::kSelectInstrument, &CVovurDoc::OnSelectInstrument),
          velloran::ui::OnCommand(vovur::id::kSelectPort, &CVovurDoc::OnSelectPort,
                                  &CVovurDoc::OnUpdateSelectPort),
          velloran::ui::OnUpdate(vovur::id::kSelectPort2, &CVovurDoc::OnUpdateSelectPort),
          velloran::ui::OnCommand(vovur::id::kShowPrompt, &CVovurDoc::OnShowPrompt,
                                  &CVovurDoc::OnUpdateShowPrompt),
          velloran::ui::OnCommand(vovur::id::kIncludeSensitivity, &CVovurDoc::OnIncludeSensitivity,
                                  &CVovurDoc::OnUpdateIncludeSensitivity),
          velloran::ui::OnCommand(vovur::id::kIncludeSensitivity2, &CVovurDoc::OnIncludeSensitivity,
                                  &CVovurDoc::OnUpdateIncludeSensitivity),
          velloran::ui::OnCommand(vovur::id::kShowUserStandards, &CVovurDoc::OnShowUserStandards),
          velloran::ui::OnCommand(vovur::id::kAutoRefreshOn, &CVovurDoc::OnAutoRefreshOn,
                                  &CVovurDoc::OnUpdateAutoRefreshOn),
          velloran::ui::OnCommand(vovur::id::kMultipleMeasurements,
                                  &CVovurDoc::OnMultipleMeasurements),
          velloran::ui::OnCommand(vovur::id::kMeasurementReport, &CVovurDoc::OnMeasurementReport),
          velloran::ui::OnCommand(vovur::id::kChannels, &CVovurDoc::OnChannels),
          velloran::ui::OnCommand(vovur::id::kSaveDataFile, &CVovurDoc::OnSaveDataFile),
          velloran::ui::OnCommand(vovur::id::kSaveSParameters, &CVovurDoc::OnSaveSParameters),
          velloran::ui::OnCommand(vovur::id::kImport, &CVovurDoc::OnImport),
          velloran::ui::OnCommand(vovur::id::kWorkOffline, &CVovurDoc::OnWorkOffline,
                                  &CVovurDoc::OnUpdateWorkOffline),
          velloran::ui::OnCommand(vovur::id::kAlwaysPresetInstrument,
                                  &CVovurDoc::OnAlwaysPresetInstrument,
                                  &CVovurDoc::OnUpdateAlwaysPresetInstrument),
          velloran::ui::OnCommand(vovur::id::kSingleSweep, &CVovurDoc::OnSingleSweep,
                                  &CVovurDoc::OnUpdateSingleSweep),
          velloran::ui::OnCommand(vovur::id::kGoToLocal, &CVovurDoc::OnGoToLocal),
          velloran::ui::OnCommand(vovur::id::kResetFactoryDefault,
                                  &CVovurDoc::OnResetFactoryDefault),
          velloran::ui::OnCommandRange(vovur::id::kTurnCalibrationOn,
                                       vovur::id::kTurnCalibrationOff,
                                       &CVovurDoc::OnTurnCalibration),
          velloran::ui::OnCommandRange(vovur::id::kUploadDataToMemory, vovur::id::kUploadDataTrace,
                                       &CVovurDoc::OnAnalyzerDisplay),
          velloran::ui::OnCommandRange(vovur::id::kUploadStandard1, vovur::id::kUploadStandard3,
                                       &CVovurDoc::OnUpload),
          velloran::ui::OnCommandRange(vovur::id::kUploadVexaLoad,
                                       vovur::id::kUploadRefreshStandard, &CVovurDoc::OnUpload),
      } {
    SetWindowHost(host_);
    for (int i = 0; i < 4; ++i)
        legacyTraces[i] = CMyTrace(kSlotCaptionIds[i]);
    // The callbacks set here and below capture this, so they may not be called once the document
    // is gone.
    SetArchiveIo({[this](std::istream& in) { LoadArchive(in); },
                  [this](std::ostream& out) { SaveArchive(out); }});
    SetFileHooks({[this](const std::string& path) { return vovur::setup::SaveFile(*this, path); },
                  [this](std::exception_ptr e) { vovur::setup::ReportLoadError(*this, e); }});
    SetPrnFileReader([this](const std::string& path) { return ReadDataFile(path); });
    ReadInstrumentSettings();
    // Inside a constructor this virtual call runs CVovurDoc's own version, not one of a class
    // derived from it. It comes last because it needs the host and the slots to be in place.
    ResetDocument();
}

// The channel gives up the analyzer before the document drops its reference, or it would hold a
// pointer to a released instrument. Deleting the channels must stay in the body, because members
// such as noHost_ and legacyTraces are destroyed right after it.
CVovurDoc::~CVovurDoc() {
    if (CProbe* probe = Active())
        probe->ClearInstrument();
    ReleaseInstrument();
    channels.DeleteAll(); // while the document they know is whole
}

// Both pointers change together, so the frame document and this class keep talking to the same
// window side. Null goes back to noHost_.
void CVovurDoc::SetHost(VovurDocHost* host) {
    host_ = host ? host : &noHost_;
    SetWindowHost(host_);
}

// ---- ProbeHost ---------------------------------------------------------------------------

void CVovurDoc::RenewModule(CProbe& probe) {
    probe.ResetModule();
}

bool CVovurDoc::ModuleSelected(const CProbe& probe) const {
    return probe.m_module.IsSelected();
}

// Only the flags fall; the old frequencies and e values stay in the slot until the next store, so
// a reader has to go by hasData and not by the array sizes.
void CVovurDoc::ClearTraceSlots() {
    for (CMyTrace& slot : legacyTraces) {
        slot.shown = false;
        slot.hasData = false;
    }
}

void CVovurDoc::NotifyView() {
    UpdateAllViews(nullptr);
    host_->RefreshTraceData(true);
}

// The arrays are stored before the host is told, so a window that refreshes on the notice finds
// the new calibration.
void CVovurDoc::CalibrationStored(CProbe& probe) {
    StoreIntermediateData(probe.GetChannelNumber(), static_cast<std::int64_t>(std::time(nullptr)));
    host_->ChannelDataChanged(probe.GetChannelNumber());
    SetModifiedFlag(true);
}

// For a default setup at data/probe.dft and no folder set, the result is "data".
std::string CVovurDoc::DataFolder() const {
    if (!dataFolder_.empty())
        return dataFolder_;
    return DefaultSetupPath().parent_path().string();
}

void CVovurDoc::PortChanged(CProbe&) {
    host_->UpdateInstrumentPane();
}

void CVovurDoc::StoreResult(CProbe& probe) {
    StoreLegacyTraceData(probe.m_freqs, probe.m_result, 0);
}

bool CVovurDoc::ChooseVexaModule(const std::vector<std::string>& texts, const std::string& current,
                                 int& chosen) {
    // When this returns true no dialog opens: the choice counts as not made and chosen keeps the
    // caller's value.
    if (op::NoteForCall("The choice of a calibration module needs the operator."))
        return false;
    return host_->ChooseVexaModule(texts, current, chosen);
}

// ---- Operations ----------------------------------------------------------------------------

std::string CVovurDoc::GetInstrumentId() const {
    const CProbe* probe = Active();
    return probe ? probe->InstrumentId() : std::string();
}

int CVovurDoc::GetProbePort() const {
    const CProbe* probe = Active();
    return probe ? probe->m_nPort : 1;
}

// True without an analyzer, so working offline does not rule out list sweeps. With one, only the
// answer 1 rules them out; any other value, 0 included, counts as support.
bool CVovurDoc::SupportsListSweep() const {
    return instrument == nullptr || instrument->HasListMode() != 1;
}

void CVovurDoc::StoreLegacyTraceData(const CFreqList& frequencies, const CData& e, int slot) {
    // An empty result or a slot outside 0..3 leaves the slots as they were, flags included, so an
    // earlier trace stays visible.
    if (e.GetSize() == 0 || slot < 0 || slot > 3)
        return;
    CMyTrace& trace = legacyTraces[slot];
    trace.frequencies.Copy(frequencies);
    trace.eArray.Copy(e);
    // Keeps both arrays the same length, so that one index means one point: with 101 frequencies,
    // 100 or 120 e values both end up as 101.
    if (trace.eArray.GetSize() != frequencies.GetSize())
        trace.eArray.SetSize(frequencies.GetSize());
    trace.shown = true;
    trace.hasData = true;
}

void CVovurDoc::FixRefreshStandard() {
    CProbe* probe = Active();
    if (!probe)
        return;
    // Without modules, auto refresh goes off and a module standard becomes air; another chosen
    // standard is kept. This has to precede the test below, which would otherwise force the module
    // standard again. With one module and auto refresh on, air becomes the module; with it off,
    // the standard is left alone.
    if (CVexaModule::ModuleCount() <= 0) {
        probe->m_bAutoRefresh = false;
        if (probe->m_nRefreshStd == velloran::probe::kRefreshModule)
            probe->m_nRefreshStd = velloran::probe::kRefreshAir;
    }
    if (probe->m_bAutoRefresh)
        probe->m_nRefreshStd = velloran::probe::kRefreshModule;
}

// ---- Framework -----------------------------------------------------------------------------

void CVovurDoc::ResetDocument() {
    // Undo steps recorded for the old channels must not be run against the new ones.
    GetCommandHistory().Clear();
    showLoadMessages = true;
    includeSensitivity = 0;
    calSheetPage = 0;
    // Records carried from the last loaded setup belong to that setup and must not pass into the
    // next one saved.
    keptSettings.clear();
    keptFormats.clear();
    for (int i = 0; i < 4; ++i)
        legacyTraces[i] = CMyTrace(kSlotCaptionIds[i]);
    lastResultChannel_ = 0;
    // The view is reset while the old channels still exist, and gets its default trace at the end,
    // when the new channel has its sweep. The test matters because the constructor also comes
    // through here, possibly with no window yet.
    if (host_->HasView())
        host_->ResetView();
    if (CProbe* old = Active())
        old->ClearInstrument();
    channels.Reset();
    // The new channel takes over a connected analyzer, as a loaded setup's channel does.
    if (CProbe* probe = Active(); probe && instrument)
        probe->SetInstrument(instrument);
    if (CProbe* probe = Active())
        probe->RebuildSweep();
    if (host_->HasView())
        host_->AddDefaultDataTrace();
}

bool CVovurDoc::OnNewDocument() {
    ResetDocument();
    // Cleared after the reset, so that nothing flagged during it leaves a new document marked as
    // modified.
    SetModifiedFlag(false);
    return true;
}

void CVovurDoc::RunFirstIdleStep() {
    alwaysOnTop = profile_.GetInt(kPreferences, "AlwaysOnTop", 0) != 0;
    SetTopmost(alwaysOnTop);
    bool connected = false;
    // Only a stored 1 means offline; a missing entry reads as 0 and allows the connection. The
    // class id test keeps startup from asking the operator to choose an analyzer.
    if (profile_.GetInt(kPreferences, "Offline", 0) != 1 && !instrumentClsid.empty() &&
        ConnectInstrument())
        connected = true;
    op::WaitCursor wait;
    // A document that already has a path keeps its own setup. Only an unnamed one gets the default
    // setup, with load messages off for that time.
    if (GetPathName().empty()) {
        showLoadMessages = false;
        LoadDefaultSetup();
        showLoadMessages = true;
    }
    // The steps below and the commands work on the active channel, so one is created if loading
    // left none.
    if (!channels.GetActiveChannel())
        channels.Reset();
    if (connected && !setupLoaded)
        SetupInstrumentAfterConnect(GetInstrumentId());
    host_->RefreshTraceData(true);
    host_->RefreshLimitTest(true, true);
    host_->UpdateInstrumentPane();
    UpdateAllViews(nullptr);
}

// ---- Commands ------------------------------------------------------------------------------

bool CVovurDoc::ExecuteCommand(velloran::ui::CommandId id) {
    // The base class sees a command only when the map did not handle it.
    return map_.Execute(*this, id) || CFrameDocument::ExecuteCommand(id);
}

velloran::ui::UpdateResult CVovurDoc::UpdateCommand(CommandUi& ui) {
    const velloran::ui::UpdateResult result = map_.Update(*this, ui);
    // Only NoHandler passes to the base class, so the state set by a handler here is final.
    return result == velloran::ui::UpdateResult::NoHandler ? CFrameDocument::UpdateCommand(ui)
                                                           : result;
}

void CVovurDoc::OnOpenSetupFile() {
    velloran::ui::FileRequest request;
    request.open = true;
    request.title = "Open";
    request.defaultExt = "prb";
    request.filter = "Vovur Setup Files (*.prb)|*.prb|Legacy Vovur Setup Files (*.tst)|*.tst||";
    // A cancelled dialog yields no path and nothing happens. Otherwise the host opens the file;
    // this handler loads nothing itself.
    if (const auto path = velloran::ui::CurrentFileChooser().Choose(request))
        host_->OpenDocumentFile(*path);
}

void CVovurDoc::OnTriggerMeasurement() {
    // The measurement's messages name an analyzer that stopped answering in it, no earlier one.
    ProbeAnalyzerWait().End();
    TriggerProbe();
    ProbeAnalyzerWait().End();
}

void CVovurDoc::OnPerformCal() {
    if (!EnsureInstrument())
        return;
    // Set before the calibration runs, so the document counts as modified even if the operator
    // breaks it off.
    SetModifiedFlag(true);
    if (CProbe* probe = Active())
        probe->Calibrate();
}

void CVovurDoc::OnRefreshCal() {
    if (!EnsureInstrument())
        return;
    SetModifiedFlag(true);
    if (CProbe* probe = Active())
        probe->RefreshCalibration();
}

// Needs no analyzer, unlike the calibration commands above, and marks the document only when the
// host reports true.
void CVovurDoc::OnConfigureCal() {
    CProbe* probe = Active();
    if (probe != nullptr && host_->ConfigureCal(*probe, calSheetPage))
        SetModifiedFlag(true);
}

void CVovurDoc::OnArmExternalTrigger() {
    if (!EnsureInstrument())
        return;
    // A measurement that returns false is not recorded, so it leaves no undo step.
    if (CProbe* probe = Active(); probe && probe->MeasureOnExternalTrigger())
        RecordMeasurement(probe->GetChannelNumber());
}

void CVovurDoc::OnSetFrequency() {
    CProbe* probe = Active();
    if (!probe || !host_->EditSweep(*probe))
        return;
    // The slots hold results at the old frequencies, so they are hidden before the views redraw.
    ClearTraceSlots();
    UpdateAllViews(nullptr);
    SetModifiedFlag(true);
}

void CVovurDoc::OnSelectInstrument() {
    // With no class id stored, ConnectInstrument asks for an analyzer instead of reopening the
    // last one.
    cardClsid.clear();
    instrumentClsid.clear();
    // Read before connecting, since the set-up step needs the id of the analyzer used until now.
    const std::string previous = GetInstrumentId();
    op::WaitCursor wait;
    if (!ConnectInstrument())
        return;
    host_->UpdateInstrumentPane();
    SetupInstrumentAfterConnect(previous);
    // Reached only after a successful connection, so a failed attempt leaves the offline
    // preference as it was.
    profile_.WriteInt(kPreferences, "Offline", 0);
}

void CVovurDoc::OnSelectPort() {
    CProbe* probe = Active();
    int chosen = 0;
    if (!probe || !host_->ChoosePort(portCount, probe->m_nPort, chosen))
        return;
    op::WaitCursor wait;
    probe->ChangePort(chosen);
}

void CVovurDoc::OnUpdateSelectPort(CommandUi& ui) {
    // Disabled for 0 (ports not read yet) and for 1, where there is nothing to choose; 2 enables
    // it.
    ui.Enable(portCount > 1);
}

void CVovurDoc::OnShowPrompt() {
    if (CProbe* probe = Active())
        probe->m_bShowPrompt = !probe->m_bShowPrompt;
}

void CVovurDoc::OnUpdateShowPrompt(CommandUi& ui) {
    const CProbe* probe = Active();
    ui.SetCheck(probe && probe->m_bShowPrompt);
}

void CVovurDoc::OnIncludeSensitivity() {
    // The value comes from the setup file and may be any integer: 5 turns into 0, and the next
    // call makes it 1.
    includeSensitivity = includeSensitivity != 0 ? 0 : 1;
    SetModifiedFlag(true);
}

void CVovurDoc::OnUpdateIncludeSensitivity(CommandUi& ui) {
    ui.SetCheck(includeSensitivity != 0);
}

void CVovurDoc::OnAutoRefreshOn() {
    if (CProbe* probe = Active())
        velloran::probe::ToggleAutoRefresh(*probe);
}

void CVovurDoc::OnUpdateAutoRefreshOn(CommandUi& ui) {
    const CProbe* probe = Active();
    ui.SetCheck(probe && probe->m_bAutoRefresh);
}

// This handler and the next two leave the work to the host and set no modified flag, so a change
// made there has to be reported separately, for example through DocumentModified.
void CVovurDoc::OnChannels() {
    host_->RunChannelsDialog();
}

void CVovurDoc::OnMultipleMeasurements() {
    host_->RunMultipleMeasurements();
}

void CVovurDoc::OnMeasurementReport() {
    host_->MeasurementReport();
}
