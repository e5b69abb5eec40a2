/*
 * Notes whether a chart already shows the channel, runs the base class's measurement, and
 * afterwards adds a "Data" trace if none did. The constructor hands the base a callback that runs
 * the caller's refresh and then redraws the channel's traces.
 */
#include "app/channelcmd/ChartedMeasCommand.h"

#include "app/channelcmd/ChannelTraces.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/TraceCommands.h"

using namespace channelcmd;

CChartedMeasCommand::CChartedMeasCommand(const std::string& name, CTamrixDoc& document, int number,
                                         CPortPair ports, IChartDocumentSource* v,
                                         std::function<void(int)> refresh)
    : CActiveMeasCommand(name, document, number, ports,
                         [v, refresh](int n) {
                             // The callback keeps v as a plain pointer, so the charts must outlive
                             // the command.
                             if (refresh)
                                 refresh(n);
                             RefreshChannelTraces(v, n);
                         }),
      view(ChartDocumentOf(v)), channel(number) {}

int CChartedMeasCommand::DoExecute() {
    // Asked before measuring, since OnAfterExecute needs the earlier state.
    shownBefore = ViewShowsChannel(view, channel);
    return CActiveMeasCommand::DoExecute();
}

int CChartedMeasCommand::OnAfterExecute() {
    if (view != nullptr && !shownBefore) {
        ExecuteChildAfter(new CNewActiveTraceCommand(nullptr, view, "Data", CMeasDataId(channel, 0),
                                                     kMaterialResults, kFormatEps1));
    }
    return 0;
}
