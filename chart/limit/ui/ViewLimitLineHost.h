#pragma once
// The chart half of ILimitLineHost over a chart view: its active chart, that chart's active
// trace and the view's refresh. The files stay for the application to give (it owns them).

#include "chart/limit/ui/LimitLineHost.h"

#include <functional>

class CNewView;

class CViewLimitLineHost : public ILimitLineHost {
public:
    // activeView gives the main frame's active chart view, or null while there is none.
    explicit CViewLimitLineHost(std::function<CNewView*()> activeView)
        : m_activeView(std::move(activeView)) {}

    bool HasActiveView() const override { return View() != nullptr; }
    int GetActiveChartIndex() const override;
    CLimitTestMgr* GetActiveChartLimits() override;
    ILimitTestTarget* GetActiveChartTraces() override;
    int GetActiveTraceChannel() const override;
    void RefreshActiveView() override;
    // The active view's application's formats and names; the framework's without a view.
    std::vector<int> GetTargetFormats() const override;
    std::string GetTargetName(int format) const override;

private:
    CNewView* View() const { return m_activeView ? m_activeView() : nullptr; }
    std::function<CNewView*()> m_activeView;
};
