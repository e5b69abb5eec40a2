#pragma once
// The main window's own part beside its menu, tool bar and status bar: the two docking panes
// at the right edge, "Trace Data" and "Limit Test" (one tabbed container, the trace data in
// front), their View-menu toggles and those of the tool bar and status bar, About and
// "Measurements...", and the reactions to every chart's events, which refresh the two panes before
// the event's notification returns. The commands come by the application's numbers; About and the
// Measurements window are the application's to show.

#include "app/frame/FrameCommandIds.h"
#include "chart/event/GuiEventListener.h"
#include "platform/ui/core/CommandTarget.h"

#include <QObject>
#include <functional>

class CNewView;
class QDockWidget;
class QWidget;

namespace velloran::ui {
class MainFrame;
}
namespace tracedata {
class CShowDataPane;
}

namespace frame {

class FramePanes : public QObject, public IGuiEventListener, public velloran::ui::CommandTarget {
public:
    static constexpr int kLimitTestPaneId = 1000002;
    static constexpr const char* kLimitTestCaption = "Limit Test";

    // Docks both panes in frame, which owns this object as its child.
    FramePanes(velloran::ui::MainFrame& frame, CNewView& view, const FrameCommandIds& commands);
    ~FramePanes() override;

    // The frame's part, or null when the frame has none.
    static FramePanes* Of(velloran::ui::MainFrame& frame);

    // What About and "Measurements..." open.
    void SetAbout(std::function<void()> show) { about_ = std::move(show); }
    void SetMeasurements(std::function<void()> show) { measurements_ = std::move(show); }

    // The trace-data pane follows the active trace (rebuild: columns and rows anew).
    void RefreshTraceData(bool rebuild);
    // The limit-test pane follows the active chart, through the handler its content gave.
    void RefreshLimitTest(bool force, bool reload);
    // The limit-test pane's content replaces the empty placeholder (the dock owns it).
    void SetLimitTestPaneWidget(QWidget* content);
    // What a refresh of the limit-test pane runs; none: the placeholder needs none.
    void SetLimitTestRefresh(std::function<void(bool force, bool reload)> refresh) {
        limitRefresh_ = std::move(refresh);
    }

    tracedata::CShowDataPane& TraceDataPane() const { return *tracePane_; }
    QDockWidget& LimitTestPane() const { return *limitPane_; }
    CNewView& View() const { return view_; }

    // IGuiEventListener: the refreshes of each event.
    void OnPlotActivated(std::int32_t, std::intptr_t) override;
    void OnScaleChanged(std::int32_t, std::intptr_t) override {}
    void OnPlotTraceInserted(std::int32_t, std::intptr_t) override {}
    void OnPlotTraceDeleted(std::int32_t, std::intptr_t) override;
    void OnTraceActivated(std::int32_t, std::intptr_t) override;
    void OnTracePlotFormatChanged(std::int32_t, std::intptr_t) override;
    void OnMarkerActivated(std::int32_t, std::intptr_t) override;
    void OnMarkerTurnedOn(std::int32_t, std::intptr_t) override {}
    void OnMarkerTurnedOff(std::int32_t, std::intptr_t) override {}
    void OnMarkerMoved(std::int32_t, std::intptr_t) override;
    void OnMarkerMoving(std::int32_t, std::intptr_t) override;

    // The View-menu toggles, About and "Measurements...".
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;
    void OnViewTraceDataPane();
    void OnViewLimitTestPane();
    void OnUpdateViewTraceDataPane(velloran::ui::CommandUi& ui);
    void OnUpdateViewLimitTestPane(velloran::ui::CommandUi& ui);
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnUpdateViewToolBar(velloran::ui::CommandUi& ui);
    void OnUpdateViewStatusBar(velloran::ui::CommandUi& ui);
    void OnAppAbout();
    void OnMeasurements();

private:
    velloran::ui::MainFrame& frame_;
    CNewView& view_;
    velloran::ui::CommandMap<FramePanes> map_;
    tracedata::CShowDataPane* tracePane_ = nullptr;
    QDockWidget* limitPane_ = nullptr;
    std::function<void(bool, bool)> limitRefresh_;
    std::function<void()> about_;
    std::function<void()> measurements_;
};

} // namespace frame
