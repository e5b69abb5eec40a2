/*
 * Turns dialog rows into undoable commands on the chart view. A row holds only ids and numbers, so
 * each action first looks up the trace or memory again and returns false before anything reaches
 * the history if it is gone. Actions that show a trace build it first and pass it to one shared
 * helper, which adds it to the active chart.
 */
#include "chart/memory/ui/MemoryDialogActions.h"

#include "chart/math/TraceMathMgr.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/MemoryCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/command/CommandHistory.h"
#include "model/containers/DataMemoryMgr.h"

#include <memory>

namespace {

// Null when the trace has left the screen or has no container; callers treat both as a row that no
// longer names data.
CDataContainer* DataOf(const TraceMathRow& data) {
    const CNewTrace* trace = GetScreenTraceMgr()->GetTrace(data.pair.traceId);
    return trace != nullptr ? trace->GetDataContainer() : nullptr;
}

// The range check must come before the cast: trace number 65537 would otherwise become 1 and match
// another trace's memory.
bool IsMemory(const TraceMathRow& memory) {
    return memory.pair.memoryIndex >= 1 && memory.pair.traceNumber >= 1 &&
           memory.pair.traceNumber <= 0xFFFF &&
           GetDataMemoryMgr()->GetMemory(static_cast<std::uint16_t>(memory.pair.traceNumber),
                                         memory.pair.memoryIndex) != nullptr;
}

// A null trace stands for a failed build and ends here as false. When no chart is active, the
// trace is deleted with its smart pointer.
bool Insert(CNewView& view, CCommandHistory& history, std::unique_ptr<CNewTrace> trace) {
    const int chart = view.GetActivePlotIndex();
    if (!trace || chart < 0)
        return false;
    history.Execute(new CNewTraceCommand(&view, chart, std::move(trace), true));
    return true;
}

} // namespace

bool AddMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& data) {
    CDataContainer* source = DataOf(data);
    if (source == nullptr)
        return false;
    history.Execute(new CNewMemoryCommand(data.pair.traceNumber, source, false, &view, ""));
    return true;
}

bool OverwriteMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& data,
                     const TraceMathRow& memory) {
    // The source is looked up before the memory is checked, and both must exist before a command
    // is made.
    CDataContainer* source = DataOf(data);
    if (source == nullptr || !IsMemory(memory))
        return false;
    history.Execute(new COverwriteMemoryCommand(&view, memory.pair.traceNumber,
                                                memory.pair.memoryIndex, source));
    return true;
}

bool DeleteMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& memory) {
    if (!IsMemory(memory))
        return false;
    history.Execute(
        new CDeleteMemoryCommand(&view, memory.pair.traceNumber, memory.pair.memoryIndex));
    return true;
}

bool DisplayMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& memory) {
    // The chart is checked here as well as in Insert, so no trace is built when there is nowhere
    // to put it.
    if (!IsMemory(memory) || view.GetActivePlotIndex() < 0)
        return false;
    std::unique_ptr<CNewTrace> trace(CreateMemoryTrace(*GetDataMemoryMgr(), 
        static_cast<std::uint16_t>(memory.pair.traceNumber), memory.pair.memoryIndex));
    // The factory may return null; the name is then skipped and Insert reports the failure.
    if (trace)
        trace->SetName(memory.text);
    return Insert(view, history, std::move(trace));
}

bool DisplayEquation(CNewView& view, CCommandHistory& history, const TraceMathRow& left,
                     int operation, const TraceMathRow& right) {
    // Checked before the equation is built, so that without a chart nothing is evaluated and no
    // error text appears.
    if (view.GetActivePlotIndex() < 0)
        return false;
    return Insert(view, history,
                  MakeEquationTrace(*GetScreenTraceMgr(), *GetDataMemoryMgr(), *GetTraceMathMgr(),
                                    left, operation, right));
}

int DisplayStatistics(CNewView& view, CCommandHistory& history, const std::vector<int>& codes) {
    int added = 0;
    for (int code : codes) {
        // The active chart is fetched anew for each code, since the command just run has changed
        // the view. A code that gives no trace is skipped and the rest still run: with 5, 6 and 7,
        // where 6 fails, the result is 2.
        CPlotModel* chart = view.GetActivePlot();
        if (chart == nullptr)
            break;
        if (Insert(view, history, AddStatisticsTrace(*chart, code, *GetTraceMathMgr())))
            ++added;
    }
    return added;
}
