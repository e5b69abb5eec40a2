/*
 * Decides which traces belong to a channel, by the setupId of their data container or, for math
 * traces, by following the operands down to containers. RefreshChannelTraces brings the charts up
 * to date in a fixed order: data traces first, then math traces through UpdateMathTraces, then one
 * redraw. The functions that take charts do nothing without a document, and the two frequency
 * overloads return a channel's list as a vector.
 */
#include "app/channelcmd/ChannelTraces.h"

#include "app/channel/ChannelMgr.h"
#include "chart/document/ChartDocument.h"
#include "chart/math/MathOperand.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/ChannelFrequencies.h"
#include "model/containers/DataContainer.h"

namespace channelcmd {

namespace {

constexpr int kDataTrace = 1;
constexpr int kMemoryTrace = 2;
constexpr int kMathTrace = 3;

// Walks the definition depth first and stops at the first match. For (A - B) / C the left operand
// is itself math, so A and B are tested at depth 1 before C is tested at depth 0.
bool OperandRefersToChannel(int channel, const CMathOperand& operand, int depth) {
    switch (operand.GetType()) {
    case kDataTrace:
    case kMemoryTrace: {
        const CDataContainer* c = operand.GetDataContainer();
        return c != nullptr && c->id.setupId == channel;
    }
    case kMathTrace: {
        // Definitions refer to each other by id; a damaged file could make a loop.
        if (depth > 64)
            return false;
        const CTraceMathInfo* inner = operand.GetTraceMathInfo();
        return inner != nullptr &&
               (OperandRefersToChannel(channel, inner->GetLeftOperand(), depth + 1) ||
                OperandRefersToChannel(channel, inner->GetRightOperand(), depth + 1));
    }
    default:
        return false;
    }
}

} // namespace

bool MathRefersToChannel(int channel, const CTraceMathInfo* math) {
    return math != nullptr && (OperandRefersToChannel(channel, math->GetLeftOperand(), 0) ||
                               OperandRefersToChannel(channel, math->GetRightOperand(), 0));
}

bool TraceBelongsToChannel(const CNewTrace& trace, int channel) {
    // Math traces are judged by their definition alone; their own container is not looked at.
    if (trace.GetType() == kMathTrace)
        return MathRefersToChannel(channel, trace.GetTraceMathInfo());
    const CDataContainer* c = trace.GetDataContainer();
    return c != nullptr && c->id.setupId == channel;
}

bool ViewShowsChannel(IChartDocumentSource* charts, int channel) {
    const CChartDocument* view = ChartDocumentOf(charts);
    if (view == nullptr)
        return false;
    for (int i = 0; i < view->GetPlotCount(); ++i) {
        const CPlotModel* chart = view->GetPlot(i);
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            if (chart->GetTrace(t)->GetChannel() == channel)
                return true;
        }
    }
    return false;
}

void RefreshChannelTraces(IChartDocumentSource* charts, int channel) {
    CChartDocument* view = ChartDocumentOf(charts);
    if (view == nullptr)
        return;
    for (int i = 0; i < view->GetPlotCount(); ++i) {
        CPlotModel* chart = view->GetPlot(i);
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            CNewTrace* trace = chart->GetTrace(t);
            // Memory traces are left untouched, and math traces wait for UpdateMathTraces below.
            if (trace->GetType() != kDataTrace)
                continue;
            const CDataContainer* c = trace->GetDataContainer();
            if (c != nullptr && c->id.setupId == channel) {
                trace->UpdateData();
                // A chart that showed the whole sweep follows a sweep changed since.
                trace->FollowFrequencyRange();
            }
            // A band computed for the previous data would mislead: every channel's goes.
            trace->HideErrors();
        }
    }
    // Runs after the loop so that the channel's data traces on every chart hold their new values
    // before the first math trace recomputes.
    UpdateMathTraces(view);
    view->InvalidateAllPlots();
}

void UpdateMathTraces(CChartDocument* view) {
    if (view == nullptr)
        return;
    // Chart order, so that a definition over an earlier math trace sees its new values; a
    // statistics trace takes its operands from its chart when it recomputes.
    for (int i = 0; i < view->GetPlotCount(); ++i) {
        CPlotModel* chart = view->GetPlot(i);
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            CNewTrace* trace = chart->GetTrace(t);
            if (trace->GetType() == kMathTrace && trace->GetTraceMathInfo() != nullptr)
                trace->UpdateData();
        }
    }
}

std::vector<double> ChannelFrequencies(const IChannelFrequencies& channels, int channel) {
    std::vector<double> f;
    // Whatever a refused call left in f is dropped, so the caller never sees a partial list.
    if (!channels.GetChannelFrequencies(channel, f))
        f.clear();
    return f;
}

std::vector<double> ChannelFrequencies(const CChannelMgr& channels, int channel) {
    std::vector<double> f;
    // An unknown channel gives an empty vector, just as a channel without frequencies does, so
    // callers cannot tell the two apart.
    if (const CLine* line = channels.GetChannel(channel)) {
        const CFreqList& list = line->sweep.frequencyList;
        f.reserve(static_cast<std::size_t>(list.GetSize()));
        for (int i = 0; i < list.GetSize(); ++i)
            f.push_back(list[i]);
    }
    return f;
}

} // namespace channelcmd
