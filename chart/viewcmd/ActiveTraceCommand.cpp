#include "app/channel/ChannelMgr.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

namespace {

constexpr int kMaterialResults = 8;

} // namespace

CNewActiveTraceCommand::CNewActiveTraceCommand(CChannelMgr* channelMgr, CNewView* view,
                                               const std::string& traceName,
                                               const CMeasDataId& dataId, int dataType, int format)
    : channelMgr(channelMgr), view(view), traceName(traceName), dataId(dataId), dataType(dataType),
      format(format) {}

CNewActiveTraceCommand::~CNewActiveTraceCommand() = default;

int CNewActiveTraceCommand::DoExecute() {
    CActiveMeasMgr* current = GetActiveMeasMgr();
    if (dataType == kMaterialResults) {
        CDataContainer* results = current->GetContainer(dataType, dataId);
        if (results->GetFrequencies().empty() && channelMgr != nullptr) {
            if (const CLine* line = channelMgr->GetChannel(dataId.setupId)) {
                const CFreqList& f = line->sweep.frequencyList;
                results->InitMaterialData(
                    std::vector<double>(f.GetData(), f.GetData() + f.GetSize()));
            }
        }
    }
    trace.reset(current->CreateTrace(dataType, dataId));
    if (trace) {
        trace->SetName(traceName);
        trace->SetPlotFormat(format);
    }
    return 0;
}

int CNewActiveTraceCommand::OnAfterExecute() {
    if (!trace)
        return 0;
    child = new CNewTraceCommand(view, view->GetActivePlotIndex(), std::move(trace), true);
    return ExecuteChildAfter(child);
}

int CNewActiveTraceCommand::GetTraceId() const {
    return child != nullptr ? child->GetTraceId() : -1;
}
