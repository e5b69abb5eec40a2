#include "app/channelcmd/NewChannelCommand.h"

#include "app/channel/ActiveChannelCommand.h"
#include "app/channel/ChannelMgr.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/ContainerList.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/ChartCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <cstdio>

using namespace channelcmd;

CNewChannelCommand::CNewChannelCommand(IChartDocumentSource* v, CChannelMgr& channels, int source,
                                       bool activateIt, bool chart, bool traces)
    : view(ChartDocumentOf(v)), channelMgr(channels), sourceChannel(source), activate(activateIt),
      newChart(chart), createTraces(traces) {
    SetName("New Chan");
}

CNewChannelCommand::~CNewChannelCommand() {
    ReleaseAll(savedContainers);
}

int CNewChannelCommand::DoExecute() {
    if (channelMgr.GetChannel(sourceChannel) != nullptr) {
        newChannel = channelMgr.CopyChannel(sourceChannel);
        char text[32];
        std::snprintf(text, sizeof text, "Copy of Ch%d", sourceChannel);
        channelMgr.GetChannel(newChannel)->SetDescription(text);
    } else {
        newChannel = channelMgr.AddChannel();
    }
    const std::vector<double> f = ChannelFrequencies(channelMgr, newChannel);
    for (int kind = 0; kind <= 2; ++kind) {
        CDataContainer* c =
            GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(newChannel, kind));
        c->valid = false;
        c->InitMaterialData(f);
    }
    return 0;
}

int CNewChannelCommand::OnAfterExecute() {
    if (activate)
        ExecuteChildAfter(new CActiveChannelCommand(newChannel, channelMgr));
    if (view == nullptr)
        return 0;
    if (newChart)
        ExecuteChildAfter(new CNewChartCommand(view));
    if (createTraces) {
        ExecuteChildAfter(new CNewActiveTraceCommand(
            &channelMgr, view, "Data", CMeasDataId(newChannel, 0), kMaterialResults, kFormatEps1));
        const CLine* line = channelMgr.GetChannel(newChannel);
        if (line != nullptr && !line->options.averageOnly) {
            ExecuteChildAfter(new CNewActiveTraceCommand(&channelMgr, view, "Fwd",
                                                         CMeasDataId(newChannel, 1),
                                                         kMaterialResults, kFormatEps1));
            ExecuteChildAfter(new CNewActiveTraceCommand(&channelMgr, view, "Rev",
                                                         CMeasDataId(newChannel, 2),
                                                         kMaterialResults, kFormatEps1));
        }
    }
    return 0;
}

int CNewChannelCommand::DoUndo() {
    TakeSetup(newChannel, savedContainers);
    detachedLine = channelMgr.RemoveChannel(newChannel);
    return 0;
}

int CNewChannelCommand::DoRedo() {
    if (detachedLine)
        channelMgr.InsertChannel(newChannel, detachedLine);
    GiveBackSetup(savedContainers);
    return 0;
}
