#pragma once
// The members of "Delete Chan" for a method's channel manager; included where the command is
// instantiated for it.

#include "app/channel/ActiveChannelCommandOf.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/ContainerList.h"
#include "app/channelcmd/DeleteChannelCommand.h"
#include "chart/document/ChartDocument.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/TraceCommands.h"

#include <algorithm>
#include <utility>

namespace channelcmd {

// The channel that takes over from the active one: the first after it, else the last
// before it, else none (-1).
template <class Manager> int Successor(Manager& channels, int deleted) {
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

} // namespace channelcmd

template <class Manager, class Channel>
CDeleteChannelCommandOf<Manager, Channel>::CDeleteChannelCommandOf(IChartDocumentSource* v,
                                                                   Manager& channels, int number)
    : view(ChartDocumentOf(v)), channelMgr(channels), channel(number) {
    SetName("Delete Chan");
}

template <class Manager, class Channel>
CDeleteChannelCommandOf<Manager, Channel>::~CDeleteChannelCommandOf() {
    channelcmd::ReleaseAll(savedContainers);
}

template <class Manager, class Channel>
int CDeleteChannelCommandOf<Manager, Channel>::OnBeforeExecute() {
    // The last channel stays (the manager refuses it): then nothing around it changes either.
    if (channelMgr.GetChannel(channel) == nullptr || channelMgr.GetChannelCount() <= 1)
        return 0;
    if (channelMgr.GetActiveChannelNumber() == channel)
        ExecuteChildBefore(new CActiveChannelCommandOf<Manager>(
            channelcmd::Successor(channelMgr, channel), channelMgr));
    if (view == nullptr)
        return 0;
    // Highest id first: undo then puts the traces back lowest id first, and each takes the
    // lowest free id, which is its own again.
    std::vector<std::pair<int, int>> doomed; // (trace id, chart)
    for (int i = 0; i < view->GetPlotCount(); ++i) {
        const CPlotModel* chart = view->GetPlot(i);
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            if (channelcmd::TraceBelongsToChannel(*chart->GetTrace(t), channel))
                doomed.emplace_back(chart->GetTrace(t)->GetId(), i);
        }
    }
    std::sort(doomed.rbegin(), doomed.rend());
    for (const auto& [id, chart] : doomed)
        ExecuteChildBefore(new CDeleteTraceCommand(view, chart, id));
    return 0;
}

template <class Manager, class Channel> int CDeleteChannelCommandOf<Manager, Channel>::DoExecute() {
    detachedLine = channelMgr.RemoveChannel(channel);
    if (detachedLine)
        channelcmd::TakeSetup(channel, savedContainers);
    return 0;
}

template <class Manager, class Channel> int CDeleteChannelCommandOf<Manager, Channel>::DoUndo() {
    if (!detachedLine)
        return 0;
    channelcmd::GiveBackSetup(savedContainers);
    channelMgr.InsertChannel(channel, detachedLine);
    return 0;
}
