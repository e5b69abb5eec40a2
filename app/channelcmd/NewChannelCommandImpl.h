/*
 * Creates the channel in DoExecute, runs the optional child commands in OnAfterExecute, and moves
 * the channel and its result containers out of and back into the managers on undo and redo.
 * DoExecute sets newChannel, and the later steps find the channel and its containers by that
 * number. Between undo and redo the command owns the channel through detachedLine and holds the
 * containers in savedContainers.
 */
#pragma once
// The members of "New Chan" for a method's channel manager; included where the command is
// instantiated for it.

#include "app/channel/ActiveChannelCommandOf.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/ContainerList.h"
#include "app/channelcmd/NewChannelCommand.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/ChartCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <cstdio>

namespace channelcmd {
// Whether a new channel's chart also gets "Fwd" and "Rev" traces: only a transmission-line
// channel that computes them.
template <class Channel> bool HasForwardAndReverse(const Channel&) {
    return false;
}
// This plain function wins over the template above for a CLine. The call in OnAfterExecute is a
// qualified name, so this declaration has to stand before it to be found.
bool HasForwardAndReverse(const CLine& line);
} // namespace channelcmd

template <class Manager, class Channel>
CNewChannelCommandOf<Manager, Channel>::CNewChannelCommandOf(IChartDocumentSource* v,
                                                             Manager& channels, int source,
                                                             bool activateIt, bool chart,
                                                             bool traces)
    : view(ChartDocumentOf(v)), channelMgr(channels), sourceChannel(source), activate(activateIt),
      newChart(chart), createTraces(traces) {
    SetName("New Chan");
}

template <class Manager, class Channel>
CNewChannelCommandOf<Manager, Channel>::~CNewChannelCommandOf() {
    // Drops the references still held when the command is destroyed, for example after an undo
    // that was not redone.
    channelcmd::ReleaseAll(savedContainers);
}

template <class Manager, class Channel> int CNewChannelCommandOf<Manager, Channel>::DoExecute() {
    // The lookup itself chooses the case, so a source number that no longer names a channel also
    // gives a default channel.
    if (channelMgr.GetChannel(sourceChannel) != nullptr) {
        newChannel = channelMgr.CopyChannel(sourceChannel);
        char text[32];
        std::snprintf(text, sizeof text, "Copy of Ch%d", sourceChannel);
        channelMgr.GetChannel(newChannel)->SetDescription(text);
    } else {
        newChannel = channelMgr.AddChannel();
    }
    const std::vector<double> f = channelcmd::ChannelFrequencies(channelMgr, newChannel);
    // Kinds 0, 1 and 2 are the sets the "Data", "Fwd" and "Rev" traces read; all three are
    // prepared even when only "Data" is shown.
    for (int kind = 0; kind <= 2; ++kind) {
        CDataContainer* c = GetActiveMeasMgr()->GetContainer(channelcmd::kMaterialResults,
                                                             CMeasDataId(newChannel, kind));
        c->valid = false;
        c->InitMaterialData(f);
    }
    return 0;
}

template <class Manager, class Channel>
int CNewChannelCommandOf<Manager, Channel>::OnAfterExecute() {
    // Stands before the view check, so the channel is activated even when there are no charts to
    // change.
    if (activate)
        ExecuteChildAfter(new CActiveChannelCommandOf<Manager>(newChannel, channelMgr));
    if (view == nullptr)
        return 0;
    // The chart comes before the traces, so that with both flags set it already exists when they
    // are added.
    if (newChart)
        ExecuteChildAfter(new CNewChartCommand(view));
    if (createTraces) {
        ExecuteChildAfter(
            new CNewActiveTraceCommand(&channelMgr, view, "Data", CMeasDataId(newChannel, 0),
                                       channelcmd::kMaterialResults, channelcmd::kFormatEps1));
        const Channel* line = channelMgr.GetChannel(newChannel);
        if (line != nullptr && channelcmd::HasForwardAndReverse(*line)) {
            ExecuteChildAfter(
                new CNewActiveTraceCommand(&channelMgr, view, "Fwd", CMeasDataId(newChannel, 1),
                                           channelcmd::kMaterialResults, channelcmd::kFormatEps1));
            ExecuteChildAfter(
                new CNewActiveTraceCommand(&channelMgr, view, "Rev", CMeasDataId(newChannel, 2),
                                           channelcmd::kMaterialResults, channelcmd::kFormatEps1));
        }
    }
    return 0;
}

template <class Manager, class Channel> int CNewChannelCommandOf<Manager, Channel>::DoUndo() {
    // DoRedo works in the opposite order: the channel goes back first, then its containers.
    channelcmd::TakeSetup(newChannel, savedContainers);
    detachedLine = channelMgr.RemoveChannel(newChannel);
    return 0;
}

template <class Manager, class Channel> int CNewChannelCommandOf<Manager, Channel>::DoRedo() {
    if (detachedLine)
        channelMgr.InsertChannel(newChannel, detachedLine);
    channelcmd::GiveBackSetup(savedContainers);
    return 0;
}
