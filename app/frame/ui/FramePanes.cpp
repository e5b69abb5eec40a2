/*
 * Builds the two tabbed panes at the right edge of the main window and keeps them in step with the
 * charts. Chart events enter through the listener methods and go on to RefreshTraceData, which
 * calls the trace pane directly, and RefreshLimitTest, which calls a handler given from outside.
 * Menu commands enter by number through ExecuteCommand and UpdateCommand, and the map picks the
 * method. The check marks are read from the widgets at each update, so no separate open flag has
 * to be kept.
 */
#include "app/frame/ui/FramePanes.h"

#include "app/tracedata/ui/ShowDataPane.h"
#include "chart/view/NewView.h"
#include "platform/ui/MainFrame.h"

#include <QAction>
#include <QDockWidget>
#include <QStatusBar>
#include <QToolBar>

namespace frame {

namespace {

// The constructor sets this name on the object and Of searches for it, so both must use the same
// constant.
constexpr const char* kObjectName = "FramePanes";

// Open, also while it is a tab behind another pane; only closing it clears the check.
bool IsOpen(const QDockWidget& pane) {
    return pane.toggleViewAction()->isChecked();
}

// An open pane behind the other tab is closed, not brought forward. The next toggle shows it, and
// raise() puts it in front of its tab group.
void Toggle(QDockWidget& pane) {
    if (IsOpen(pane)) {
        pane.close();
        return;
    }
    pane.show();
    pane.raise();
}

} // namespace

FramePanes::FramePanes(velloran::ui::MainFrame& frame, CNewView& view,
                       const FrameCommandIds& commands)
    : QObject(&frame), frame_(frame), view_(view),
      map_{
          velloran::ui::OnCommand(commands.traceDataPane, &FramePanes::OnViewTraceDataPane,
                                  &FramePanes::OnUpdateViewTraceDataPane),
          velloran::ui::OnCommand(commands.limitTestPane, &FramePanes::OnViewLimitTestPane,
                                  &FramePanes::OnUpdateViewLimitTestPane),
          velloran::ui::OnCommand(commands.toolBar, &FramePanes::OnViewToolBar,
                                  &FramePanes::OnUpdateViewToolBar),
          velloran::ui::OnCommand(commands.statusBar, &FramePanes::OnViewStatusBar,
                                  &FramePanes::OnUpdateViewStatusBar),
          velloran::ui::OnCommand(commands.about, &FramePanes::OnAppAbout),
          velloran::ui::OnCommand(commands.measurements, &FramePanes::OnMeasurements),
          velloran::ui::OnCommand(commands.measurementsContext, &FramePanes::OnMeasurements),
      } {
    setObjectName(QString::fromLatin1(kObjectName));
    tracePane_ = new tracedata::CShowDataPane(&view_, &frame_);
    tracePane_->resize(200, 200);
    limitPane_ = new QDockWidget(QString::fromLatin1(kLimitTestCaption), &frame_);
    // QMainWindow saves and restores a dock's place by its object name.
    limitPane_->setObjectName(QStringLiteral("LimitTestPane"));
    limitPane_->setAllowedAreas(Qt::AllDockWidgetAreas);
    limitPane_->setWidget(new QWidget(limitPane_));
    limitPane_->resize(200, 200);
    frame_.setDockNestingEnabled(true);
    frame_.addDockWidget(Qt::RightDockWidgetArea, tracePane_);
    frame_.addDockWidget(Qt::RightDockWidgetArea, limitPane_);
    // Tabifying lays the second pane over the first, so the trace pane has to be raised afterwards
    // to be the one in front.
    frame_.tabifyDockWidget(tracePane_, limitPane_);
    tracePane_->raise();
}

FramePanes::~FramePanes() = default;

// The constructor makes this object a direct child of the frame, so the search need not go deeper.
FramePanes* FramePanes::Of(velloran::ui::MainFrame& frame) {
    return frame.findChild<FramePanes*>(QString::fromLatin1(kObjectName),
                                        Qt::FindDirectChildrenOnly);
}

void FramePanes::RefreshTraceData(bool rebuild) {
    tracePane_->UpdateFromActiveTrace(rebuild);
}

void FramePanes::RefreshLimitTest(bool force, bool reload) {
    // Chart events may come before the pane's content has given its handler; the refresh is then a
    // no-op.
    if (limitRefresh_) {
        limitRefresh_(force, reload);
    }
}

void FramePanes::SetLimitTestPaneWidget(QWidget* content) {
    if (content == nullptr) {
        return;
    }
    QWidget* placeholder = limitPane_->widget();
    limitPane_->setWidget(content);
    // setWidget() leaves the former widget alive as a child of the dock, so it is deleted here.
    // Setting the same widget twice must not delete it.
    if (placeholder != nullptr && placeholder != content) {
        placeholder->deleteLater();
    }
}

// The one event that passes force and reload as true; a trace being activated or deleted passes
// both as false.
void FramePanes::OnPlotActivated(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
    RefreshLimitTest(true, true);
}

void FramePanes::OnPlotTraceDeleted(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
    RefreshLimitTest(false, false);
}

void FramePanes::OnTraceActivated(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
    RefreshLimitTest(false, false);
}

// The one event that has the columns and rows built anew; the limit pane is not refreshed for it.
void FramePanes::OnTracePlotFormatChanged(std::int32_t, std::intptr_t) {
    RefreshTraceData(true);
}

void FramePanes::OnMarkerActivated(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
}

void FramePanes::OnMarkerMoved(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
}

void FramePanes::OnMarkerMoving(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
}

// Id 0 never reaches the map, so an entry whose command number is 0 cannot be run through here.
bool FramePanes::ExecuteCommand(velloran::ui::CommandId id) {
    return id != 0 && map_.Execute(*this, id);
}

velloran::ui::UpdateResult FramePanes::UpdateCommand(velloran::ui::CommandUi& ui) {
    return ui.Id() == 0 ? velloran::ui::UpdateResult::NoHandler : map_.Update(*this, ui);
}

void FramePanes::OnViewTraceDataPane() {
    Toggle(*tracePane_);
}

void FramePanes::OnViewLimitTestPane() {
    Toggle(*limitPane_);
}

void FramePanes::OnUpdateViewTraceDataPane(velloran::ui::CommandUi& ui) {
    ui.Enable();
    ui.SetCheck(IsOpen(*tracePane_));
}

void FramePanes::OnUpdateViewLimitTestPane(velloran::ui::CommandUi& ui) {
    ui.Enable();
    ui.SetCheck(IsOpen(*limitPane_));
}

// Shown unless the operator hid it, also while the window itself is not on screen.
void FramePanes::OnViewToolBar() {
    if (QToolBar* bar = frame_.ToolBar()) {
        bar->setVisible(bar->isHidden());
    }
}

void FramePanes::OnViewStatusBar() {
    // QMainWindow::statusBar() creates a bar when there is none, so no null check is needed,
    // unlike for the tool bar.
    QStatusBar* bar = frame_.statusBar();
    bar->setVisible(bar->isHidden());
}

// Without a tool bar the menu item is disabled and unchecked.
void FramePanes::OnUpdateViewToolBar(velloran::ui::CommandUi& ui) {
    const QToolBar* bar = frame_.ToolBar();
    ui.Enable(bar != nullptr);
    ui.SetCheck(bar != nullptr && !bar->isHidden());
}

void FramePanes::OnUpdateViewStatusBar(velloran::ui::CommandUi& ui) {
    ui.Enable();
    ui.SetCheck(!frame_.statusBar()->isHidden());
}

// Does nothing until SetAbout has given a function; OnMeasurements treats its own the same way.
void FramePanes::OnAppAbout() {
    if (about_) {
        about_();
    }
}

void FramePanes::OnMeasurements() {
    if (measurements_) {
        measurements_();
    }
}

} // namespace frame
