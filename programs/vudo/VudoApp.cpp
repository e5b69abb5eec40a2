/*
 * Puts the application together: a document, a chart view and the frame, with a host object
 * through which the document opens windows, runs undoable commands and reads the traces on screen.
 * Menu commands reach their handlers through targets added to one router. After a measurement or a
 * change of setup, the refresh methods mark discontinuities in the stored results and then refresh
 * the channel's traces. These paths share the active-measurement registry and nrw_, the detection
 * settings. The order of construction matters, because later parts take references to earlier
 * ones.
 */
#include "programs/vudo/VudoApp.h"

#include "app/channelcmd/CalculateModeCommand.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/ChartedMeasCommand.h"
#include "app/datafiles/DataFiles.h"
#include "app/datafiles/ui/QtDataFileDialogs.h"
#include "app/discontinuity/DiscontinuityHook.h"
#include "app/frame/StatusPaneTexts.h"
#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/FrameWindowHost.h"
#include "app/frame/ui/MeasurementsTreeDialog.h"
#include "app/frame/ui/SuiteCommands.h"
#include "app/setupfile/SetupFiles.h"
#include "chart/marker/Marker.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/format/PlotFormat.h"
#include "platform/operator/CallOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "programs/vudo/BackingStepWindow.h"
#include "programs/vudo/MeasurementsTree.h"
#include "programs/vudo/VudoCalibration.h"
#include "programs/vudo/VudoChannelsDialog.h"
#include "programs/vudo/VudoDataFileActions.h"
#include "programs/vudo/VudoDataFileView.h"
#include "programs/vudo/VudoEditCommands.h"
#include "programs/vudo/VudoMarkerDialog.h"
#include "programs/vudo/VudoMemoryDialogs.h"
#include "programs/vudo/VudoProductPicture.h"
#include "programs/vudo/VudoRawItems.h"
#include "programs/vudo/VudoResources.h"
#include "setup/line/sheet/ui/DiscontinuityDialog.h"
#include "setup/line/sheet/ui/FitReportDialog.h"
#include "setup/line/sheet/ui/LineSetupDialog.h"
#include "setup/line/sheet/ui/MeasureStackDialog.h"
#include "setup/line/sheet/ui/SampleLengthDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <limits>

namespace vudo {

namespace op = velloran::op;

// The document's window side: the frame's, and this application's dialogs and undoable
// commands over its chart view.
class FrameHost : public frame::FrameWindowHost<DocumentHost> {
public:
    explicit FrameHost(VudoApp& app)
        : FrameWindowHost(app), vudo_(app), calibrationSheet_(MakeCalibrationSheet(app.Frame())) {}
    void AddDefaultDataTrace() override {
        // The vudo:: prefix is needed here and in the two methods below: inside the class the
        // plain name finds the member, which hides the free function of the same name.
        vudo::AddDefaultDataTrace(vudo_.View(), vudo_.ChartHost());
    }
    bool AutoscaleActiveChart() override { return vudo::AutoscaleActiveChart(vudo_.View()); }
    bool DefaultScaleActiveChart() override { return vudo::DefaultScaleActiveChart(vudo_.View()); }
    bool RunDialog(DocumentDialog dialog, CTamrixDoc& document) override {
        if (dialog == DocumentDialog::DataToMemory)
            return RunDataToMemoryDialog(&vudo_.Frame(), vudo_.View());
        if (dialog == DocumentDialog::Marker)
            return RunMarkerDialog(&vudo_.Frame(), vudo_.View());
        if (dialog == DocumentDialog::TraceMath)
            return RunTraceMathDialog(&vudo_.Frame(), vudo_.View());
        if (dialog == DocumentDialog::SetScale)
            return RunScaleSheet(vudo_.View(), document, &vudo_.Frame());
        if (dialog == DocumentDialog::Channels)
            return RunChannelsDialog(vudo_);
        // Reached by whatever the tests above did not take. A dialog that is not SampleThickness
        // gives false, and no window opens.
        return dialog == DocumentDialog::SampleThickness &&
               RunSampleLengthCalculator(&vudo_.Frame(), document.channels.GetActiveChannel());
    }
    void ExecuteCalculateMode(int channel, int mode) override {
        // Goes through the command history rather than straight to the channel, so that the change
        // of mode can be undone.
        GetCommandHistory().Execute(
            new CCalculateModeCommand(&vudo_.View(), vudo_.Document().channels, channel, mode));
    }
    void ExecuteActiveMeasurement(const std::string& name, int channel) override {
        vudo_.RecordMeasurement(name, channel);
    }
    void ExecuteNewActiveTrace(const RawItemTrace& trace) override {
        ExecuteRawItemTrace(vudo_.View(), vudo_.Document().channels, trace);
    }
    void RefreshActiveChannel() override { vudo_.RefreshActiveChannel(); }
    void RefreshChannelTraces(int channel) override { vudo_.RefreshChannelTraces(channel); }
    std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() override {
        // The caller owns the window; destroying it also takes it off the operator's list of live
        // windows.
        return std::make_unique<BackingStepWindow>(&vudo_.Frame(), vudo_.Operator());
    }
    bool OpenDocumentFile(CTamrixDoc&, const std::string& path) override {
        return vudo_.App().OpenDocumentFile(path);
    }
    // While a call from another program runs, no window waits for the operator: what it would
    // show goes into the call's answer, and what it would ask is left as it stands.
    void ShowSetupSheet(CLine& line, int page) override {
        if (op::NoteForCall("The Define Measurement sheet needs the operator; it was not shown.")) {
            return;
        }
        ShowLineSetupSheet(&vudo_.Frame(), line, page, vudo_.Document().IsOperatorMode());
    }
    void ShowFitStatistics(CLine&, const std::string& report, int) override {
        if (op::NoteForCall(report)) {
            return;
        }
        ShowFitReport(&vudo_.Frame(), report);
    }
    // The document answers a call's stack dialog itself; the cal-set questions are asked on
    // its calibration sheet.
    bool RunStackDialog(CLine& line, StackSettings& settings) override {
        return RunMeasureStackDialog(&vudo_.Frame(), line, settings);
    }
    velloran::calwizard::WizardRunner* CalibrationRunner() override { return calibrationSheet_; }
    void RunCalibrationsOn(velloran::calwizard::WizardRunner& runner) {
        // Only the pointer changes hands: the runner has to outlive its use here, and the frame
        // keeps the sheet it owns.
        calibrationSheet_ = &runner;
    }

    // The traces on screen by their number ("Tr n").
    bool GetTraceLabel(int number, std::string& label) override {
        const CNewTrace* trace = Trace(number);
        if (trace == nullptr) {
            return false;
        }
        label = trace->GetLabelText();
        return true;
    }
    bool GetMarkerData(int number, int marker, double& x, double& value) override {
        CNewTrace* trace = Trace(number);
        CMarker* m = trace != nullptr ? trace->GetMarker(marker) : nullptr;
        if (m == nullptr) {
            return false;
        }
        // x is the marker's own position; the position that InterpolateAt fills into at is not
        // passed on.
        x = m->GetPosition();
        double at = 0;
        value = 0;
        // A trace without data has no value anywhere: NaN, which the caller refuses.
        if (!trace->InterpolateAt(x, at, value))
            value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // The return value tells whether the trace exists, not whether it passed; the outcome of the
    // limit test is in result.
    bool GetLimitTestResult(int number, int& result) override {
        const CNewTrace* trace = Trace(number);
        if (trace == nullptr) {
            return false;
        }
        result = trace->GetLimitTestResult();
        return true;
    }

private:
    CNewTrace* Trace(int number) const {
        // Trace numbers start at 1. Zero and negative numbers give null without a lookup, and the
        // callers above turn null into false.
        return number > 0 ? vudo_.View().GetScreenTraces().GetTraceByNumber(number) : nullptr;
    }

    VudoApp& vudo_;
    velloran::calwizard::WizardRunner* calibrationSheet_; // owned by the frame
};

// The "Measurements" window's channels and the tree of each, for its present ports.
class VudoMeasurements : public frame::tree::MeasurementsSource {
public:
    explicit VudoMeasurements(CTamrixDoc& document) : doc_(document) {}
    std::vector<int> ChannelNumbers() const override {
        std::vector<int> numbers;
        // The walk moves the iterator kept in the document's own channel set, so this must not be
        // called from inside another walk over that set.
        doc_.channels.ResetIterator();
        while (doc_.channels.MoveNext()) {
            numbers.push_back(doc_.channels.GetCurrentNumber());
        }
        return numbers;
    }
    int ActiveChannel() const override { return doc_.channels.GetActiveChannelNumber(); }
    std::vector<frame::tree::Node> Fill(int channel) const override {
        // Ports 1 and 2 stand in when the channel does not exist, so a tree is still built. For an
        // existing channel the ports are read on each call, which lets the tree follow a change of
        // ports.
        int p1 = 1, p2 = 2;
        if (const CLine* line = doc_.channels.GetChannel(channel)) {
            p1 = line->sweep.port1;
            p2 = line->sweep.port2;
        }
        return tree::BuildTree(channel, p1, p2, *GetActiveMeasMgr());
    }

private:
    CTamrixDoc& doc_;
};

// Builds the parts in the order of their dependence: the view first, then the host that reaches
// it, then the document that is given the host, then whatever works on the document. The store is
// moved into the document, so later code has to ask the document for it, as AskNrwDetection does.
VudoApp::VudoApp(velloran::ui::Profile& profile, velloran::registry::Store store)
    : frame::FrameApp(vudo::Resources(), profile) {
    CreateView(chartHost_);
    view_ = &View();
    host_ = std::make_unique<FrameHost>(*this);
    document_ = std::make_unique<CTamrixDoc>(profile, std::move(store), *host_);
    setupfile::Install(*document_, &viewArchive_);
    dataFileActions_ = std::make_unique<VudoDataFileActions>(*document_, view_);
    dataFiles_ = std::make_unique<datafiles::DataFileCommands>(
        datafiles::DataFileContext{document_.get(), nullptr, &dataFileView_,
                                   dataFileActions_.get()},
        std::make_unique<datafiles::QtDataFileDialogs>(&Frame()));
    // The chart host was needed for the view before there was a document, so it gets its document
    // only now.
    chartHost_.SetDocument(document_.get());
    AttachDocument(*document_);
    automation_ = std::make_unique<DocumentAutomation>(*document_);
    ServeAutomation(*automation_);
    Router().AddTarget(&Panes());
    Router().AddTarget(chartHost_.Commands(*view_, Frame()));
    editCommands_ =
        std::make_unique<VudoEditCommands>(*chartHost_.Commands(*view_, Frame()), Suite());
    Router().AddTarget(editCommands_.get());
    Router().AddTarget(document_.get());
    Router().AddTarget(dataFiles_.get());
    Router().AddTarget(&App());
    Router().AddTarget(&Suite());
    // Comes last, when the document, the host and the command targets exist; methods such as
    // UpdateStatusPanes use document_ without a test for null.
    StartIdle();
}

VudoApp::~VudoApp() {
    // Serving ends first, because automation_ works on the document. The document goes next, while
    // its host and the view still stand, and the frame is closed after it.
    StopServing();
    document_.reset();
    CloseFrame();
}

QPixmap VudoApp::ProductPicture() const {
    // Without the prefix this would call itself without end.
    return vudo::ProductPicture();
}

void VudoApp::ShowMeasurements() {
    // The window and its source are made on first use and kept. The dialog holds a reference to
    // *measurements_, so the source has to live as long as the dialog does.
    if (tree_ == nullptr) {
        measurements_ = std::make_unique<VudoMeasurements>(*document_);
        // A ticked set becomes the raw item's trace through the undoable "New Trace".
        CTamrixDoc* document = document_.get();
        const auto show = [document](const frame::tree::Node& leaf) {
            // Type 8 is a result, and its two leaves differ only by label: "u" is drawn as
            // kPlotMuReal, "e" as kPlotEpsReal. Renaming the "u" leaf in BuildTree would therefore
            // change what is drawn. Other types are shown as log magnitude.
            const int format =
                leaf.type == 8 ? (leaf.label == "u" ? kPlotMuReal : kPlotEpsReal) : kPlotLogMag;
            // A leaf with no matching raw item is passed over silently.
            if (const RawItem* item = FindRawItem(leaf.kind, leaf.type, format)) {
                document->ShowRawItem(*item, leaf.channel);
            }
        };
        tree_ = new frame::MeasurementsTreeDialog(*measurements_, show, &Frame());
    }
    // Runs on every call, not just the first, so reopening the window starts it afresh.
    tree_->Initialise();
    tree_->show();
    tree_->raise();
}

// Runs a finished measurement as an undoable command. An unknown channel number is ignored. The
// question about discontinuity detection comes before the command, so that nrw_ is already settled
// when the command's callback marks the channel.
void VudoApp::RecordMeasurement(const std::string& name, int channel) {
    CLine* line = document_->channels.GetChannel(channel);
    if (!line) {
        return;
    }
    // The tests run from left to right, so the box can appear only for the NRW model and only
    // while detection is off. After a No it is asked again at the next such measurement, unless
    // the operator ticked the box's check box.
    if (line->options.model == NRW && !nrw_.detectionOn && AskNrwDetection()) {
        nrw_.detectionOn = true;
    }
    int port1 = 1, port2 = 2;
    document_->GetActivePorts(port1, port2);
    GetCommandHistory().Execute(
        new CChartedMeasCommand(name, *document_, channel, CPortPair(port1, port2), view_,
                                [this](int number) { RefreshDiscontinuities(number); }));
}

// Prepares the active channel's result containers for its present frequencies, then updates an
// open setup sheet and the traces. Without an active channel it does nothing.
void VudoApp::RefreshActiveChannel() {
    // The document's construction sets the analyzer up before it is ours.
    if (document_ == nullptr) {
        return;
    }
    const CLine* line = document_->channels.GetActiveChannel();
    if (line == nullptr) {
        return;
    }
    const int channel = line->GetChannelNumber();
    const std::vector<double> f = channelcmd::ChannelFrequencies(document_->channels, channel);
    for (int kind = 0; kind < 3; ++kind) {
        CDataContainer* c = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, kind));
        // Containers with valid data are left alone, so a refresh does not wipe results; only the
        // others are set up with the frequencies.
        if (!c->valid) {
            c->InitMaterialData(f);
        }
    }
    // A closed sheet reads the channel afresh when it opens.
    if (LineSetupDialog* sheet = LineSetupWindow(); sheet != nullptr && sheet->isVisible()) {
        sheet->Sheet().RefreshFrequencySettings();
    }
    RefreshChannelTraces(channel);
}

void VudoApp::RefreshChannelTraces(int channel) {
    // The marks are set before the traces are refreshed, so that the traces are brought up to date
    // from marked data.
    RefreshDiscontinuities(channel);
    channelcmd::RefreshChannelTraces(view_, channel);
}

// Marks the stored results, then informs the views, then refreshes the trace data. The measurement
// command and the discontinuity dialog both get this method as their callback, so a change from
// either reaches the screen the same way.
void VudoApp::RefreshDiscontinuities(int channel) {
    discontinuity::MarkChannelDiscontinuities(document_->channels.GetActiveChannel(), channel, nrw_,
                                              *GetActiveMeasMgr());
    document_->UpdateAllViews(nullptr);
    host_->RefreshTraceData(true);
}

void VudoApp::ShowNrwDiscontinuity() {
    const CLine* line = document_->channels.GetActiveChannel();
    if (!line) {
        return;
    }
    const int channel = line->GetChannelNumber();
    // The channel's result container is made first, so the dialog's refreshes have one.
    GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, 0));
    // The callback captures this, which holds because exec() does not return until the dialog is
    // closed.
    DiscontinuityDialog dialog(
        channel, nrw_, [this](int number) { RefreshDiscontinuities(number); }, &Frame());
    dialog.exec();
}

void VudoApp::RunCalibrationsOn(velloran::calwizard::WizardRunner& runner) {
    host_->RunCalibrationsOn(runner);
}

// Returns true only for a Yes given in the box just now. The stored answer is looked up first,
// then a running call is ruled out, and only then is a window opened; during a call nothing is
// stored.
bool VudoApp::AskNrwDetection() {
    // The operator may have ticked "do not ask again": the remembered answer is No.
    const velloran::registry::Store& store = document_->InstrumentStore();
    const std::string key =
        "Software\\" + std::string(velloran::registry::kSuiteRoot) + "\\" + kDontAskKey;
    std::string remembered;
    // The presence of a value decides, not its text: "YES" and "NO" both keep the box away and
    // give false.
    if (store.getString(key, kNrwPromptId, remembered) == velloran::registry::Status::Ok) {
        return false;
    }
    // Nobody answers during a call from another program: the box's default, No, stands.
    if (velloran::op::InCall()) {
        return false;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("NRW Discontinuity Detection"),
                    QStringLiteral("You are using the Niconslon-Ross-Weir(NRW) model. Would you "
                                   "like to turn the NRW discontinuity detection on?\n\nYou can "
                                   "also turn on the NRW discontinuity detection in the "
                                   "Preferences menu."),
                    QMessageBox::Yes | QMessageBox::No, &Frame());
    box.setDefaultButton(QMessageBox::No);
    auto* again = new QCheckBox(QStringLiteral("Do not show this message again"), &box);
    box.setCheckBox(again);
    // Anything other than the Yes button counts as No, including closing the box.
    const bool yes = box.exec() == QMessageBox::Yes;
    // Stored only when the check box is ticked, whichever button was pressed; the key is created
    // before the value is written into it.
    if (again->isChecked()) {
        store.createKey(key);
        store.setString(key, kNrwPromptId, yes ? "YES" : "NO");
    }
    return yes;
}

// Rewrites the panes from the document's present state and keeps nothing between calls, so it can
// be called as often as needed once document_ is set.
void VudoApp::UpdateStatusPanes() {
    CTamrixDoc& doc = *document_;
    velloran::ui::MainFrame& frame = Frame();
    int port1 = 1, port2 = 2;
    const bool hasChannel = doc.GetActivePorts(port1, port2);
    frame.SetStatusPaneText(kPortPane,
                            QString::fromStdString(frame::PortPaneText(hasChannel, port1, port2)));
    frame.SetStatusPaneText(
        kInstrumentPane, QString::fromStdString(frame::InstrumentPaneText(doc.instrument != nullptr,
                                                                          doc.GetInstrumentId())));
    const int channel = doc.channels.GetActiveChannelNumber();
    // Without an active channel the number is not positive, and the pane keeps the text it had.
    if (channel > 0) {
        frame.SetStatusPaneText(kChannelPane,
                                QString::fromStdString(frame::ChannelPaneText(channel)));
    }
}

} // namespace vudo
