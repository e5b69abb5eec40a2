#include "programs/vudo/VudoApp.h"

#include "app/datafiles/DataFiles.h"
#include "app/datafiles/ui/QtDataFileDialogs.h"
#include "app/setupfile/SetupFiles.h"
#include "programs/vudo/SuiteCommands.h"
#include "programs/vudo/InstrumentChooserDialog.h"
#include "programs/vudo/VudoResources.h"

#include <QLabel>

namespace vudo {

// The document's window side: the main frame, without a chart view yet.
class FrameHost : public DocumentHost {
public:
    explicit FrameHost(VudoApp& app) : app_(app) {}
    bool HasMainWindow() const override { return true; }
    void SetTopmost(bool on) override { app_.Frame().SetTopmost(on); }
    void RemoveMenuItem(velloran::ui::CommandId id) override { app_.Frame().RemoveMenuItem(id); }
    void RefreshTraceData(bool) override {}
    void RefreshLimitTest(bool, bool) override {}
    void UpdateInstrumentPane() override { app_.UpdateStatusPanes(); }
    bool HasView() const override { return false; }
    void ResetView() override {}
    void AddDefaultDataTrace() override {}
    bool AutoscaleActiveChart() override { return false; }
    bool DefaultScaleActiveChart() override { return false; }
    bool RunDialog(DocumentDialog, CTamrixDoc&) override { return false; }
    void ExecuteCalculateMode(int, int) override {}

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
    operator_.SetMainWindow(frame_.get());
    files_.SetParent(frame_.get());
    host_ = std::make_unique<FrameHost>(*this);
    document_ = std::make_unique<CTamrixDoc>(profile, std::move(store), host_.get());
    setupfile::Install(*document_);
    dataFiles_ = std::make_unique<datafiles::DataFileCommands>(
        datafiles::DataFileContext{document_.get()},
        std::make_unique<datafiles::QtDataFileDialogs>(frame_.get()));
    document_->SetInstrumentChooser([this](const std::string& address) {
        return ChooseInstrument(frame_.get(), document_->InstrumentStore(),
                                document_->InstrumentClsid(), address);
    });
    app_->SetDocument(document_.get());
    app_->SetQuitHandler([this] { frame_->close(); });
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
    app_->SaveStdProfileSettings();
    idle_.reset();
    router_.Clear();
    document_.reset();
    frame_.reset();
    velloran::ui::InstallFileChooser(previousChooser_);
    velloran::op::Install(previousOperator_);
}

void VudoApp::Show() {
    frame_->showMaximized();
    idle_->RunWhenIdle([this] { document_->OnIdle(0); });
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
