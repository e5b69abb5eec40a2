/*
 * Shows the contents of a data file in a new channel, in three phases. Child commands first make
 * and describe the channel, then DoExecute writes the file's values straight into its result set,
 * and further child commands add the traces and titles. newChannel_ links the phases, so the
 * channel must exist before the other two run. Undo and redo here only refresh the display, as the
 * children carry the changes.
 */
#include "methods/arch/document/ArchOpenDataFileCommand.h"

#include "app/channelcmd/ChannelDescCommand.h"
#include "chart/document/ChartDocument.h"
#include "chart/plot/PlotModel.h"
#include "chart/viewcmd/ChartCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "methods/arch/document/ArchChannelCommands.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <ctime>

using namespace velloran::arch;

ArchOpenDataFileCommand::ArchOpenDataFileCommand(CArchDoc& document, Contents contents)
    : doc_(document), contents_(std::move(contents)) {
    SetName("Open Data File");
}

int ArchOpenDataFileCommand::OnBeforeExecute() {
    // Without frequencies no channel is made; newChannel_ stays -1, and the later phases find no
    // channel and leave early.
    if (contents_.frequencies.empty())
        return 0;
    auto* add = new CNewChannelCommandOf<CArchChannelMgr, CArch>(
        doc_.Host().Charts(), doc_.channels, doc_.channels.GetActiveChannelNumber(), false, false,
        false);
    // The child has to run before its channel number can be asked for.
    ExecuteChildBefore(add);
    newChannel_ = add->GetNewChannel();
    ExecuteChildBefore(
        new CChannelDescCommandOf<CArchChannelMgr>(doc_.channels, newChannel_, contents_.label));
    return 0;
}

int ArchOpenDataFileCommand::DoExecute() {
    CArch* arch = doc_.channels.GetChannel(newChannel_);
    if (arch == nullptr)
        return 0;
    doc_.channels.SetChannelFrequencies(*arch, contents_.frequencies);
    CDataContainer* c = GetActiveMeasMgr()->GetContainer(kResultType, CMeasDataId(newChannel_, 0));
    std::vector<CComplex> values;
    // One complex value carries both positions, TE as the real part and TM as the imaginary part:
    // -20.5 and -18.2 dB become (-20.5, -18.2). tm must hold at least as many values as te.
    for (std::size_t i = 0; i < contents_.te.size(); ++i)
        values.emplace_back(contents_.te[i], contents_.tm[i]);
    c->SetFrequencies(contents_.frequencies);
    c->SetData(CDataContainer::kPermittivityKey, values);
    c->id.ports = CPortPair(arch->m_port1, arch->m_port2);
    c->timeStamp = static_cast<std::int64_t>(std::time(nullptr));
    c->valid = true;
    doc_.Host().RefreshChannelTraces(newChannel_);
    return 0;
}

int ArchOpenDataFileCommand::OnAfterExecute() {
    CChartDocument* charts = doc_.Host().Charts();
    const CArch* arch = doc_.channels.GetChannel(newChannel_);
    if (arch == nullptr || charts == nullptr) {
        doc_.UpdateAllViews();
        return 0;
    }
    // Format 1 draws the TE half of the stored pair; the second trace below uses format 2 on the
    // same set for TM.
    ExecuteChildAfter(new CNewActiveTraceCommand(&doc_.channels, charts, contents_.label,
                                                 CMeasDataId(newChannel_, 0), kResultType, 1));
    if (arch->m_teAndTm)
        ExecuteChildAfter(new CNewActiveTraceCommand(&doc_.channels, charts, contents_.label,
                                                     CMeasDataId(newChannel_, 0), kResultType, 2));
    if (contents_.useTitle)
        ExecuteChildAfter(
            new CChartTitleCommand(charts, charts->GetActivePlotIndex(), contents_.title));
    if (contents_.useSubtitle)
        ExecuteChildAfter(
            new CChartSubtitleCommand(charts, charts->GetActivePlotIndex(), contents_.subtitle));
    // The chart's scale follows the file's values, as it follows a measurement's.
    if (CPlotModel* chart = charts->GetPlot(charts->GetActivePlotIndex()))
        chart->Autoscale();
    doc_.UpdateAllViews();
    return 0;
}

int ArchOpenDataFileCommand::DoUndo() {
    doc_.UpdateAllViews();
    return 0;
}

int ArchOpenDataFileCommand::DoRedo() {
    // The values are not written again; the traces are only refreshed from the set filled by
    // DoExecute.
    doc_.Host().RefreshChannelTraces(newChannel_);
    doc_.UpdateAllViews();
    return 0;
}
