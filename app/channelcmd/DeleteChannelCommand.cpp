#include "app/channelcmd/DeleteChannelCommand.h"

#include "app/channel/ActiveChannelCommand.h"
#include "app/channel/ChannelMgr.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/ContainerList.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"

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

CDeleteChannelCommand::CDeleteChannelCommand(CNewView* v, CChannelMgr& channels, int number)
    : view(v), channelMgr(channels), channel(number) {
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
    for (int i = 0; i < view->GetPlotCount(); ++i) {
        for (int t = 0; t < view->GetPlot(i)->GetTraceCount(); ++t) {
            const CNewTrace* trace = view->GetPlot(i)->GetTrace(t);
            if (TraceBelongsToChannel(*trace, channel)) {
                ExecuteChildBefore(new CDeleteTraceCommand(view, i, trace->GetId()));
                --t;
            }
        }
    }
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
