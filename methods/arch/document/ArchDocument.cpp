/*
 * Joins the arch channels, the instrument and the setup files to the windows, which it reaches
 * only through a host interface. A menu command enters at ExecuteCommand and goes to its handler
 * in the command map or, without one, to the shared frame document. Most handlers take the active
 * channel, do their work on it and then have the host refresh the traces and views. Resetting and
 * loading can change the active channel, so those paths fetch it afresh and give it the current
 * instrument before they use it.
 */
#include "methods/arch/document/ArchDocument.h"

#include "app/datafiles/DataFileSupport.h"
#include "app/datafiles/DataFiles.h"
#include "app/frame/FrameAutomation.h"
#include "chart/document/ChartDocument.h"
#include "chart/plot/PlotModel.h"
#include "chart/report/PdfReport.h"
#include "instruments/core/IMeas.h"
#include "methods/arch/document/ArchDataFiles.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchImport.h"
#include "methods/arch/document/ArchMeasCommand.h"
#include "methods/arch/document/ArchReport.h"
#include "methods/arch/document/ArchSetupFile.h"
#include "methods/arch/document/DeraCommandIds.h"
#include "methods/arch/document/DeraIdentity.h"
#include "methods/arch/sheet/ArchSetupSheet.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "model/command/CommandHistory.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/text/Strings.h"
#include "platform/ui/core/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <istream>
#include <ostream>

namespace {
namespace op = velloran::op;
using D = CArchDoc;
using velloran::ui::CommandUi;
namespace id = dera::id;

// These four commands are handled by the base class. They have no entry in the document's own map,
// so ExecuteCommand passes them on.
frame::FrameDocumentCommandIds FrameCommands() {
    frame::FrameDocumentCommandIds ids;
    ids.openDataFile = id::kOpenDataFile;
    ids.saveAsDefault = id::kSaveAsDefault;
    ids.resetDefault = id::kResetDefault;
    ids.alwaysOnTop = id::kAlwaysOnTop;
    return ids;
}

} // namespace

bool NoArchDocumentHost::OpenDocumentFile(CArchDoc& document, const std::string& path) {
    return document.OnOpenDocument(path);
}

CArchDoc::CArchDoc(velloran::ui::Profile& profile, velloran::registry::Store store,
                   ArchDocumentHost* host)
    : CFrameDocumentOf(this, profile, std::move(store), dera::kDefaultSetupFile, FrameCommands()),
      versionText(dera::kVersionText), legacyTraces{CMyTrace(CMyTrace::kDataCaptionId),
                                                    CMyTrace(CMyTrace::kMemory1CaptionId),
                                                    CMyTrace(CMyTrace::kMemory2CaptionId),
                                                    CMyTrace(CMyTrace::kMemory3CaptionId)},
      host_(&noHost_),
      map_{
          velloran::ui::OnCommand(id::kTriggerMeasurement, &D::OnTriggerMeasurement),
          velloran::ui::OnCommand(id::kArchCalibration, &D::OnArchCalibration),
          velloran::ui::OnCommand(id::kTeAndTm, &D::OnTeAndTm, &D::OnUpdateTeAndTm),
          velloran::ui::OnCommand(id::kDefineMeasurement, &D::OnDefineMeasurement),
          velloran::ui::OnCommand(id::kChannels, &D::OnChannels),
          velloran::ui::OnCommand(id::kSelectInstrument, &D::OnSelectInstrument),
          velloran::ui::OnCommand(id::kSingleSweep, &D::OnSingleSweep, &D::OnUpdateSingleSweep),
          velloran::ui::OnCommand(id::kWorkOffline, &D::OnWorkOffline, &D::OnUpdateWorkOffline),
          velloran::ui::OnCommand(id::kAlwaysPresetInstrument, &D::OnAlwaysPresetInstrument,
                                  &D::OnUpdateAlwaysPresetInstrument),
          velloran::ui::OnCommand(id::kGoToLocal, &D::OnGoToLocal),
          velloran::ui::OnCommand(id::kRestoreFactoryDefault, &D::ResetDocument),
          velloran::ui::OnCommand(id::kSaveDataFile, &D::OnSaveDataFile),
          velloran::ui::OnCommand(id::kSaveSParameters, &D::OnSaveSParameters),
          velloran::ui::OnCommand(id::kMeasurementReport, &D::OnMeasurementReport),
          velloran::ui::OnCommand(id::kImport, &D::OnImport),
      } {
    // Comes before ResetDocument, which already calls the host. The hooks set in between capture
    // this, so the document has to stay at its address for as long as they can be called.
    SetHost(host);
    SetArchiveIo({[this](std::istream& in) { archfile::LoadStream(*this, in); },
                  [this](std::ostream& out) { out << archfile::SaveBytes(*this); }});
    SetFileHooks({[this](const std::string& path) { return archfile::SaveFile(*this, path); },
                  [this](std::exception_ptr error) { archfile::ReportLoadError(*this, error); }});
    // The frame needs to know only whether a file was opened, so the new channel's number is
    // reduced to true or false.
    SetPrnFileReader([this](const std::string& path) {
        return archfiles::OpenPrnIntoNewChannel(*this, path) != 0;
    });
    ReadInstrumentSettings();
    ResetDocument();
}

bool CArchDoc::OnOpenDocument(const std::string& path) {
    // Kept for the length of the base class's call, so that code running during the load can learn
    // the file's name from LoadingFileName.
    openingFile_ = path;
    const bool opened = CFrameDocumentOf::OnOpenDocument(path);
    openingFile_.clear();
    return opened;
}

// When no file is being opened through OnOpenDocument the answer is the path of the default setup.
std::string CArchDoc::LoadingFileName() const {
    return openingFile_.empty() ? DefaultSetupPath().string() : openingFile_;
}

CArchDoc::~CArchDoc() {
    ReleaseInstrument();
    channels.DeleteAll(); // while the document they know is whole
}

// Null selects noHost_, so the rest of the class calls host_ without a test. A host is held by
// plain pointer: it must outlive the document or be taken back with SetHost(nullptr).
void CArchDoc::SetHost(ArchDocumentHost* host) {
    host_ = host ? host : &noHost_;
    SetWindowHost(host_);
}

// Empty unless there is both an active channel and an instrument, even if the channel could name
// one by itself.
std::string CArchDoc::GetInstrumentId() const {
    const CArch* arch = channels.GetActiveChannel();
    return arch != nullptr && instrument != nullptr ? arch->InstrumentId() : std::string();
}

// Read from the registry store at each call and not cached, so a change made by OnSingleSweep
// holds from the next measurement on.
bool CArchDoc::IsSingleSweep() const {
    namespace key = velloran::registry::instrument;
    return velloran::registry::dwordOr(store_, velloran::registry::kInstrumentKey,
                                       key::kSingleSweep, key::kSingleSweepDefault) != 0;
}

// ---- Setups -------------------------------------------------------------------------------

void CArchDoc::ResetDocument() {
    settings = SettingsRecord{};
    settings.flag2 = true;
    settings.chartTitle = "Title";
    settings.chartSubtitle = "SubTitle";
    legacyTraces = {CMyTrace(CMyTrace::kDataCaptionId), CMyTrace(CMyTrace::kMemory1CaptionId),
                    CMyTrace(CMyTrace::kMemory2CaptionId), CMyTrace(CMyTrace::kMemory3CaptionId)};
    formats = {};
    host_->ResetView();
    channels.Reset();
    // The channel that is active after the reset has to be given the instrument again. The pointer
    // may be null when none is connected.
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->SetInstrument(instrument);
    }
    // Entries in the history refer to channels as they were before the reset, so none of them may
    // be undone afterwards.
    GetCommandHistory().Clear();
    host_->ShowChannelResults(channels.GetActiveChannelNumber(), false);
    // Stands last, so that a modified mark set by an earlier step does not stay on the fresh
    // document.
    SetModifiedFlag(false);
}

void CArchDoc::RunFirstIdleStep() {
    alwaysOnTop = profile_.GetInt(kPreferences, "AlwaysOnTop", 0) != 0;
    SetTopmost(alwaysOnTop);
    // With no analyzer stored the connection offers "Select Instrument" first, as at the
    // other applications' start.
    const bool connected = profile_.GetInt(kPreferences, "Offline", 0) != 1 && ConnectInstrument();
    // The wait cursor starts only after the connection attempt, which may have to ask the operator
    // for an instrument.
    op::WaitCursor wait;
    // A path name means that a setup has been opened already, and the default setup must not
    // replace it. Load messages are held back for the default setup only.
    if (GetPathName().empty()) {
        showLoadMessages = false;
        LoadDefaultSetup();
        showLoadMessages = true;
    }
    if (connected) {
        // Loading the default setup may have changed the active channel, so it is fetched now and
        // not before the load.
        if (CArch* arch = channels.GetActiveChannel()) {
            arch->SetInstrument(instrument);
            arch->ActivateInstrument();
        }
    }
    host_->RefreshTraceData(true);
    host_->RefreshLimitTest(true, true);
    host_->UpdateInstrumentPane();
    UpdateAllViews();
}

void CArchDoc::AfterLoad() {
    if (CArch* arch = channels.GetActiveChannel()) {
        // The channel gets the instrument pointer even when it is null. The set-up steps that
        // follow need a real one.
        arch->SetInstrument(instrument);
        if (instrument != nullptr) {
            arch->ShowStatus("Setting up instrument.", arch->InstrumentId());
            // The preset has to come before the restore, because a preset afterwards would
            // overwrite the state just restored.
            arch->PresetInstrument();
            arch->RestoreInstrumentState();
            arch->CloseStatusDialog();
        }
    }
    ApplyTeAndTmRule();
    host_->RefreshTraceData(true);
    host_->RefreshLimitTest(true, true);
}

// ---- ArchHost ---------------------------------------------------------------------------

void CArchDoc::ClearTraceSlots() {
    // Only the two flags are cleared. The slots keep their arrays and labels, which count as
    // absent for code that tests the flags.
    for (CMyTrace& slot : legacyTraces) {
        slot.shown = false;
        slot.hasData = false;
    }
}

void CArchDoc::RefreshView() {
    if (const CArch* arch = channels.GetActiveChannel()) {
        host_->RefreshChannelTraces(arch->GetChannelNumber());
    }
    UpdateAllViews();
}

void CArchDoc::RefreshChannelResults(CArch& arch) {
    // Done before the refresh, so that a result set still without data already has the channel's
    // new frequencies when the traces are drawn from it.
    velloran::arch::FollowChannelFrequencies(arch);
    host_->RefreshChannelTraces(arch.GetChannelNumber());
}

// ---- Commands ---------------------------------------------------------------------------

bool CArchDoc::ExecuteCommand(velloran::ui::CommandId command) {
    return map_.Execute(*this, command) || CFrameDocument::ExecuteCommand(command);
}

velloran::ui::UpdateResult CArchDoc::UpdateCommand(CommandUi& ui) {
    const velloran::ui::UpdateResult own = map_.Update(*this, ui);
    // Only NoHandler passes the question to the base class; any other answer from the map is
    // final.
    return own != velloran::ui::UpdateResult::NoHandler ? own : CFrameDocument::UpdateCommand(ui);
}

// Measures one channel and records it for the history. The instrument goes back to continuous
// sweeping whether or not the measurement succeeded, unless single sweep is on. The command is
// created only after a success, so a failed measurement leaves no step to undo.
bool CArchDoc::MeasureChannel(CArch& arch) {
    const bool measured = arch.Measure();
    if (instrument != nullptr && !IsSingleSweep()) {
        instrument->Continous();
    }
    if (measured) {
        GetCommandHistory().Execute(
            new ArchMeasCommand("Trigger Measurement", *this, arch.GetChannelNumber()));
    }
    return measured;
}

// Returns 0 when everything asked for was measured and 1 otherwise. Scope 0 measures the active
// channel alone, any other scope the selected channels one after the other. The document is marked
// as modified before measuring, so the mark stays after a failure too.
int CArchDoc::TriggerMeasurement() {
    if (!EnsureInstrumentConnected()) {
        return 1;
    }
    SetModifiedFlag(true);
    op::WaitCursor wait;
    if (channels.GetTriggerScope() == 0) {
        CArch* arch = channels.GetActiveChannel();
        return arch != nullptr && MeasureChannel(*arch) ? 0 : 1;
    }
    const int before = channels.GetActiveChannelNumber();
    int result = 0;
    // The numbers are collected first and measured afterwards, so the active channel is not
    // switched while the iterator is still walking the list.
    std::vector<int> selected;
    channels.ResetIterator();
    while (channels.MoveNext()) {
        const CArch* arch = channels.GetChannel(channels.GetCurrentNumber());
        if (arch != nullptr && arch->IsChannelSelected()) {
            selected.push_back(arch->GetChannelNumber());
        }
    }
    if (selected.empty()) {
        op::Current().MessageBox(frame::automation::kNoChannelSelected, "Trigger Measurement",
                                 op::kOk);
        return 1;
    }
    for (int number : selected) {
        channels.SetActiveChannel(number);
        CArch* arch = channels.GetChannel(number);
        // The first failure stops the run: with 1, 3 and 5 selected and 3 failing, 1 keeps its new
        // data, 5 is not measured and the result is 1.
        if (arch == nullptr || !MeasureChannel(*arch)) {
            result = 1;
            break;
        }
    }
    // Reached after a failure as well, so the operator's active channel is restored in both cases.
    channels.SetActiveChannel(before);
    return result;
}

void CArchDoc::StoreCalibration(CArch& arch) {
    // Without a view nothing is put into the registry; the references stay in the channel's own
    // arrays.
    if (!host_->HasView()) {
        return;
    }
    velloran::arch::StoreArchReferences(arch, static_cast<std::int64_t>(std::time(nullptr)));
    host_->RefreshChannelTraces(arch.GetChannelNumber());
}

void CArchDoc::OnArchCalibration() {
    if (!EnsureInstrumentConnected()) {
        return;
    }
    CArch* arch = channels.GetActiveChannel();
    if (arch == nullptr) {
        return;
    }
    velloran::arch::ArchWizardRunner* wizard = host_->CalibrationWizard();
    if (wizard == nullptr) {
        op::Current().MessageBox("The calibration wizard needs the operator; it was not shown.",
                                 "Dera Calibration", op::kOk | op::kIconExclamation);
        return;
    }
    velloran::arch::PerformArchCalibration(*arch, *wizard);
    // Called however the wizard ended. An array whose length does not match the channel's number
    // of points is skipped on the way and leaves the older set.
    StoreCalibration(*arch);
}

void CArchDoc::OnTeAndTm() {
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->SwitchTeAndTm();
        SetModifiedFlag(true);
    }
    ApplyTeAndTmRule();
}

void CArchDoc::OnUpdateTeAndTm(CommandUi& ui) {
    const CArch* arch = channels.GetActiveChannel();
    ui.Enable(arch != nullptr);
    ui.SetCheck(arch != nullptr && arch->m_teAndTm);
}

// When the active channel measures TE alone, the active chart is switched to TE; with both
// positions it is left as it is. The views are updated in either case, so OnTeAndTm need not do
// it.
void CArchDoc::ApplyTeAndTmRule() {
    const CArch* arch = channels.GetActiveChannel();
    if (arch != nullptr && !arch->m_teAndTm) {
        host_->ShowTeOnActiveChart();
    }
    UpdateAllViews();
}

void CArchDoc::OnDefineMeasurement() {
    CArch* arch = channels.GetActiveChannel();
    if (arch == nullptr) {
        return;
    }
    // False means that the sheet could not be shown, as the message says. Once it was shown the
    // document counts as modified, without asking whether a value changed.
    if (!host_->ShowSetupSheet(*arch, -1)) {
        op::Current().MessageBox("The Define Measurement sheet needs the operator; it was not "
                                 "shown.",
                                 "Define Measurement", op::kOk | op::kIconExclamation);
        return;
    }
    SetModifiedFlag(true);
    host_->RefreshChannelTraces(arch->GetChannelNumber());
    UpdateAllViews();
}

void CArchDoc::OnChannels() {
    if (host_->RunChannelsDialog(*this)) {
        UpdateAllViews();
    }
}

void CArchDoc::OnSelectInstrument() {
    // A new choice, so that a failed open offers Retry.
    cardClsid.clear();
    instrumentClsid.clear();
    if (ConnectInstrument()) {
        if (CArch* arch = channels.GetActiveChannel()) {
            arch->ActivateInstrument();
        }
        // Written only after a successful connection. RunFirstIdleStep reads it at the next start
        // and then tries to connect again.
        profile_.WriteInt(kPreferences, "Offline", 0);
    }
    host_->UpdateInstrumentPane();
    UpdateAllViews();
}

void CArchDoc::OnSingleSweep() {
    namespace key = velloran::registry::instrument;
    const std::string path(velloran::registry::kInstrumentKey);
    // The key may not exist yet, so it is created before a value is written into it.
    store_.createKey(path);
    store_.setDword(path, key::kSingleSweep, IsSingleSweep() ? 0 : 1);
}

void CArchDoc::OnUpdateSingleSweep(CommandUi& ui) {
    ui.SetCheck(IsSingleSweep());
}

void CArchDoc::OnSaveDataFile() {
    const CArch* arch = channels.GetActiveChannel();
    if (arch == nullptr) {
        return;
    }
    velloran::ui::FileRequest request;
    request.open = false;
    request.defaultExt = "prn";
    // The order of the pairs matters: the initial filter set below is an index into them, 0 for
    // PRN and 1 for CSV.
    request.filter = "PRN Files (*.prn)|*.prn|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";
    // The dialog starts with the kind of file saved last.
    request.initialFilter = profile_.GetString(kPreferences, "DataType", "") == "csv" ? 1 : 0;
    const auto path = velloran::ui::CurrentFileChooser().Choose(request);
    if (!path) {
        return;
    }
    // The extension of the chosen name decides the format, not the filter picked in the dialog. It
    // is put in lower case first, so "Panel.CSV" is written as CSV.
    std::string extension = std::filesystem::path(*path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The dot is dropped, so ".csv" is remembered as "csv", the form the filter choice above
    // compares with. The test is needed because substr(1) throws on an empty string.
    if (!extension.empty()) {
        profile_.WriteString(kPreferences, "DataType", extension.substr(1));
    }
    if (extension == ".prn") {
        datafiles::PrnIncludeChoice include;
        if (!host_->DataFileDialogs().AskPrnInclude(include)) {
            return;
        }
        // The active chart's titles, or the document's without one.
        std::string title = settings.chartTitle, subtitle = settings.chartSubtitle;
        if (CChartDocument* charts = host_->Charts()) {
            if (const CPlotModel* chart = charts->GetActivePlot()) {
                title = chart->GetTitle();
                subtitle = chart->GetSubtitle();
            }
        }
        archfiles::PrnTexts texts;
        // A text that is not ticked stays unset and its line is left out. A ticked but empty one
        // still gives a line with nothing after the colon.
        if (include.title) {
            texts.title = title;
        }
        if (include.subtitle) {
            texts.subtitle = subtitle;
        }
        archfiles::WritePrn(*arch, *path, texts);
    } else if (extension == ".csv" && host_->Charts() != nullptr) {
        archfiles::WriteCsv(*this, *host_->Charts(), *path);
    }
}

void CArchDoc::OnSaveSParameters() {
    const CArch* arch = channels.GetActiveChannel();
    if (arch == nullptr) {
        return;
    }
    // Asked before the options dialog, so the operator does not fill it in when there is nothing
    // to save.
    if (!archfiles::HasSParametersToSave(*this)) {
        op::Current().MessageBox("There is no S-parameters to be saved.", "Save S-parameters",
                                 op::kOk | op::kIconExclamation);
        return;
    }
    snpOptions_.caption = "Save S-Parameters - Channel " + std::to_string(arch->GetChannelNumber());
    snpOptions_.Open();
    if (!host_->DataFileDialogs().AskSnPOptions(snpOptions_)) {
        return;
    }
    archfiles::SaveSParameters(*this, snpOptions_.path, snpOptions_.format, snpOptions_.unit,
                               snpOptions_.commentLines);
}

void CArchDoc::OnMeasurementReport() {
    const int channel = channels.GetActiveChannelNumber();
    // The host is asked only when there is an active channel, and a true from it means that the
    // report has been dealt with.
    if (channel <= 0 || host_->MeasurementReport()) {
        return;
    }
    // Without a window: the active channel's PDF, without pictures.
    velloran::ui::FileRequest request;
    request.open = false;
    request.defaultExt = "pdf";
    request.filter = "PDF Files (*.pdf)|*.pdf||";
    const auto path = velloran::ui::CurrentFileChooser().Choose(request);
    if (!path) {
        return;
    }
    CChannelReportData record = archreport::ChannelRecord(*this, channel);
    record.reportPath = *path;
    record.fileType = ".pdf";
    record.frequencyUnit = "GHz";
    // This local hides the document's member of the same name; the report's settings start from
    // their defaults and not from the document's.
    CReportSettings settings;
    archreport::ShowTeAndTmColumns(settings);
    const auto written = velloran::report::WritePdfReportByChannel(settings, {&record});
    if (!written.written) {
        op::Current().MessageBox(written.error, "Measurement Report",
                                 op::kOk | op::kIconExclamation);
    }
}

void CArchDoc::OnImport() {
    const CArch* arch = channels.GetActiveChannel();
    if (arch == nullptr) {
        return;
    }
    velloran::ui::FileRequest request;
    request.open = true;
    request.filter = "TouchStone 1.0 (*.s2p)|*.s2p|TouchStone 2.0 (*.ts)|*.ts||";
    request.title = "Open Touchstone File for TE position";
    const auto te = velloran::ui::CurrentFileChooser().Choose(request);
    if (!te) {
        return;
    }
    // Stays empty when the channel measures TE alone, and Import then receives an empty TM name.
    std::string tm;
    if (arch->m_teAndTm) {
        request.title = "Open Touchstone File for TM position";
        const auto chosen = velloran::ui::CurrentFileChooser().Choose(request);
        // Cancelling the second dialog gives up the whole import, including the TE file already
        // chosen.
        if (!chosen) {
            return;
        }
        tm = *chosen;
    }
    // The note travels as a callback, so Import decides at which point it appears.
    archimport::Import(*this, *te, tm, [this] {
        datafiles::ShowOnce(profile_, host_->DataFileDialogs(), datafiles::kImportMessageId,
                            "The data trace will be created in a new channel.", "Import");
    });
}
