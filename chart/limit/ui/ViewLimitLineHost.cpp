/*
 * Answers the limit-line editor from whatever chart view is active at the moment of the call. Each
 * query fetches the view afresh and walks from it to the active plot and, for the channel, on to
 * the active trace; a null on the way ends the walk with null or -1. No pointer is cached here, so
 * a change of view, chart or trace shows in the next answer.
 */
#include "chart/limit/ui/ViewLimitLineHost.h"

#include "chart/trace/NewTrace.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"

int CViewLimitLineHost::GetActiveChartIndex() const {
    CNewView* view = View();
    return view != nullptr ? view->GetActivePlotIndex() : -1;
}

CLimitTestMgr* CViewLimitLineHost::GetActiveChartLimits() {
    CNewView* view = View();
    CPlotModel* chart = view != nullptr ? view->GetActivePlot() : nullptr;
    return chart != nullptr ? chart->GetLimitTestSettings() : nullptr;
}

ILimitTestTarget* CViewLimitLineHost::GetActiveChartTraces() {
    CNewView* view = View();
    // The plot is itself the test target, so the traces and the settings come from the same active
    // chart.
    return view != nullptr ? view->GetActivePlot() : nullptr;
}

int CViewLimitLineHost::GetActiveTraceChannel() const {
    CNewView* view = View();
    CPlotModel* chart = view != nullptr ? view->GetActivePlot() : nullptr;
    CNewTrace* trace = chart != nullptr ? chart->GetActiveTrace() : nullptr;
    return trace != nullptr ? trace->GetChannel() : -1;
}

std::vector<int> CViewLimitLineHost::GetTargetFormats() const {
    CNewView* view = View();
    // Format list and format names switch source on the same condition.
    return view != nullptr ? view->LimitLineFormats() : BuildLimitLineFormats();
}

std::string CViewLimitLineHost::GetTargetName(int format) const {
    CNewView* view = View();
    return view != nullptr ? view->FormatShortName(format) : PlotFormatShortName(format);
}

void CViewLimitLineHost::RefreshActiveView() {
    if (CNewView* view = View()) {
        view->InvalidateAllPlots();
        view->update();
    }
}
