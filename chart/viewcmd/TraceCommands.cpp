/*
 * Moves traces in and out of charts and renames them. Ownership passes between the chart and the
 * command: whichever side does not show the trace holds nothing, and the id or the saved pointer
 * tells undo whether there is anything to reverse.
 */
#include "chart/viewcmd/TraceCommands.h"

#include "chart/document/ChartDocument.h"
#include "chart/trace/NewTrace.h"

#include <algorithm>

CNewTraceCommand::CNewTraceCommand(IChartDocumentSource* charts, int chart,
                                   std::unique_ptr<CNewTrace> trace, bool activate)
    : doc(ChartDocumentOf(charts)), trace(std::move(trace)), chart(chart), activate(activate) {}

CNewTraceCommand::~CNewTraceCommand() = default;

int CNewTraceCommand::DoExecute() {
    // Position -1 appends. The trace is passed as an lvalue, so a refused insertion can leave it
    // here.
    if (trace)
        traceId = doc->InsertTrace(chart, -1, trace, activate);
    return 0;
}

int CNewTraceCommand::DoUndo() {
    if (traceId < 0)
        return 0;
    trace = doc->RemoveTrace(chart, traceId, nullptr);
    // The id is void once the trace is out; a redo stores whatever id the chart then gives.
    traceId = -1;
    return 0;
}

CDeleteTraceCommand::CDeleteTraceCommand(IChartDocumentSource* charts, int chart, int traceId)
    : doc(ChartDocumentOf(charts)), chart(chart), traceId(traceId) {}

CDeleteTraceCommand::~CDeleteTraceCommand() = default;

int CDeleteTraceCommand::DoExecute() {
    int position = -1;
    savedTrace = doc->RemoveTrace(chart, traceId, &position);
    // The position is meaningful only if a trace really came out.
    savedPosition = savedTrace ? position : -1;
    return 0;
}

int CDeleteTraceCommand::DoUndo() {
    if (!savedTrace)
        return 0;
    // The id may differ from the former one, so it is stored for the next redo.
    const int id = doc->InsertTrace(chart, savedPosition, savedTrace, true);
    // A chart that has gone leaves the trace with the command and the old id standing.
    if (id >= 0) {
        traceId = id;
        savedPosition = -1;
    }
    return 0;
}

CTraceNameCommand::CTraceNameCommand(IChartDocumentSource* charts, int chart, int traceId,
                                     const std::string& newText)
    : doc(ChartDocumentOf(charts)), chart(chart), traceId(traceId), newText(newText) {}

int CTraceNameCommand::DoExecute() {
    CPlotModel* plot = doc->GetPlot(chart);
    // Checked on each run, so undo never writes an oldText that was not fetched.
    done = plot != nullptr && plot->FindTraceById(traceId) != nullptr;
    if (done)
        doc->SetTraceName(chart, traceId, newText, &oldText);
    return 0;
}

int CTraceNameCommand::DoUndo() {
    if (done)
        doc->SetTraceName(chart, traceId, oldText, nullptr);
    return 0;
}

void DeleteTracesAsChildren(CQ7360RCommand& owner, IChartDocumentSource* charts,
                            std::vector<std::pair<int, int>> traces) {
    // One order by id covers traces of several charts. Positions survive as well, because undo
    // reverses the removals: with ids 5, 7, 6 in a chart, 7 leaves position 1, then 6 position 1,
    // then 5 position 0; reinserting 5, 6, 7 there restores 5, 7, 6.
    std::sort(traces.begin(), traces.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [chart, id] : traces)
        owner.ExecuteChildBefore(new CDeleteTraceCommand(charts, chart, id));
}
