#pragma once
// The frame's side of the chart view's host: the panes listen to every chart and the trace-data
// pane refreshes on the view's request. An application's host derives from it and adds the
// document's side.

#include "chart/view/ChartViewHost.h"

namespace frame {

class FrameApp;

class FrameChartHost : public IChartViewHost {
public:
    // app: the application whose view this host serves (its panes, once made, are the
    // frame's listener of every chart's events and its trace-data pane).
    explicit FrameChartHost(FrameApp& app) : app_(app) {}

    IGuiEventListener* GetFrameListener() override;
    void RefreshTraceData(bool reload) override;
    // The view's failures (the clipboard's) reach the operator.
    void ShowMessage(const std::string& caption, const std::string& text) override;

private:
    FrameApp& app_;
};

} // namespace frame
