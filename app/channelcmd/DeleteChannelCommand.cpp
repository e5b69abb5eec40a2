#include "app/channelcmd/DeleteChannelCommand.h"

#include "app/channel/ActiveChannelCommand.h"
#include "app/channel/ChannelMgr.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/ContainerList.h"
#include "chart/document/ChartDocument.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/TraceCommands.h"

#include <algorithm>
#include <utility>

using namespace channelcmd;

namespace {

// The channel that takes over from the active one: the first after it, else the last
// before it, else none (-1).
int Successor(CChannelMgr& channels, int deleted) {
    int before = -1;
    channels.ResetIterator();
    while (channels.MoveNext()) {
        const int number = channels.GetCurrentNumber();
        if (number > deleted)
            return number;
        if (number < deleted)
            before = number;
    }
    return before;
}

} // namespace

CDeleteChannelCommand::CDeleteChannelCommand(IChartDocumentSource* v, CChannelMgr& channels,
                                             int number)
    : view(ChartDocumentOf(v)), channelMgr(channels), channel(number) {
    SetName("Delete Chan");
}

CDeleteChannelCommand::~CDeleteChannelCommand() {
    ReleaseAll(savedContainers);
}

int CDeleteChannelCommand::OnBeforeExecute() {
    // The last channel stays (the manager refuses it): then nothing around it changes either.
    if (channelMgr.GetChannel(channel) == nullptr || channelMgr.GetChannelCount() <= 1)
        return 0;
    if (channelMgr.GetActiveChannelNumber() == channel)
        ExecuteChildBefore(new CActiveChannelCommand(Successor(channelMgr, channel), channelMgr));
    if (view == nullptr)
        return 0;
    // Highest id first: undo then puts the traces back lowest id first, and each takes the
    // lowest free id, which is its own again.
    std::vector<std::pair<int, int>> doomed; // (trace id, chart)
    for (int i = 0; i < view->GetPlotCount(); ++i) {
        const CPlotModel* chart = view->GetPlot(i);
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            if (TraceBelongsToChannel(*chart->GetTrace(t), channel))
                doomed.emplace_back(chart->GetTrace(t)->GetId(), i);
        }
    }
    std::sort(doomed.rbegin(), doomed.rend());
    for (const auto& [id, chart] : doomed)
        ExecuteChildBefore(new CDeleteTraceCommand(view, chart, id));
    return 0;
}

int CDeleteChannelCommand::DoExecute() {
    detachedLine = channelMgr.RemoveChannel(channel);
    if (detachedLine)
        TakeSetup(channel, savedContainers);
    return 0;
}

int CDeleteChannelCommand::DoUndo() {
    if (!detachedLine)
        return 0;
    GiveBackSetup(savedContainers);
    channelMgr.InsertChannel(channel, detachedLine);
    return 0;
}
