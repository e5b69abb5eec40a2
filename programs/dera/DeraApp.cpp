/*
 * Joins the application's window to its document through two adapters: one answers the chart
 * view's questions from the document, the other carries out the document's requests on the window.
 * The constructor builds the view, the window host, the document and its automation in that order,
 * since later parts are handed earlier ones, and then registers the command targets. The
 * destructor takes the chart commands and the bus service away before the document, and closes the
 * frame last. Work that needs the operator is turned down while a call from another program runs.
 */
#include "programs/dera/DeraApp.h"

#include "app/channel/ui/ChannelSet.h"
#include "app/channel/ui/ChannelsDialog.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/datafiles/ui/QtDataFileDialogs.h"
#include "app/frame/StatusPaneTexts.h"
#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/FrameWindowHost.h"
#include "app/frame/ui/MeasurementsTreeDialog.h"
#include "app/frame/ui/SuiteCommands.h"
#include "app/tracedata/ui/ShowDataDlg.h"
#include "app/tracedata/ui/ShowDataPane.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "methods/arch/document/ArchChannelCommands.h"
#include "methods/arch/document/ArchChartMenus.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchMeasurements.h"
#include "methods/arch/document/DeraCommandIds.h"
#include "methods/arch/sheet/ui/ArchSetupSheetDialog.h"
#include "methods/arch/wizard/ui/ArchWizardDialog.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/format/PlotFormat.h"
#include "platform/operator/CallOperator.h"
#include "programs/dera/DeraChartCommands.h"
#include "programs/dera/DeraReport.h"
#include "programs/dera/DeraResources.h"

#include <QPointer>
#include <algorithm>

namespace dera {

namespace op = velloran::op;

// The view exists before the document does, so doc_ can still be null here. On false, start and
// stop keep the caller's values.
bool DeraChartHost::GetActiveFrequencyRange(double& start, double& stop) {
    const CArch* arch = doc_ != nullptr ? doc_->channels.GetActiveChannel() : nullptr;
    if (arch == nullptr) {
        return false;
    }
    start = arch->StartHz();
    stop = arch->StopHz();
    return true;
}

std::string DeraChartHost::GetDefaultTitle() {
    return doc_ != nullptr ? doc_->settings.chartTitle : "";
}

std::string DeraChartHost::GetDefaultSubtitle() {
    return doc_ != nullptr ? doc_->settings.chartSubtitle : "";
}

std::string DeraChartHost::GetFormatShortName(int format) {
    return velloran::arch::menus::ShortFormatName(format, PlotFormatShortName(format));
}

std::wstring DeraChartHost::GetFormatLongName(int format) {
    return velloran::arch::menus::LongFormatNameW(format, PlotFormatLongNameW(format));
}

// Keeps the order of the shared list but passes on only the formats that also have a row in the
// arch table.
std::vector<int> DeraChartHost::GetLimitLineFormats() {
    std::vector<int> formats;
    for (const int format : BuildLimitLineFormats()) {
        for (const velloran::arch::menus::FormatRow& row : velloran::arch::menus::FormatRows()) {
            if (row.format == format) {
                formats.push_back(format);
            }
        }
    }
    return formats;
}

DeraChartHost::DeraChartHost(frame::FrameApp& app) : FrameChartHost(app) {}

DeraChartHost::~DeraChartHost() = default;

// The arguments count only on the first call. Later calls return the same object, still bound to
// the first view and document, until ReleaseCommands drops it.
DeraChartCommands& DeraChartHost::Commands(CNewView& view, CArchDoc& document) {
    if (!commands_) {
        commands_ = std::make_unique<DeraChartCommands>(view, document);
    }
    return *commands_;
}

void DeraChartHost::ReleaseCommands() {
    commands_.reset();
}

void DeraChartHost::ShowContextMenu(int x, int y, bool onTraceName) {
    if (commands_ != nullptr) {
        commands_->ShowContextMenu(x, y, onTraceName);
    }
}

// The document's window side: the frame's, the chart view's section and traces, and the
// arch's dialogs. While a call from another program runs nothing waits for the operator.
class DeraWindowHost : public frame::FrameWindowHost<ArchDocumentHost> {
public:
    explicit DeraWindowHost(DeraApp& app)
        : FrameWindowHost(app), dera_(app), dialogs_(&app.Frame()) {}

    void SerializeView(CArchive& ar) override { dera_.View().Serialize(ar); }
    CChartDocument* Charts() override { return &dera_.View().GetDocument(); }
    void RefreshChannelTraces(int channel) override {
        channelcmd::RefreshChannelTraces(&dera_.View(), channel);
        // The Trace Data pane lists the values just measured.
        RefreshTraceData(true);
        dera_.View().update();
    }
    // Adds traces only for a channel the view does not show yet, so measuring it again does not
    // pile up copies. For a new channel 3 with withTm set, one trace gets format 1 (TE) and a
    // second gets format 2 (TM).
    void ShowChannelResults(int channel, bool withTm) override {
        if (channel <= 0 || channelcmd::ViewShowsChannel(&dera_.View(), channel)) {
            return;
        }
        AddResultTrace(channel, 1);
        if (withTm) {
            AddResultTrace(channel, 2);
        }
    }
    void ShowTeOnActiveChart() override {
        if (CPlotModel* chart = dera_.View().GetActivePlot()) {
            chart->SetPlotFormatOfKind(1, 1);
            dera_.View().update();
        }
    }
    velloran::arch::ArchWizardRunner* CalibrationWizard() override {
        if (op::NoteForCall("The Dera Calibration wizard needs the operator; it was not shown.")) {
            return nullptr;
        }
        // A wizard returned earlier is gone after this call. QPointer reads null if the frame has
        // already deleted it, and deleting null does nothing.
        delete wizard_.data();
        wizard_ = new velloran::arch::ui::ArchWizardDialog(&dera_.Frame());
        return wizard_.data();
    }
    bool ShowSetupSheet(CArch& channel, int page) override {
        if (op::NoteForCall("The Define Measurement sheet needs the operator; it was not shown.")) {
            return false;
        }
        velloran::arch::ui::ArchSetupSheetDialog dialog(&dera_.Frame());
        // The dialog lives on this stack frame, so nothing may keep a reference to it after the
        // call. The true below says that the sheet was run, not that its values were accepted.
        velloran::arch::ShowSetupSheet(channel, page, dialog);
        return true;
    }
    bool RunChannelsDialog(CArchDoc& document) override {
        if (op::NoteForCall("The Channels dialog needs the operator.")) {
            return false;
        }
        // The adapter refers to the document's own channels. It is declared before the dialog that
        // uses it, so it is destroyed after it.
        channelui::ChannelSetOf<CArchChannelMgr, CArch> set(document.channels);
        // Only the value 1 turns operator mode on; a missing entry reads as 0.
        const bool operatorMode =
            document.GetProfile().GetInt(CArchDoc::kPreferences, "OperatorMode", 0) == 1;
        channelui::ChannelsDialog dialog(set, &dera_.View(), operatorMode, &dera_.Frame());
        dialog.SetChannelsChangedHandler([this] { dera_.UpdateStatusPanes(); });
        dialog.exec();
        return true;
    }
    datafiles::DataFileDialogs& DataFileDialogs() override { return dialogs_; }
    bool MeasurementReport() override {
        if (op::NoteForCall("The report options need the operator; use the File menu.")) {
            // Answers true even when the report is turned down, unlike the setup sheet and the
            // Channels dialog, which answer false.
            return true;
        }
        RunMeasurementReport(dera_.View(), dera_.Document());
        return true;
    }
    bool OpenDocumentFile(CArchDoc&, const std::string& path) override {
        return dera_.App().OpenDocumentFile(path);
    }

private:
    void AddResultTrace(int channel, int format) {
        CNewView& view = dera_.View();
        std::unique_ptr<CNewTrace> trace(
            CreateTrace(*GetActiveMeasMgr(), velloran::arch::kResultType, CMeasDataId(channel, 0)));
        // When no trace could be made, the charts stay as they were.
        if (!trace) {
            return;
        }
        trace->SetName("Data");
        trace->SetPlotFormat(format);
        trace->SetShown(true);
        // A negative index becomes 0, so the trace goes to the first chart: -1 gives 0, while 2
        // stays 2.
        const int chart = std::max(view.GetActivePlotIndex(), 0);
        view.InsertTrace(chart, -1, trace, true);
    }

    DeraApp& dera_;
    datafiles::QtDataFileDialogs dialogs_;
    // The frame owns the wizard, and deletes it when it closes before this host goes.
    QPointer<velloran::arch::ui::ArchWizardDialog> wizard_;
};

DeraApp::DeraApp(velloran::ui::Profile& profile, velloran::registry::Store store)
    : frame::FrameApp(dera::Resources(), profile) {
    // Comes first because the window host and the chart commands both reach for View(). The chart
    // host has no document until SetDocument below, and until then answers with empty titles and
    // no sweep.
    CreateView(chartHost_);
    host_ = std::make_unique<DeraWindowHost>(*this);
    // The document gets a plain pointer to the host. host_ is declared before document_, so the
    // host outlives it.
    document_ = std::make_unique<CArchDoc>(profile, std::move(store), host_.get());
    chartHost_.SetDocument(document_.get());
    AttachDocument(*document_);
    automation_ = std::make_unique<DeraAutomation>(*document_);
    ServeAutomation(*automation_);
    Panes().TraceDataPane().Dialog().SetTeAndTmResults(true);
    Router().AddTarget(&Panes());
    // This first call to ChartCommands() also makes the object, which is why the document must
    // already exist.
    Router().AddTarget(&ChartCommands());
    Router().AddTarget(document_.get());
    Router().AddTarget(&App());
    Router().AddTarget(&Suite());
    // The channel number passed in is ignored, since UpdateStatusPanes asks the document for the
    // active channel itself.
    document_->channels.SetActiveChangedHandler([this](int) { UpdateStatusPanes(); });
    StartIdle();
}

DeraApp::~DeraApp() {
    // The chart commands hold the document: off the router and gone before it.
    Router().RemoveTarget(&ChartCommands());
    chartHost_.ReleaseCommands();
    // Calls from the bus act on the document, so serving ends while the document still exists.
    StopServing();
    // Done by hand because members are destroyed only after this body, when CloseFrame has already
    // run, and the document's host works on the frame's windows.
    document_.reset();
    CloseFrame();
}

DeraChartCommands& DeraApp::ChartCommands() {
    return chartHost_.Commands(View(), *document_);
}

void DeraApp::ShowMeasurements() {
    // The tree and its data source are made on the first call and kept. The dialog works on
    // *measurements_, which the application owns, so that object is made first.
    if (tree_ == nullptr) {
        measurements_ = std::make_unique<velloran::arch::ArchMeasurements>(*document_);
        // A ticked reference becomes its trace on the active chart through the undoable
        // "New Trace", in Log Mag.
        const auto show = [this](const frame::tree::Node& leaf) {
            // Without an active chart there is nowhere to put the trace, and ticking a reference
            // does nothing.
            if (View().GetActivePlot() == nullptr) {
                return;
            }
            GetCommandHistory().Execute(new CNewActiveTraceCommand(
                nullptr, &View(), velloran::arch::ArchMeasurements::TraceName(leaf),
                CMeasDataId(leaf.channel, leaf.kind), leaf.type,
                velloran::arch::ArchMeasurements::kTraceFormat));
            View().update();
        };
        tree_ = new frame::MeasurementsTreeDialog(*measurements_, show, &Frame());
    }
    // Runs on every call, not just the first, so a tree kept from before is set up again. The
    // raise below brings one that is already open to the front.
    tree_->Initialise();
    tree_->show();
    tree_->raise();
}

void DeraApp::UpdateStatusPanes() {
    CArchDoc& doc = *document_;
    velloran::ui::MainFrame& frame = Frame();
    const CArch* arch = doc.channels.GetActiveChannel();
    // With no active channel the ports fall back to 1 and 2, and the flag passed to PortPaneText
    // tells it that no channel stands behind them.
    const int port1 = arch != nullptr ? arch->m_port1 : 1;
    const int port2 = arch != nullptr ? arch->m_port2 : 2;
    frame.SetStatusPaneText(id::kStringPortPane, QString::fromStdString(frame::PortPaneText(
                                                     arch != nullptr, port1, port2)));
    frame.SetStatusPaneText(id::kStringInstrumentPane,
                            QString::fromStdString(frame::InstrumentPaneText(
                                doc.instrument != nullptr, doc.GetInstrumentId())));
    const int channel = doc.channels.GetActiveChannelNumber();
    // Only a number above 0 names a channel; otherwise the pane's text is left as it is.
    if (channel > 0) {
        frame.SetStatusPaneText(id::kStringChannelPane,
                                QString::fromStdString(frame::ChannelPaneText(channel)));
    }
}

} // namespace dera
