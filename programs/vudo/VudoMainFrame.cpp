/*
 * Puts a trace data pane and a limit test pane on the right of the main window and keeps them in
 * step with the chart. The chart's event handlers end in RefreshTraceData and RefreshLimitTest,
 * with flags that say how much to redo. Menu commands run through one static map, which also
 * answers the requests for their check marks.
 */
#include "programs/vudo/VudoMainFrame.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "app/document/TamrixDocRawItems.h"
#include "app/tracedataui/ShowDataPane.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/core/Application.h"
#include "programs/vudo/MeasurementsTreeDialog.h"
#include "programs/vudo/VudoAboutDialog.h"

#include <QAction>
#include <QDockWidget>

namespace vudo {

namespace {

// The constructor sets this name and Of searches by it, so both must use the same string.
constexpr const char* kObjectName = "VudoMainFrame";
constexpr velloran::ui::CommandId kMeasurementsChart = 33174;
constexpr velloran::ui::CommandId kMeasurementsContext = 33176;

// Built on the first call and shared afterwards. It holds member pointers only, and the object is
// passed in with every Execute or Update.
const velloran::ui::CommandMap<VudoMainFrame>& Map() {
    using velloran::ui::OnCommand;
    static const velloran::ui::CommandMap<VudoMainFrame> map{
        OnCommand(vudo_cmd::kTraceDataPane, &VudoMainFrame::OnViewTraceDataPane,
                  &VudoMainFrame::OnUpdateViewTraceDataPane),
        OnCommand(vudo_cmd::kLimitTestPane, &VudoMainFrame::OnViewLimitTestPane,
                  &VudoMainFrame::OnUpdateViewLimitTestPane),
        OnCommand(velloran::ui::kAppAbout, &VudoMainFrame::OnAppAbout),
        OnCommand(kMeasurementsChart, &VudoMainFrame::OnMeasurements),
        OnCommand(kMeasurementsContext, &VudoMainFrame::OnMeasurements),
    };
    return map;
}

// Open, also while it is a tab behind another pane; only closing it clears the check.
bool IsOpen(const QDockWidget& pane) {
    return pane.toggleViewAction()->isChecked();
}

// A pane hidden behind the other tab counts as open, so toggling it closes it and does not bring
// it forward.
void Toggle(QDockWidget& pane) {
    if (IsOpen(pane)) {
        pane.close();
        return;
    }
    pane.show();
    // Showing a tabbed dock does not by itself select its tab.
    pane.raise();
}

} // namespace

// The frame is the Qt parent and deletes this object; the view is held by reference and must stay
// alive as long.
VudoMainFrame::VudoMainFrame(velloran::ui::MainFrame& frame, CNewView& view)
    : QObject(&frame), frame_(frame), view_(view) {
    setObjectName(QString::fromLatin1(kObjectName));
    tracePane_ = new tracedata::CShowDataPane(&view_, &frame_);
    tracePane_->resize(200, 200);
    limitPane_ = new QDockWidget(QString::fromLatin1(kLimitTestCaption), &frame_);
    // Qt's saveState and restoreState recognise a dock by its object name, so a changed name loses
    // its saved position.
    limitPane_->setObjectName(QStringLiteral("LimitTestPane"));
    limitPane_->setAllowedAreas(Qt::AllDockWidgetAreas);
    // An empty widget fills the pane until SetLimitTestPaneWidget brings the real content.
    limitPane_->setWidget(new QWidget(limitPane_));
    limitPane_->resize(200, 200);
    frame_.setDockNestingEnabled(true);
    frame_.addDockWidget(Qt::RightDockWidgetArea, tracePane_);
    frame_.addDockWidget(Qt::RightDockWidgetArea, limitPane_);
    frame_.tabifyDockWidget(tracePane_, limitPane_);
    // Tabifying puts the second pane on top, so the trace pane is raised to be the one in front.
    tracePane_->raise();
}

VudoMainFrame::~VudoMainFrame() = default;

// Gives null when the frame has no such direct child, so callers must check the result.
VudoMainFrame* VudoMainFrame::Of(velloran::ui::MainFrame& frame) {
    return frame.findChild<VudoMainFrame*>(QString::fromLatin1(kObjectName),
                                           Qt::FindDirectChildrenOnly);
}

void VudoMainFrame::RefreshTraceData(bool rebuild) {
    tracePane_->UpdateFromActiveTrace(rebuild);
}

void VudoMainFrame::RefreshLimitTest(bool force, bool reload) {
    // With no refresh callback set, the limit test pane is left as it is.
    if (limitRefresh_) {
        limitRefresh_(force, reload);
    }
}

void VudoMainFrame::SetLimitTestPaneWidget(QWidget* content) {
    if (content == nullptr) {
        return;
    }
    QWidget* placeholder = limitPane_->widget();
    limitPane_->setWidget(content);
    // The dock does not delete the widget it had, so that is done here. Passing the current
    // content again must not delete it, hence the comparison.
    if (placeholder != nullptr && placeholder != content) {
        placeholder->deleteLater();
    }
}

// Of the chart events, this one alone forces the limit test refresh and asks for a reload.
void VudoMainFrame::OnPlotActivated(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
    RefreshLimitTest(true, true);
}

void VudoMainFrame::OnPlotTraceDeleted(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
    RefreshLimitTest(false, false);
}

void VudoMainFrame::OnTraceActivated(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
    RefreshLimitTest(false, false);
}

// A new plot format is the one event that rebuilds the trace pane; the limit test pane is not
// touched.
void VudoMainFrame::OnTracePlotFormatChanged(std::int32_t, std::intptr_t) {
    RefreshTraceData(true);
}

void VudoMainFrame::OnMarkerActivated(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
}

void VudoMainFrame::OnMarkerMoved(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
}

void VudoMainFrame::OnMarkerMoving(std::int32_t, std::intptr_t) {
    RefreshTraceData(false);
}

bool VudoMainFrame::ExecuteCommand(velloran::ui::CommandId id) {
    return Map().Execute(*this, id);
}

velloran::ui::UpdateResult VudoMainFrame::UpdateCommand(velloran::ui::CommandUi& ui) {
    return Map().Update(*this, ui);
}

void VudoMainFrame::OnViewTraceDataPane() {
    Toggle(*tracePane_);
}

void VudoMainFrame::OnViewLimitTestPane() {
    Toggle(*limitPane_);
}

void VudoMainFrame::OnUpdateViewTraceDataPane(velloran::ui::CommandUi& ui) {
    ui.Enable();
    ui.SetCheck(IsOpen(*tracePane_));
}

void VudoMainFrame::OnUpdateViewLimitTestPane(velloran::ui::CommandUi& ui) {
    ui.Enable();
    ui.SetCheck(IsOpen(*limitPane_));
}

void VudoMainFrame::OnAppAbout() {
    VudoAboutDialog about(&frame_);
    about.exec();
}

void VudoMainFrame::OnMeasurements() {
    if (document_ == nullptr) {
        return;
    }
    // The dialog is made on the first request and kept, so later requests refill it through
    // Initialise and bring it to the front.
    if (tree_ == nullptr) {
        tree_ = new MeasurementsTreeDialog(*document_, view_, &frame_);
        // A ticked set becomes the raw item's trace through the undoable "New Trace".
        CTamrixDoc* document = document_;
        tree_->SetShowOperation([document](const tree::Node& leaf) {
            const int format =
                leaf.type == 8 ? (leaf.label == "u" ? kPlotMuReal : kPlotEpsReal) : kPlotLogMag;
            // A type 8 leaf labelled "u" is looked up as kPlotMuReal, another type 8 leaf as
            // kPlotEpsReal and other types as kPlotLogMag. When no item matches, nothing is shown.
            if (const RawItem* item = FindRawItem(leaf.kind, leaf.type, format)) {
                document->ShowRawItem(*item, leaf.channel);
            }
        });
    }
    tree_->Initialise();
    tree_->show();
    tree_->raise();
}

} // namespace vudo
