#pragma once
// The frame's side of the chart view's host: the panes listen to every chart and the trace-data
// pane refreshes on the view's request. An application's host derives from it and adds the
// document's side.

#include "chart/view/ChartViewHost.h"
#include "platform/operator/Operator.h"

#include <functional>

namespace frame {

class FrameChartHost : public IChartViewHost {
public:
    // The main frame's listener of every chart's events and its trace-data refresh.
    void SetFrame(IGuiEventListener* listener, std::function<void(bool)> refreshTraceData) {
        listener_ = listener;
        refreshTraceData_ = std::move(refreshTraceData);
    }
    IGuiEventListener* GetFrameListener() override { return listener_; }
    void RefreshTraceData(bool reload) override {
        if (refreshTraceData_)
            refreshTraceData_(reload);
    }
    // The view's failures (the clipboard's) reach the operator.
    void ShowMessage(const std::string& caption, const std::string& text) override {
        velloran::op::Current().MessageBox(text, caption,
                                           velloran::op::kOk | velloran::op::kIconExclamation);
    }

private:
    IGuiEventListener* listener_ = nullptr;
    std::function<void(bool)> refreshTraceData_;
};

} // namespace frame
