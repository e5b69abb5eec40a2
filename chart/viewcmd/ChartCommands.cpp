/*
 * Adds, removes, copies and retitles charts by index through the chart document. A chart that is
 * taken out lives on in the command's savedChart, so undo and redo move the same object rather
 * than rebuild it. Deleting and copying lean on child commands: traces go out before their chart
 * does, and a copy is a new chart command followed by one new trace command per clone.
 */
#include "chart/viewcmd/ChartCommands.h"

#include "chart/document/ChartDocument.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/TraceAttribute.h"
#include "chart/viewcmd/TraceCommands.h"

#include <vector>

CNewChartCommand::CNewChartCommand(IChartDocumentSource* charts) : doc(ChartDocumentOf(charts)) {}

// Defined here because the header only forward-declares CPlotModel, and unique_ptr needs the
// complete type to destroy it.
CNewChartCommand::~CNewChartCommand() = default;

int CNewChartCommand::DoExecute() {
    chart = doc->AddNewPlot();
    return 0;
}

int CNewChartCommand::DoRedo() {
    // savedChart is filled by DoUndo, so a redo with nothing taken out does nothing.
    if (savedChart)
        doc->InsertPlot(chart, std::move(savedChart));
    return 0;
}

int CNewChartCommand::DoUndo() {
    savedChart = doc->RemovePlot(chart);
    return 0;
}

CDeleteChartCommand::CDeleteChartCommand(IChartDocumentSource* charts, int chart)
    : doc(ChartDocumentOf(charts)), chart(chart) {}

CDeleteChartCommand::~CDeleteChartCommand() = default;

int CDeleteChartCommand::OnBeforeExecute() {
    const CPlotModel* plot = doc->GetPlot(chart);
    if (plot == nullptr)
        return 0;
    std::vector<std::pair<int, int>> traces;
    // The ids are gathered first, because deleting while walking the plot would shift the indexes
    // and the count.
    for (int i = 0; i < plot->GetTraceCount(); ++i)
        traces.emplace_back(chart, plot->GetTrace(i)->GetId());
    DeleteTracesAsChildren(*this, doc, traces);
    return 0;
}

int CDeleteChartCommand::DoExecute() {
    savedChart = doc->RemovePlot(chart);
    return 0;
}

int CDeleteChartCommand::DoUndo() {
    // The chart has to be back at its index before the trace children are undone, since they find
    // it by that index.
    if (savedChart)
        doc->InsertPlot(chart, std::move(savedChart));
    return 0;
}

CCopyChartCommand::CCopyChartCommand(IChartDocumentSource* charts, int chart)
    : doc(ChartDocumentOf(charts)), chart(chart) {}

int CCopyChartCommand::OnBeforeExecute() {
    const CPlotModel* source = doc->GetPlot(chart);
    if (source == nullptr)
        return 0;
    ExecuteChildBefore(new CNewChartCommand(doc));
    // The new chart is appended, so it is the last one: with 3 charts before, the copy has index
    // 3.
    const int copy = doc->GetPlotCount() - 1;
    // The source's index stays valid: the copy is appended behind it.
    source = doc->GetPlot(chart);
    CPlotModel* target = doc->GetPlot(copy);
    // Through the doc, so that the copy's layout follows the texts.
    doc->SetPlotTitle(copy, source->GetTitle(), nullptr);
    // The old texts are not asked for: undoing the new chart child takes out the whole chart,
    // texts included.
    doc->SetPlotSubtitle(copy, source->GetSubtitle(), nullptr);
    target->SetScaleCoupling(source->GetScaleCoupling());
    for (int i = 0; i < source->GetTraceCount(); ++i)
        ExecuteChildBefore(new CNewTraceCommand(doc, copy, source->GetTrace(i)->Clone(), true));
    CTraceAttributeArray palette;
    source->GetTraceAttributes(palette);
    target->SetTraceAttributes(palette);
    doc->InvalidateAllPlots();
    return 0;
}

CChartTextCommand::CChartTextCommand(IChartDocumentSource* charts, int chart,
                                     const std::string& newText, Setter set)
    : doc(ChartDocumentOf(charts)), chart(chart), newText(newText), set(set) {}

int CChartTextCommand::DoExecute() {
    done = doc->GetPlot(chart) != nullptr;
    // Each run, redo included, fetches the replaced text afresh into oldText for the next undo. If
    // the chart does not exist, done stays false and undo leaves the texts alone.
    if (done)
        (doc->*set)(chart, newText, &oldText);
    return 0;
}

int CChartTextCommand::DoUndo() {
    if (done)
        (doc->*set)(chart, oldText, nullptr);
    return 0;
}

CChartTitleCommand::CChartTitleCommand(IChartDocumentSource* charts, int chart,
                                       const std::string& newText)
    : CChartTextCommand(charts, chart, newText, &CChartDocument::SetPlotTitle) {}

CChartSubtitleCommand::CChartSubtitleCommand(IChartDocumentSource* charts, int chart,
                                             const std::string& newText)
    : CChartTextCommand(charts, chart, newText, &CChartDocument::SetPlotSubtitle) {}
