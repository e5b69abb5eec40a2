#include "chart/viewcmd/ChartCommands.h"

#include "chart/trace/NewTrace.h"
#include "chart/trace/TraceAttribute.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"

#include <vector>

CNewChartCommand::CNewChartCommand(CNewView* view) : view(view) {}

CNewChartCommand::~CNewChartCommand() = default;

int CNewChartCommand::DoExecute() {
    chart = view->AddNewPlot();
    return 0;
}

int CNewChartCommand::DoRedo() {
    if (savedChart)
        view->InsertPlot(chart, std::move(savedChart));
    return 0;
}

int CNewChartCommand::DoUndo() {
    savedChart = view->RemovePlot(chart);
    return 0;
}

CDeleteChartCommand::CDeleteChartCommand(CNewView* view, int chart) : view(view), chart(chart) {}

CDeleteChartCommand::~CDeleteChartCommand() = default;

int CDeleteChartCommand::OnBeforeExecute() {
    const CNewPlot* plot = view->GetPlot(chart);
    if (plot == nullptr)
        return 0;
    std::vector<std::pair<int, int>> traces;
    for (int i = 0; i < plot->GetTraceCount(); ++i)
        traces.emplace_back(chart, plot->GetTrace(i)->GetId());
    DeleteTracesAsChildren(*this, view, traces);
    return 0;
}

int CDeleteChartCommand::DoExecute() {
    savedChart = view->RemovePlot(chart);
    return 0;
}

int CDeleteChartCommand::DoUndo() {
    if (savedChart)
        view->InsertPlot(chart, std::move(savedChart));
    return 0;
}

CCopyChartCommand::CCopyChartCommand(CNewView* view, int chart) : view(view), chart(chart) {}

int CCopyChartCommand::OnBeforeExecute() {
    const CNewPlot* source = view->GetPlot(chart);
    if (source == nullptr)
        return 0;
    ExecuteChildBefore(new CNewChartCommand(view));
    const int copy = view->GetPlotCount() - 1;
    // The source's index stays valid: the copy is appended behind it.
    source = view->GetPlot(chart);
    CNewPlot* target = view->GetPlot(copy);
    // Through the view, so that the copy's layout follows the texts.
    view->SetPlotTitle(copy, source->GetTitle(), nullptr);
    view->SetPlotSubtitle(copy, source->GetSubtitle(), nullptr);
    target->SetScaleCoupling(source->GetScaleCoupling());
    for (int i = 0; i < source->GetTraceCount(); ++i)
        ExecuteChildBefore(new CNewTraceCommand(view, copy, source->GetTrace(i)->Clone(), true));
    CTraceAttributeArray palette;
    source->GetTraceAttributes(palette);
    target->SetTraceAttributes(palette);
    view->InvalidateAllPlots();
    return 0;
}

CChartTextCommand::CChartTextCommand(CNewView* view, int chart, const std::string& newText,
                                     Setter set)
    : view(view), chart(chart), newText(newText), set(set) {}

int CChartTextCommand::DoExecute() {
    done = view->GetPlot(chart) != nullptr;
    if (done)
        (view->*set)(chart, newText, &oldText);
    return 0;
}

int CChartTextCommand::DoUndo() {
    if (done)
        (view->*set)(chart, oldText, nullptr);
    return 0;
}

CChartTitleCommand::CChartTitleCommand(CNewView* view, int chart, const std::string& newText)
    : CChartTextCommand(view, chart, newText, &CNewView::SetPlotTitle) {}

CChartSubtitleCommand::CChartSubtitleCommand(CNewView* view, int chart, const std::string& newText)
    : CChartTextCommand(view, chart, newText, &CNewView::SetPlotSubtitle) {}
