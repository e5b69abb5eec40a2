#pragma once
// The Cavity application assembled on the Qt platform: the application base with the
// document template and recent files, the main frame with its view, the document with its
// engine, Cavity.Document on the session bus and the idle steps. The program's main() and the
// window tests build it the same way.

#include "methods/cavity/shell/CavityDocHost.h"
#include "methods/cavity/shell/CavityDocumentAutomation.h"
#include "methods/cavity/shell/CavityWrapperDoc.h"
#include "methods/cavity/shell/ui/CavityMainFrame.h"
#include "methods/cavity/shell/ui/CavityWrapperView.h"
#include "platform/automation/BusServer.h"
#include "platform/operator/ModalLoop.h"
#include "platform/ui/IdleDriver.h"
#include "platform/ui/QtFileChooser.h"
#include "platform/ui/QtOperator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/Profile.h"
#include "platform/ui/core/StringTable.h"

#include <functional>
#include <memory>
#include <optional>

namespace cavity {

class BarCommands;
class PrintCommand;

class CavityApp : public CavityDocHost {
public:
    // profile: the application profile (recent files); store: where Cavity.Document's ProgID
    // is looked up; releaseLock: lets the next starting instance go on (the document calls
    // it once it is registered); factory: the engine's creation.
    CavityApp(velloran::ui::Profile& profile, velloran::registry::Store store, bool automated,
              std::function<void()> releaseLock = {}, EngineFactory factory = CreateCavityEngine);
    ~CavityApp() override;

    CMainFrame& Frame() { return *frame_; }
    CCavityWrapperView& View() { return *view_; }
    CCavityWrapperDoc& Document() { return *document_; }
    velloran::ui::Application& App() { return *app_; }
    velloran::ui::CommandRouter& Router() { return router_; }
    velloran::ui::IdleDriver& Idle() { return *idle_; }
    velloran::ui::QtOperator& Operator() { return operator_; }
    bool QuitPosted() const { return quitPosted_; }

    // Schedules the document's first idle step (the window appears from there unless the
    // application was started for automation).
    void Start();

    // CavityDocHost
    bool IsMainWindowVisible() const override;
    void ShowMainFrame() override;
    std::int64_t ViewWindow() const override;
    bool HasLiveEngineWindow() const override;
    void EmbedEngineWindow(std::int64_t window, int width, int height) override;
    void SetTopmost(bool on) override;
    bool OpenDocumentFile(const std::string& path) override;
    bool RegisterActiveObject(const std::string& clsid, CCavityWrapperDoc& document) override;
    void RevokeActiveObject() override;
    void PostQuit() override;
    void ReleaseStartupLock() override;

private:
    velloran::ui::StringTable strings_;
    velloran::ui::CommandRouter router_;
    velloran::ui::QtOperator operator_;
    velloran::ui::QtFileChooser files_;
    std::function<void()> releaseLock_;
    std::unique_ptr<velloran::ui::Application> app_;
    std::unique_ptr<CMainFrame> frame_;
    CCavityWrapperView* view_ = nullptr; // owned by the frame
    std::unique_ptr<BarCommands> bars_;
    std::unique_ptr<PrintCommand> print_;
    std::unique_ptr<CCavityWrapperDoc> document_;
    std::unique_ptr<CavityDocumentAutomation> automation_;
    std::unique_ptr<velloran::automation::BusServer> bus_;
    std::unique_ptr<velloran::ui::IdleDriver> idle_;
    // Held from Start until the document's first idle step has run: a call that arrives
    // before waits for it, so a client's first answer comes from a program that has started.
    std::optional<velloran::op::ModalLoop> starting_;
    velloran::op::Operator* previousOperator_ = nullptr;
    velloran::ui::FileChooser* previousChooser_ = nullptr;
    bool quitPosted_ = false;
};

} // namespace cavity
