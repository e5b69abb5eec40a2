#include "programs/vudo/VudoApp.h"

#include "app/channelcmd/CalculateModeCommand.h"
#include "app/channelcmd/ChartedMeasCommand.h"
#include "app/datafiles/DataFiles.h"
#include "app/datafiles/ui/QtDataFileDialogs.h"
#include "app/discontinuity/DiscontinuityHook.h"
#include "app/setupfile/SetupFiles.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "platform/registry/InstrumentKey.h"
#include "programs/vudo/BackingStepWindow.h"
#include "programs/vudo/InstrumentChooserDialog.h"
#include "programs/vudo/SuiteCommands.h"
#include "programs/vudo/VudoCalibration.h"
#include "programs/vudo/VudoChannelsDialog.h"
#include "programs/vudo/VudoDataFileActions.h"
#include "programs/vudo/VudoDataFileView.h"
#include "programs/vudo/VudoLimitPane.h"
#include "programs/vudo/VudoMainFrame.h"
#include "programs/vudo/VudoMarkerDialog.h"
#include "programs/vudo/VudoMemoryDialogs.h"
#include "programs/vudo/VudoRawItems.h"
#include "programs/vudo/VudoResources.h"
#include "setup/line/sheetui/DiscontinuityDialog.h"
#include "setup/line/sheetui/FitReportDialog.h"
#include "setup/line/sheetui/LineSetupDialog.h"
#include "setup/line/sheetui/SampleLengthDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

namespace vudo {

// The document's window side: the main frame and its chart view.
class FrameHost : public DocumentHost {
public:
    explicit FrameHost(VudoApp& app) : app_(app) {}
    bool HasMainWindow() const override { return true; }
    void SetTopmost(bool on) override { app_.Frame().SetTopmost(on); }
    void RemoveMenuItem(velloran::ui::CommandId id) override { app_.Frame().RemoveMenuItem(id); }
    void RefreshTraceData(bool rebuild) override {
        if (VudoMainFrame* panes = VudoMainFrame::Of(app_.Frame()))
            panes->RefreshTraceData(rebuild);
    }
    void RefreshLimitTest(bool force, bool reload) override {
        if (VudoMainFrame* panes = VudoMainFrame::Of(app_.Frame()))
            panes->RefreshLimitTest(force, reload);
    }
    void UpdateInstrumentPane() override { app_.UpdateStatusPanes(); }
    bool HasView() const override { return true; }
    void ResetView() override { app_.View().ResetView(); }
    void AddDefaultDataTrace() override {
        vudo::AddDefaultDataTrace(app_.View(), app_.ChartHost());
    }
    bool AutoscaleActiveChart() override { return vudo::AutoscaleActiveChart(app_.View()); }
    bool DefaultScaleActiveChart() override { return vudo::DefaultScaleActiveChart(app_.View()); }
    bool RunDialog(DocumentDialog dialog, CTamrixDoc& document) override {
        if (dialog == DocumentDialog::DataToMemory)
            return RunDataToMemoryDialog(&app_.Frame(), app_.View());
        if (dialog == DocumentDialog::Marker)
            return RunMarkerDialog(&app_.Frame(), app_.View());
        if (dialog == DocumentDialog::TraceMath)
            return RunTraceMathDialog(&app_.Frame(), app_.View());
        if (dialog == DocumentDialog::SetScale)
            return RunScaleSheet(app_.View(), document, &app_.Frame());
        if (dialog == DocumentDialog::Channels)
            return RunChannelsDialog(app_);
        return dialog == DocumentDialog::SampleThickness &&
               RunSampleLengthCalculator(&app_.Frame(), document.channels.GetActiveChannel());
    }
    void ExecuteCalculateMode(int channel, int mode) override {
        GetCommandHistory().Execute(
            new CCalculateModeCommand(&app_.View(), app_.Document().channels, channel, mode));
    }
    void ExecuteActiveMeasurement(const std::string& name, int channel) override {
        app_.RecordMeasurement(name, channel);
    }
    void ExecuteNewActiveTrace(const RawItemTrace& trace) override {
        ExecuteRawItemTrace(app_.View(), app_.Document().channels, trace);
    }
    void BringMainWindowToTop() override { app_.Frame().raise(); }
    bool ShowMainWindow() override {
        velloran::ui::MainFrame& frame = app_.Frame();
        if (frame.isMinimized()) {
            frame.showNormal();
        } else {
            frame.showMaximized();
        }
        frame.raise();
        frame.activateWindow();
        return true;
    }
    bool HideMainWindow() override {
        app_.Frame().hide();
        return true;
    }
    std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() override {
        return std::make_unique<BackingStepWindow>(&app_.Frame(), app_.Operator());
    }
    bool OpenDocumentFile(CTamrixDoc&, const std::string& path) override {
        return app_.App().OpenDocumentFile(path);
    }
    void PostQuit() override {
        // After the reply of the call that asked for it has gone out.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    void ShowSetupSheet(CLine& line, int page) override {
        ShowLineSetupSheet(&app_.Frame(), line, page, app_.Document().IsOperatorMode());
    }
    void ShowFitStatistics(CLine&, const std::string& report, int) override {
        ShowFitReport(&app_.Frame(), report);
    }

private:
    VudoApp& app_;
};

VudoApp::VudoApp(velloran::ui::Profile& profile, velloran::registry::Store store)
    : strings_(Strings()) {
    previousOperator_ = velloran::op::Install(&operator_);
    previousChooser_ = velloran::ui::InstallFileChooser(&files_);
    app_ = std::make_unique<velloran::ui::Application>(
        velloran::ui::DocTemplate::Parse(kDocTemplate), profile);
    app_->LoadStdProfileSettings(8);
    frame_ = std::make_unique<velloran::ui::MainFrame>(router_, strings_);
    frame_->setWindowTitle(QString::fromStdString(FrameTitle()));
    frame_->SetMenu(MainMenu());
    frame_->SetToolBar(MainToolBar());
    frame_->SetAccelerators(MainAccelerators());
    frame_->AddStatusPane(kChannelPane, QStringLiteral("Ch %d"));
    frame_->AddStatusPane(kPortPane, QStringLiteral(" Port x,x "));
    frame_->AddStatusPane(kInstrumentPane, QStringLiteral(" R7730B "));
    view_ = new CNewView(&chartHost_);
    frame_->setCentralWidget(view_);
    // The panes listen to every chart, also those the document's first reset makes.
    auto* panes = new VudoMainFrame(*frame_, *view_);
    chartHost_.SetFrame(panes, [panes](bool rebuild) { panes->RefreshTraceData(rebuild); });
    InstallLimitTestPane(*panes);
    chartHost_.SetNrwDiscontinuity([this] { ShowNrwDiscontinuity(); });
    operator_.SetMainWindow(frame_.get());
    files_.SetParent(frame_.get());
    host_ = std::make_unique<FrameHost>(*this);
    document_ = std::make_unique<CTamrixDoc>(profile, std::move(store), host_.get());
    InstallCalibrationSheet(*document_, *frame_);
    setupfile::Install(*document_, &viewArchive_);
    dataFileActions_ = std::make_unique<VudoDataFileActions>(*document_, view_);
    dataFiles_ = std::make_unique<datafiles::DataFileCommands>(
        datafiles::DataFileContext{document_.get(), nullptr, &dataFileView_,
                                   dataFileActions_.get()},
        std::make_unique<datafiles::QtDataFileDialogs>(frame_.get()));
    document_->SetInstrumentChooser([this](const std::string& address) {
        return ChooseInstrument(frame_.get(), document_->InstrumentStore(),
                                document_->InstrumentClsid(), address);
    });
    chartHost_.SetDocument(document_.get());
    view_->OnInitialUpdate();
    app_->SetDocument(document_.get());
    app_->SetQuitHandler([this] { frame_->close(); });
    automation_ = std::make_unique<DocumentAutomation>(*document_);
    bus_ = std::make_unique<velloran::automation::BusServer>(*automation_,
                                                             QString::fromLatin1(dadu::kProgId));
    panes->SetDocument(document_.get());
    router_.AddTarget(panes);
    router_.AddTarget(chartHost_.Commands(*view_, *frame_));
    router_.AddTarget(document_.get());
    router_.AddTarget(dataFiles_.get());
    router_.AddTarget(app_.get());
    suite_ = std::make_unique<SuiteCommands>(*this);
    router_.AddTarget(suite_.get());
    idle_ = std::make_unique<velloran::ui::IdleDriver>();
    idle_->OnEachIdle([this] {
        UpdateStatusPanes();
        frame_->UpdateToolBar();
    });
}

VudoApp::~VudoApp() {
    bus_.reset();
    app_->SaveStdProfileSettings();
    idle_.reset();
    router_.Clear();
    document_.reset();
    frame_.reset();
    velloran::ui::InstallFileChooser(previousChooser_);
    velloran::op::Install(previousOperator_);
}

velloran::automation::BusServer::Registration VudoApp::RegisterAutomation() {
    return bus_->Register(dadu::kClsid);
}

void VudoApp::Show(bool hidden) {
    if (!hidden) {
        frame_->showMaximized();
    }
    idle_->RunWhenIdle([this] { document_->OnIdle(0); });
}

void VudoApp::RecordMeasurement(const std::string& name, int channel) {
    CLine* line = document_->channels.GetChannel(channel);
    if (!line) {
        return;
    }
    if (line->options.model == NRW && !nrw_.detectionOn && AskNrwDetection()) {
        nrw_.detectionOn = true;
    }
    int port1 = 1, port2 = 2;
    document_->GetActivePorts(port1, port2);
    GetCommandHistory().Execute(
        new CChartedMeasCommand(name, *document_, channel, CPortPair(port1, port2), view_,
                                [this](int number) { RefreshDiscontinuities(number); }));
}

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
    DiscontinuityDialog dialog(
        channel, nrw_, [this](int number) { RefreshDiscontinuities(number); }, frame_.get());
    dialog.exec();
}

bool VudoApp::AskNrwDetection() {
    // The operator may have ticked "do not ask again": the remembered answer is No.
    const velloran::registry::Store& store = document_->InstrumentStore();
    const std::string key =
        "Software\\" + std::string(velloran::registry::kSuiteRoot) + "\\" + kDontAskKey;
    std::string remembered;
    if (store.getString(key, kNrwPromptId, remembered) == velloran::registry::Status::Ok) {
        return false;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("NRW Discontinuity Detection"),
                    QStringLiteral("You are using the Niconslon-Ross-Weir(NRW) model. Would you "
                                   "like to turn the NRW discontinuity detection on?\n\nYou can "
                                   "also turn on the NRW discontinuity detection in the "
                                   "Preferences menu."),
                    QMessageBox::Yes | QMessageBox::No, frame_.get());
    box.setDefaultButton(QMessageBox::No);
    auto* again = new QCheckBox(QStringLiteral("Do not show this message again"), &box);
    box.setCheckBox(again);
    const bool yes = box.exec() == QMessageBox::Yes;
    if (again->isChecked()) {
        store.createKey(key);
        store.setString(key, kNrwPromptId, yes ? "YES" : "NO");
    }
    return yes;
}

void VudoApp::UpdateStatusPanes() {
    CTamrixDoc& doc = *document_;
    int port1 = 1, port2 = 2;
    const bool hasChannel = doc.GetActivePorts(port1, port2);
    frame_->SetStatusPaneText(kPortPane,
                              QString::fromStdString(PortPaneText(hasChannel, port1, port2)));
    frame_->SetStatusPaneText(kInstrumentPane,
                              QString::fromStdString(InstrumentPaneText(doc.instrument != nullptr,
                                                                        doc.GetInstrumentId())));
    const int channel = doc.channels.GetActiveChannelNumber();
    if (channel > 0) {
        frame_->SetStatusPaneText(kChannelPane, QString::fromStdString(ChannelPaneText(channel)));
    }
}

} // namespace vudo
