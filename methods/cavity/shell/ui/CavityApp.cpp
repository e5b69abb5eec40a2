/*
 * Builds the application's objects, connects them and takes them down in a fixed order. The
 * document reaches the window, the session bus and the start-up lock through the host methods
 * here, some of them while it is still being constructed. Commands go through the router to the
 * document, the bar toggles, printing and the application base. Start leaves the document's first
 * step to the idle driver, which also refreshes the panes and the tool bar.
 */
#include "methods/cavity/shell/ui/CavityApp.h"

#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/ui/CavityResources.h"
#include "platform/operator/Operator.h"
#include "platform/registry/Store.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>

namespace cavity {

// "Toolbar" and "Status Bar" of the View menu: the platform's bar toggles.
class BarCommands : public velloran::ui::CommandTarget {
public:
    explicit BarCommands(CMainFrame& frame) : frame_(frame) {}
    bool ExecuteCommand(velloran::ui::CommandId id) override {
        if (QWidget* bar = Bar(id)) {
            // isVisibleTo asks whether the bar would show if the frame did. Plain isVisible would
            // be false for every bar of a hidden frame, and the toggle and check mark would then
            // be wrong.
            bar->setVisible(!bar->isVisibleTo(&frame_));
            return true;
        }
        return false;
    }
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override {
        QWidget* bar = Bar(ui.Id());
        if (!bar)
            return velloran::ui::UpdateResult::NoHandler;
        ui.SetCheck(bar->isVisibleTo(&frame_));
        return velloran::ui::UpdateResult::Updated;
    }

private:
    QWidget* Bar(velloran::ui::CommandId id) const {
        if (id == kCmdViewToolBar)
            return frame_.ToolBar();
        if (id == kCmdViewStatusBar)
            return frame_.statusBar();
        return nullptr;
    }
    CMainFrame& frame_;
};

// Ctrl+P, the platform's print of the view: the view draws nothing of its own (the engine's
// window only lies over it), so the printer takes an empty page.
class PrintCommand : public velloran::ui::CommandTarget {
public:
    explicit PrintCommand(CMainFrame& frame) : frame_(frame) {}
    bool ExecuteCommand(velloran::ui::CommandId id) override {
        if (id != kCmdPrint)
            return false;
        QPrintDialog dialog(&printer_, &frame_);
        if (dialog.exec() == QDialog::Accepted) {
            QPainter page;
            page.begin(&printer_);
            page.end();
        }
        return true;
    }
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override {
        return ui.Id() == kCmdPrint ? velloran::ui::UpdateResult::CommandOnly
                                    : velloran::ui::UpdateResult::NoHandler;
    }

private:
    CMainFrame& frame_;
    // Kept as a member, so the settings chosen in one print dialog are still there for the next.
    QPrinter printer_;
};

CavityApp::CavityApp(velloran::ui::Profile& profile, velloran::registry::Store store,
                     bool automated, std::function<void()> releaseLock, EngineFactory factory)
    : strings_(Strings()), releaseLock_(std::move(releaseLock)) {
    // Installed before the rest is built, so messages and file choices already have a place to go.
    // The previous ones are kept for the destructor to put back.
    previousOperator_ = velloran::op::Install(&operator_);
    previousChooser_ = velloran::ui::InstallFileChooser(&files_);
    app_ = std::make_unique<velloran::ui::Application>(
        velloran::ui::DocTemplate::Parse(kDocTemplate), profile);
    app_->LoadStdProfileSettings(8);
    frame_ = std::make_unique<CMainFrame>(router_, strings_);
    view_ = new CCavityWrapperView(frame_.get());
    frame_->setCentralWidget(view_);
    frame_->OnSized([this] { view_->Reposition(); });
    operator_.SetMainWindow(frame_.get());
    files_.SetParent(frame_.get());
    files_.SetProfile(&profile);
    bars_ = std::make_unique<BarCommands>(*frame_);
    print_ = std::make_unique<PrintCommand>(*frame_);
    // The document's constructor calls back into this object to register, release the lock and
    // perhaps post the quit. It is therefore created in the body, when the members those calls use
    // have been initialised; in the initialiser list, bus_ and automation_ would be set up after
    // it and lose what was registered.
    document_ =
        std::make_unique<CCavityWrapperDoc>(*this, automated, std::move(store), std::move(factory));
    frame_->OnDestroying([this] { document_->ShutdownEngine(); });
    view_->OnInitialUpdate();
    app_->SetDocument(document_.get());
    app_->SetQuitHandler([this] { frame_->close(); });
    router_.AddTarget(document_.get());
    router_.AddTarget(bars_.get());
    router_.AddTarget(print_.get());
    router_.AddTarget(app_.get());
    idle_ = std::make_unique<velloran::ui::IdleDriver>();
    idle_->OnEachIdle([this] {
        frame_->UpdatePanes(document_.get());
        frame_->UpdateToolBar();
        // A damaged settings store kept aside is told once, when the window is there.
        if (frame_->isVisible()) {
            const std::string notice = velloran::registry::Store::takeSetAsideNotice();
            if (!notice.empty())
                velloran::op::Current().MessageBox(notice, kAppTitle,
                                                   velloran::op::kOk |
                                                       velloran::op::kIconExclamation);
        }
    });
}

// The idle driver goes first because its callback uses the frame and the document, and the router
// drops its pointers before their targets go. The bus server refers to the automation object, and
// that to the document, so they end in that order. When the document then revokes its
// registration, bus_ is already null and nothing happens.
CavityApp::~CavityApp() {
    app_->SaveStdProfileSettings();
    idle_.reset();
    router_.Clear();
    frame_.reset(); // the engine's Shutdown, while the engine lives
    bus_.reset();
    automation_.reset();
    document_.reset();
    velloran::ui::InstallFileChooser(previousChooser_);
    velloran::op::Install(previousOperator_);
}

// The hold is dropped only after OnIdle returns, so waiting calls also wait for any message box
// shown during the first step.
void CavityApp::Start() {
    starting_.emplace();
    idle_->RunWhenIdle([this] {
        document_->OnIdle(0);
        starting_.reset();
    });
}

bool CavityApp::IsMainWindowVisible() const {
    return frame_->isVisible();
}

void CavityApp::ShowMainFrame() {
    frame_->ClearHiddenLock();
    frame_->showNormal();
    frame_->raise();
    frame_->activateWindow();
}

std::int64_t CavityApp::ViewWindow() const {
    return view_ ? view_->WindowHandle() : 0;
}

bool CavityApp::HasLiveEngineWindow() const {
    return view_ && view_->EngineWindow() != nullptr;
}

// The new window and extent are stored first, so that Reposition works with them and not with the
// previous ones.
void CavityApp::EmbedEngineWindow(std::int64_t window, int width, int height) {
    view_->SetEngineWindow(window);
    view_->SetScrollExtent(width, height);
    view_->Reposition();
}

void CavityApp::SetTopmost(bool on) {
    frame_->SetTopmost(on);
}

bool CavityApp::OpenDocumentFile(const std::string& path) {
    return app_->OpenDocumentFile(path);
}

// Only a reference to the document is kept here, since its constructor is still running. On
// failure the server object stays until the destructor, but the document counts as unregistered
// and will not revoke it.
bool CavityApp::RegisterActiveObject(const std::string& clsid, CCavityWrapperDoc& document) {
    automation_ = std::make_unique<CavityDocumentAutomation>(document);
    bus_ = std::make_unique<velloran::automation::BusServer>(*automation_,
                                                             QString::fromLatin1(kDocumentProgId));
    // A second start hands its file over with the window shown: what the open would have told
    // its caller reaches the operator of that window.
    bus_->SetPostedCallCaption(kAppTitle);
    return bus_->Register(clsid) == velloran::automation::BusServer::Registration::Registered;
}

void CavityApp::RevokeActiveObject() {
    if (bus_)
        bus_->Revoke();
}

void CavityApp::PostQuit() {
    quitPosted_ = true;
    // Queued because the document can ask for this before the event loop runs, when a direct exit
    // would have no effect; the queued call is handled once the loop has started.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void CavityApp::ReleaseStartupLock() {
    // The callback is emptied after use, so later requests do nothing; an application built
    // without one skips this altogether.
    if (releaseLock_) {
        releaseLock_();
        releaseLock_ = nullptr;
    }
}

} // namespace cavity
