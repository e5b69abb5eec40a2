/*
 * Turns one record into a visible channel in three phases: children create and describe the
 * channel, DoExecute fills it with the record's frequencies and values, and further children add
 * the trace and titles. The phases are linked by newChannel, which stays -1 for a record without
 * frequencies, so the later ones then return early.
 */
#include "app/channelcmd/OpenDataFileCommand.h"

#include "app/channel/ChannelMgr.h"
#include "app/channelcmd/ChannelDescCommand.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/NewChannelCommand.h"
#include "app/document/MeasurementResults.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/ChartCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <ctime>

using namespace channelcmd;

COpenDataFileCommand::COpenDataFileCommand(IChartDocumentSource* v, CChannelMgr& channels,
                                           const CMyTrace& r, bool withTitle, const std::string& t,
                                           bool withSubtitle, const std::string& s, bool withLabel,
                                           const std::string& l)
    : view(ChartDocumentOf(v)), channelMgr(channels), record(r), useTitle(withTitle), title(t),
      useSubtitle(withSubtitle), subtitle(s), useLabel(withLabel), label(l) {
    SetName("Open Data File");
}

int COpenDataFileCommand::OnBeforeExecute() {
    // A record without frequencies has nothing to show: no channel is made for it.
    if (record.frequencies.GetSize() == 0)
        return 0;
    // -1 asks for a default channel. The three false flags switch off activation, chart and
    // traces, because OnAfterExecute adds the trace once the results are in place.
    auto* add = new CNewChannelCommand(view, channelMgr, -1, false, false, false);
    ExecuteChildBefore(add);
    // Has to follow the child's execution; before it GetNewChannel still gives -1.
    newChannel = add->GetNewChannel();
    if (useLabel)
        ExecuteChildBefore(new CChannelDescCommand(channelMgr, newChannel, label));
    return 0;
}

int COpenDataFileCommand::DoExecute() {
    CLine* line = channelMgr.GetChannel(newChannel);
    if (line == nullptr)
        return 0;
    std::vector<double> f;
    for (int i = 0; i < record.frequencies.GetSize(); ++i)
        f.push_back(record.frequencies[i]);
    channelMgr.SetChannelFrequencies(*line, f);
    CDataContainer* c = GetActiveMeasMgr()->GetContainer(kMaterialResults,
                                                         CMeasDataId(line->GetChannelNumber(), 0));
    // The time of opening, not a time taken from the record.
    c->timeStamp = static_cast<std::int64_t>(std::time(nullptr));
    CopyTraceResults(&record, &record.frequencies, c);
    RefreshChannelTraces(view, newChannel);
    // Kept only for the first execution.
    record = CMyTrace();
    return 0;
}

int COpenDataFileCommand::OnAfterExecute() {
    // Without a view the channel and its results still exist; just the trace and titles are left
    // out.
    if (newChannel < 1 || view == nullptr)
        return 0;
    // The trace takes the label even when useLabel is false; that flag decides only about the
    // channel's description.
    ExecuteChildAfter(new CNewActiveTraceCommand(
        &channelMgr, view, label, CMeasDataId(newChannel, 0), kMaterialResults, kFormatEps1));
    if (useTitle)
        ExecuteChildAfter(new CChartTitleCommand(view, view->GetActivePlotIndex(), title));
    if (useSubtitle)
        ExecuteChildAfter(new CChartSubtitleCommand(view, view->GetActivePlotIndex(), subtitle));
    return 0;
}
