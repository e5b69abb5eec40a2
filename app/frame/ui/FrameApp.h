#pragma once
// A method application's window assembled on the Qt platform: the application base with its
// document template, the main frame with the application's menu, tool bar, accelerators and
// status panes, the chart view and the frame's panes, the operator and file-dialog seams, the
// idle steps, the commands that reach outside (updates, the launcher) and the document served
// on the session bus under its class's name. The application derives from it, adds its
// document and its own command targets, and gives its status panes' texts and its
// "Measurements..." window.
//
// Assembly order, as the derived constructor calls it: CreateView (with the view's host),
// then the document, AttachDocument, ServeAutomation, the router's targets, StartIdle. The
// derived destructor calls StopServing, releases its document, then CloseFrame.

#include "app/frame/FrameResources.h"
#include "platform/automation/BusServer.h"
#include "platform/operator/ModalLoop.h"
#include "platform/ui/IdleDriver.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/QtFileChooser.h"
#include "platform/ui/QtOperator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/StringTable.h"

#include <QPixmap>
#include <QSize>
#include <memory>
#include <optional>

class CNewView;

namespace frame {

class CFrameDocument;
class FrameChartHost;
class FramePanes;
class FramePrinting;
class SuiteCommands;

class FrameApp {
public:
    // The main window's size at the first start (pixels), within the screen's free area.
    static constexpr QSize kFirstSize{1024, 768};

    // resources outlive the application; profile: the application profile.
    FrameApp(const FrameResources& resources, velloran::ui::Profile& profile);
    virtual ~FrameApp();
    FrameApp(const FrameApp&) = delete;
    FrameApp& operator=(const FrameApp&) = delete;

    const FrameResources& Resources() const { return resources_; }
    velloran::ui::MainFrame& Frame() { return *frame_; }
    velloran::ui::Application& App() { return *app_; }
    velloran::ui::CommandRouter& Router() { return router_; }
    velloran::ui::IdleDriver& Idle() { return *idle_; }
    velloran::ui::QtOperator& Operator() { return operator_; }
    velloran::ui::QtFileChooser& Files() { return files_; }
    CNewView& View() { return *view_; }
    FramePanes& Panes() { return *panes_; }
    // The panes once CreateView made them; null before.
    FramePanes* PanesIfMade() const { return panes_; }
    FramePrinting& Printing() { return *printing_; }
    SuiteCommands& Suite() { return *suite_; }
    // The document once attached; null before.
    CFrameDocument* FrameDocument() const { return document_; }

    // Serves the document on the session bus under its class's name; NameTaken when another
    // process does (this one then hands over and ends).
    velloran::automation::BusServer::Registration RegisterAutomation();
    // Shows the main window maximised, or as the operator last left it (hidden: not at all,
    // as for automation), and schedules the document's first idle step. The place is kept in
    // the profile when serving stops.
    void Show(bool hidden = false);
    // For the program's own start, before Show: a call that arrives before the document's
    // first idle step (the analyzer's connection) has run waits for it, so a client's first
    // answer comes from a program that has finished starting.
    void HoldCallsUntilStarted();
    // The status panes follow the document; each idle step runs it.
    virtual void UpdateStatusPanes() = 0;
    // The product picture of About; a null pixmap shows none.
    virtual QPixmap ProductPicture() const = 0;
    // "Measurements...": the application's window of its channels' data sets.
    virtual void ShowMeasurements() = 0;

protected:
    // The chart view as the frame's central widget, with the panes listening to every chart,
    // and its printing routed.
    void CreateView(FrameChartHost& host);
    // The document's first update of the view, the application's document and its quit.
    void AttachDocument(CFrameDocument& document);
    // The dispatch object served on the bus in the interface of the application's ProgID.
    void ServeAutomation(velloran::automation::Dispatch& object);
    // The idle steps: status panes and tool bar.
    void StartIdle();
    // The application's title, and the document's file name once it has one (each idle step).
    void UpdateTitle();
    // Tells the operator, once, of a damaged settings store kept aside (each idle step).
    void TellSetAsideStore();
    // Before the document goes: the bus, the recent files, the idle steps and the router.
    void StopServing();
    void CloseFrame();

private:
    const FrameResources& resources_;
    velloran::ui::Profile& profile_;
    velloran::ui::StringTable strings_;
    velloran::ui::CommandRouter router_;
    velloran::ui::QtOperator operator_;
    velloran::ui::QtFileChooser files_;
    std::unique_ptr<velloran::ui::Application> app_;
    std::unique_ptr<velloran::ui::MainFrame> frame_;
    CNewView* view_ = nullptr;    // owned by the frame as its central widget
    FramePanes* panes_ = nullptr; // owned by the frame
    std::unique_ptr<FramePrinting> printing_;
    CFrameDocument* document_ = nullptr;
    std::unique_ptr<SuiteCommands> suite_;
    std::unique_ptr<velloran::ui::IdleDriver> idle_;
    std::unique_ptr<velloran::automation::BusServer> bus_;
    // Held from HoldCallsUntilStarted until the document's first idle step has run.
    std::optional<velloran::op::ModalLoop> starting_;
    bool stopped_ = false;
    bool shown_ = false;
    velloran::op::Operator* previousOperator_ = nullptr;
    velloran::ui::FileChooser* previousChooser_ = nullptr;
};

} // namespace frame
