/*
 * Assembles the probe application and joins its document to the window. The constructor creates
 * the view, the window host, the document and the automation, links them, and then registers the
 * command targets with the router; the destructor takes the parts down in an order that respects
 * their references. When the document needs a decision from the operator, it calls the window
 * host, which opens a dialog over the frame. Most of these calls first consult op::NoteForCall,
 * and when that returns true they leave a note instead of a dialog and report a refusal where they
 * return a result.
 */
#include "programs/vovur/VovurApp.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/channel/ui/ChannelsDialog.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/datafiles/SaveDataOptions.h"
#include "app/datafiles/ui/QtDataFileDialogs.h"
#include "app/frame/StatusPaneTexts.h"
#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/FrameWindowHost.h"
#include "app/frame/ui/MeasurementsTreeDialog.h"
#include "app/frame/ui/SuiteCommands.h"
#include "app/tracedata/ui/ShowDataDlg.h"
#include "app/tracedata/ui/ShowDataPane.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "methods/probe/dialogs/ConfigureCal.h"
#include "methods/probe/dialogs/SweepPage.h"
#include "methods/probe/dialogs/ui/ConfigureCalDialog.h"
#include "methods/probe/dialogs/ui/SelectionDialogs.h"
#include "methods/probe/dialogs/ui/SweepSheetDialog.h"
#include "methods/probe/document/ProbeChannelCommands.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "platform/operator/CallOperator.h"
#include "platform/text/Printf.h"
#include "programs/vovur/MultipleMeasurementsDialog.h"
#include "programs/vovur/VovurChartCommands.h"
#include "programs/vovur/VovurReport.h"
#include "programs/vovur/VovurResources.h"

namespace vovur {

namespace op = velloran::op;

// The document's window side: the frame's, and this application's dialogs over its view.
class WindowHost : public frame::FrameWindowHost<VovurDocHost> {
public:
    explicit WindowHost(VovurApp& app) : FrameWindowHost(app), vovur_(app) {}

    CChartDocument* Charts() override { return &vovur_.View().GetDocument(); }
    // The qualified name reaches the free function; a bare one would find this member, which takes
    // no arguments.
    void AddDefaultDataTrace() override {
        vovur::AddDefaultDataTrace(vovur_.View(), vovur_.Document());
    }
    // The traces are refreshed from the channel first, then the data table, and the view is
    // repainted last so that it draws the new values.
    void ChannelDataChanged(int channel) override {
        channelcmd::RefreshChannelTraces(&vovur_.View(), channel);
        RefreshTraceData(true);
        vovur_.View().update();
    }
    // A false result covers the case where the sheet was not shown, so the caller cannot take it
    // for an accepted edit.
    bool EditSweep(CProbe& probe) override {
        if (op::NoteForCall("The sweep sheet needs the operator; it was not shown."))
            return false;
        return velloran::probe::EditSweep(probe,
                                          velloran::probe::SweepSheetInDialog(&vovur_.Frame()));
    }
    bool ConfigureCal(CProbe& probe, int& page) override {
        if (op::NoteForCall("The calibration sheet needs the operator; it was not shown."))
            return false;
        // The library function prepares the sheet and calls back to have it shown; the callback's
        // result tells it whether the operator accepted. The dialog lives only for that call.
        return velloran::probe::ConfigureCal(
            probe, page, [this](velloran::probe::ConfigureCalSheet& sheet) {
                velloran::probe::ConfigureCalDialog dialog(sheet, {}, &vovur_.Frame());
                return dialog.exec() == QDialog::Accepted;
            });
    }
    bool ChoosePort(int ports, int current, int& chosen) override {
        if (op::NoteForCall("The choice of a port needs the operator."))
            return false;
        velloran::probe::SelectProbeDialog dialog(ports, current, &vovur_.Frame());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Written only after acceptance, so a cancelled or unshown dialog leaves the caller's
        // value alone.
        chosen = dialog.ChosenPort();
        return true;
    }
    bool ChooseVexaModule(const std::vector<std::string>&, const std::string& current,
                          int& chosen) override {
        return velloran::probe::ChooseVexaModuleInDialog(current, chosen, &vovur_.Frame());
    }
    bool OpenDocumentFile(const std::string& path) override {
        return vovur_.App().OpenDocumentFile(path);
    }
    // The three references carry values both ways: they preset the dialog and are overwritten only
    // when it is accepted.
    bool AskCsvOptions(int& scope, int& format, std::string& unit) override {
        if (op::NoteForCall("The save options need the operator; use the File menu."))
            return false;
        datafiles::SaveDataOptions options;
        options.scope = scope;
        options.format = format;
        options.unit = unit;
        options.resultsScopeText = std::string(1, 'e'); // the permittivity alone
        datafiles::QtDataFileDialogs dialogs(&vovur_.Frame());
        if (!dialogs.AskSaveDataOptions(options))
            return false;
        scope = options.scope;
        format = options.format;
        unit = options.unit;
        return true;
    }
    void RunMultipleMeasurements() override {
        if (op::NoteForCall("Multiple measurements need the operator; use the Measure menu."))
            return;
        MultipleMeasurementsDialog dialog(vovur_.Document(), &vovur_.Frame());
        dialog.exec();
    }
    bool ShowSuppressible(const std::string& text, const std::string& caption) override {
        // The message itself becomes the note, so its text still reaches the caller when no box
        // can be shown.
        if (op::NoteForCall(text))
            return false;
        return datafiles::QtDataFileDialogs(&vovur_.Frame()).ShowSuppressible(text, caption);
    }
    void MeasurementReport() override { RunMeasurementReport(vovur_.View(), vovur_.Document()); }
    void RunChannelsDialog() override {
        if (op::NoteForCall("The Channels dialog needs the operator."))
            return;
        // Declared before the dialog, which works on this adapter, so that it is destroyed after
        // it.
        channelui::ChannelSetOf<CProbeChannelMgr, CProbe> set(vovur_.Document().channels);
        channelui::ChannelsDialog dialog(set, &vovur_.View(), false, &vovur_.Frame());
        // The status bar follows changes while the modal dialog is still open, not just after it
        // closes.
        dialog.SetChannelsChangedHandler([this] { vovur_.UpdateStatusPanes(); });
        // The dialog closes with no channel selected; a trigger then refuses, saying so.
        dialog.AllowNoneSelected();
        dialog.exec();
    }

private:
    VovurApp& vovur_;
};

VovurApp::VovurApp(velloran::ui::Profile& profile, velloran::registry::Store store)
    : frame::FrameApp(vovur::Resources(), profile) {
    // The channels switch calibration modules through the calibration-module library.
    previousVexa_ = velloran::probe::InstallVexaLibrary(&vexa_);
    // The view comes before the window host and the document, because the host's callbacks reach
    // the chart through it.
    CreateView(chartHost_);
    host_ = std::make_unique<WindowHost>(*this);
    document_ = std::make_unique<CVovurDoc>(profile, std::move(store), nullptr);
    chartHost_.SetDocument(document_.get());
    // Set before the reset, so that anything the document asks of its window side during it has a
    // receiver.
    document_->SetHost(host_.get());
    document_->ResetDocument();
    AttachDocument(*document_);
    automation_ = std::make_unique<VovurAutomation>(*document_);
    ServeAutomation(*automation_);
    // The probe has a permittivity only: the permeability boxes add no column.
    Panes().TraceDataPane().Dialog().SetPermeabilityColumns(false);
    // The router is given plain pointers; the document and the module commands remain owned by
    // this object and must stay alive as long as commands can be routed to them.
    Router().AddTarget(&Panes());
    Router().AddTarget(chartHost_.ProbeCommands(View(), Frame()));
    Router().AddTarget(chartHost_.Commands(View(), Frame()));
    Router().AddTarget(document_.get());
    moduleCommands_ = std::make_unique<VovurModuleCommands>(*document_);
    Router().AddTarget(moduleCommands_.get());
    Router().AddTarget(&App());
    Router().AddTarget(&Suite());
    // Comes last, when the document, automation and command targets are all in place for the idle
    // work.
    StartIdle();
}

// Serving stops first so that no automation call reaches a document being destroyed. The module
// commands refer to the document and go before it. The former library returns last, once the
// document and its channels no longer need this one.
VovurApp::~VovurApp() {
    StopServing();
    moduleCommands_.reset();
    document_.reset();
    CloseFrame();
    velloran::probe::InstallVexaLibrary(previousVexa_);
}

// The window is built on the first call and reused afterwards. Each call fills it again through
// Initialise, and raise brings it forward if it was already open behind others.
void VovurApp::ShowMeasurements() {
    if (tree_ == nullptr) {
        measurements_ = std::make_unique<ProbeMeasurements>(*document_);
        // A ticked set becomes its trace on the active chart through the undoable "New Trace".
        const auto show = [this](const frame::tree::Node& leaf) {
            GetCommandHistory().Execute(new CNewActiveTraceCommand(
                &document_->channels, &View(), ProbeMeasurements::TraceName(leaf),
                CMeasDataId(leaf.channel, leaf.kind), leaf.type,
                ProbeMeasurements::TraceFormat(leaf)));
        };
        // The frame is the Qt parent and deletes the dialog; the measurements it reads are held in
        // a member so that they outlast this call.
        tree_ = new frame::MeasurementsTreeDialog(*measurements_, show, &Frame());
    }
    tree_->Initialise();
    tree_->show();
    tree_->raise();
}

// Reads everything afresh from the document, so it can be called after any change. Port 2, for
// example, gives " Port 2 ".
void VovurApp::UpdateStatusPanes() {
    CVovurDoc& doc = *document_;
    velloran::ui::MainFrame& frame = Frame();
    frame.SetStatusPaneText(id::kPortPane, QString::fromStdString(velloran::text::Sprintf(
                                               " Port %d ", doc.GetProbePort())));
    frame.SetStatusPaneText(id::kStringInstrumentPane,
                            QString::fromStdString(frame::InstrumentPaneText(
                                doc.instrument != nullptr, doc.GetInstrumentId())));
    const int channel = doc.channels.GetActiveChannelNumber();
    // A channel number of 0 or less writes nothing, and the pane keeps its previous text.
    if (channel > 0)
        frame.SetStatusPaneText(id::kStringChannelPane,
                                QString::fromStdString(frame::ChannelPaneText(channel)));
}

} // namespace vovur
