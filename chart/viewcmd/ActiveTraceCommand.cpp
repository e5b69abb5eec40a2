/*
 * Builds a trace of one data set of the active measurement and puts it into the active chart in
 * two steps. The command's own action prepares the container and makes the trace; the step after
 * it hands the trace to a child CNewTraceCommand, which does the insertion and carries its undo.
 */
#include "chart/document/ChartDocument.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/ChannelFrequencies.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

namespace {

constexpr int kMaterialResults = 8;

} // namespace

CNewActiveTraceCommand::CNewActiveTraceCommand(const IChannelFrequencies* channels,
                                               IChartDocumentSource* charts,
                                               const std::string& traceName,
                                               const CMeasDataId& dataId, int dataType, int format)
    : channels(channels), doc(ChartDocumentOf(charts)), traceName(traceName), dataId(dataId),
      dataType(dataType), format(format) {}

CNewActiveTraceCommand::~CNewActiveTraceCommand() = default;

int CNewActiveTraceCommand::DoExecute() {
    CActiveMeasMgr* current = GetActiveMeasMgr();
    if (dataType == kMaterialResults) {
        CDataContainer* results = current->GetContainer(dataType, dataId);
        // Frequencies already present mean the container holds data, which initialising would
        // disturb. Without channels, or for an unknown channel, it stays as it is and the trace is
        // still tried.
        if (results->GetFrequencies().empty() && channels != nullptr) {
            std::vector<double> f;
            if (channels->GetChannelFrequencies(dataId.setupId, f))
                results->InitMaterialData(f);
        }
    }
    trace.reset(CreateTrace(*current, dataType, dataId));
    if (trace) {
        trace->SetName(traceName);
        trace->SetPlotFormat(format);
    }
    return 0;
}

int CNewActiveTraceCommand::OnAfterExecute() {
    if (!trace)
        return 0;
    // The move leaves this command without a trace. The child stores the chart index, so its undo
    // addresses the same chart even if another one has become active.
    child = new CNewTraceCommand(doc, doc->GetActivePlotIndex(), std::move(trace), true);
    return ExecuteChildAfter(child);
}

int CNewActiveTraceCommand::GetTraceId() const {
    // The child resets its id to -1 on undo, so this answer follows the trace in and out of the
    // chart.
    return child != nullptr ? child->GetTraceId() : -1;
}
