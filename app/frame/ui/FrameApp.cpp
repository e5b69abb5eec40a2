#include "app/frame/ui/FrameApp.h"

#include "app/frame/FrameDocument.h"
#include "app/frame/ui/AboutDialog.h"
#include "app/frame/ui/FrameChartHost.h"
#include "app/frame/ui/FrameLimitPane.h"
#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/FramePrinting.h"
#include "app/frame/ui/SuiteCommands.h"
#include "chart/view/NewView.h"
#include "platform/operator/Operator.h"
#include "platform/registry/Store.h"
#include "platform/ui/WindowPlacement.h"

namespace frame {

FrameApp::FrameApp(const FrameResources& resources, velloran::ui::Profile& profile)
    : resources_(resources), profile_(profile), strings_(resources.Strings()) {
    const FrameIdentity& identity = resources_.Identity();
    previousOperator_ = velloran::op::Install(&operator_);
    previousChooser_ = velloran::ui::InstallFileChooser(&files_);
    app_ = std::make_unique<velloran::ui::Application>(
        velloran::ui::DocTemplate::Parse(identity.docTemplate), profile);
    app_->LoadStdProfileSettings(8);
    frame_ = std::make_unique<velloran::ui::MainFrame>(router_, strings_);
    frame_->setWindowTitle(QString::fromStdString(FrameTitle(identity)));
    frame_->SetMenu(resources_.MainMenu());
    frame_->SetToolBar(resources_.MainToolBar());
    frame_->SetAccelerators(resources_.MainAccelerators());
    for (const StatusPaneRow& pane : resources_.StatusPanes()) {
        frame_->AddStatusPane(pane.id, QString::fromStdString(pane.sizingText));
    }
    operator_.SetMainWindow(frame_.get());
    files_.SetParent(frame_.get());
    files_.SetProfile(&profile);
}

FrameApp::~FrameApp() {
    if (!stopped_) {
        StopServing();
    }
    frame_.reset();
    printing_.reset();
    velloran::ui::InstallFileChooser(previousChooser_);
    velloran::op::Install(previousOperator_);
}

void FrameApp::CreateView(FrameChartHost& host) {
    view_ = new CNewView(&host);
    frame_->setCentralWidget(view_);
    // The panes listen to every chart, also those the document's first reset makes.
    FramePanes* panes = new FramePanes(*frame_, *view_, resources_.Commands());
    panes_ = panes;
    panes->SetMeasurements([this] { ShowMeasurements(); });
    panes->SetAbout([this] {
        AboutDialog about(QString::fromLatin1(resources_.Identity().appTitle), ProductPicture(),
                          frame_.get());
        about.exec();
    });
    // Here, so that no application's window is left with an empty "Limit Test" pane or
    // without its File menu's printing.
    InstallLimitTestPane(*panes);
    printing_ = std::make_unique<FramePrinting>(*view_, frame_.get(), resources_.Commands());
    router_.AddTarget(printing_.get());
}

void FrameApp::AttachDocument(CFrameDocument& document) {
    document_ = &document;
    view_->OnInitialUpdate();
    app_->SetDocument(&document);
    app_->SetQuitHandler([this] { frame_->close(); });
    suite_ = std::make_unique<SuiteCommands>(*this);
    UpdateTitle();
}

void FrameApp::UpdateTitle() {
    // The file's name follows the application's title once the document has one, as the
    // platform adds it; a new setup keeps the title alone.
    QString title = QString::fromStdString(FrameTitle(resources_.Identity()));
    if (document_ != nullptr && !document_->GetPathName().empty()) {
        title += QStringLiteral(" - ") + QString::fromStdString(document_->GetTitle());
    }
    if (frame_->windowTitle() != title) {
        frame_->setWindowTitle(title);
    }
}

void FrameApp::ServeAutomation(velloran::automation::Dispatch& object) {
    bus_ = std::make_unique<velloran::automation::BusServer>(
        object, QString::fromLatin1(resources_.Identity().progId));
    // A second start shows the window before it hands its file over, also to a program started
    // for automation: what the open would have told its caller reaches the operator there.
    bus_->SetPostedCallCaption(resources_.Identity().appTitle);
}

void FrameApp::StartIdle() {
    idle_ = std::make_unique<velloran::ui::IdleDriver>();
    idle_->OnEachIdle([this] {
        UpdateStatusPanes();
        UpdateTitle();
        frame_->UpdateToolBar();
        TellSetAsideStore();
    });
}

void FrameApp::TellSetAsideStore() {
    // Once the window is there to carry it; a hidden automation server keeps it until shown.
    if (!frame_->isVisible()) {
        return;
    }
    const std::string notice = velloran::registry::Store::takeSetAsideNotice();
    if (!notice.empty()) {
        velloran::op::Current().MessageBox(notice, resources_.Identity().appTitle,
                                           velloran::op::kOk | velloran::op::kIconExclamation);
    }
}

void FrameApp::StopServing() {
    stopped_ = true;
    if (shown_) {
        velloran::ui::SavePlacement(*frame_, profile_);
        velloran::ui::SavePaneWidths(*frame_, profile_);
    }
    bus_.reset();
    app_->SaveStdProfileSettings();
    idle_.reset();
    router_.Clear();
}

void FrameApp::CloseFrame() {
    frame_.reset();
}

velloran::automation::BusServer::Registration FrameApp::RegisterAutomation() {
    if (!bus_) {
        return velloran::automation::BusServer::Registration::NoBus;
    }
    return bus_->Register(resources_.Identity().clsid);
}

void FrameApp::HoldCallsUntilStarted() {
    starting_.emplace();
}

void FrameApp::Show(bool hidden) {
    if (!hidden) {
        // Where the operator left it; the first time maximised over a size that shows the
        // charts and the panes, which a desktop without a window manager keeps.
        if (velloran::ui::RestorePlacement(*frame_, profile_, kFirstSize)) {
            frame_->showMaximized();
        } else {
            frame_->show();
        }
        shown_ = true;
        // The panes beside the charts as wide as the operator left them; the first time a
        // quarter of the window's width, the charts the rest (a trace's table would take
        // what it wants).
        velloran::ui::RestorePaneWidths(*frame_, profile_, 0.25);
    }
    idle_->RunWhenIdle([this] {
        if (document_ != nullptr) {
            document_->OnIdle(0);
        }
        starting_.reset();
    });
}

} // namespace frame
