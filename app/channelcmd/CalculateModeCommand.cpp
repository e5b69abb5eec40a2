/*
 * Writes a channel's two mode flags, forwardOnly and averageOnly, from a mode number and keeps the
 * previous pair for undo. DoExecute saves the flags and then calls ApplyMode, where forward-only
 * hardware can override the requested mode; redo calls ApplyMode again without saving. Afterwards
 * OnAfterExecute adds the traces of mode 3 as child commands.
 */
#include "app/channelcmd/CalculateModeCommand.h"

#include "app/channel/ChannelMgr.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/document/TamrixDoc.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/TraceCommands.h"
#include "platform/operator/Operator.h"

using namespace channelcmd;

CCalculateModeCommand::CCalculateModeCommand(IChartDocumentSource* v, CChannelMgr& channels,
                                             int number, int m)
    : view(ChartDocumentOf(v)), channelMgr(channels), channel(number), mode(m) {}

std::string CCalculateModeCommand::GetName() const {
    switch (mode) {
    case 1:
        return "Calculate Avg";
    case 2:
        return "Forward Only";
    case 3:
        return "Calculate Fwd, Rev and Avg";
    default:
        return "";
    }
}

// forwardOnly is tested first because mode 2 sets both flags: (1, 1) gives 2, (0, 1) gives 1 and
// (0, 0) gives 3.
int CCalculateModeCommand::ModeOf(int forwardOnly, int averageOnly) {
    if (forwardOnly)
        return 2;
    return averageOnly ? 1 : 3;
}

void CCalculateModeCommand::ApplyMode(int m) {
    CLine* line = channelMgr.GetChannel(channel);
    // An unknown channel or a mode outside 1 to 3 leaves the flags as they are.
    if (line == nullptr || m < 1 || m > 3)
        return;
    ModelOptions& o = line->options;
    // Forward only needs no reverse measurement, so it is settled before the hardware is asked and
    // shows no message.
    if (m == 2) {
        o.forwardOnly = 1;
        o.averageOnly = 1;
        return;
    }
    if (line->host != nullptr && line->host->ForwardOnlyHardware()) {
        ShowMessageBox(kReverseRefused, "", velloran::op::kOk);
        o.forwardOnly = 1;
        o.averageOnly = 1;
        return;
    }
    o.forwardOnly = 0;
    o.averageOnly = m == 1 ? 1 : 0;
}

int CCalculateModeCommand::DoExecute() {
    const CLine* line = channelMgr.GetChannel(channel);
    // Undo writes the saved flags back only when this is set; without a channel they are just the
    // initial values.
    found = line != nullptr;
    if (found) {
        oldMode = ModeOf(line->options.forwardOnly, line->options.averageOnly);
        oldForwardOnly = line->options.forwardOnly;
        oldAverageOnly = line->options.averageOnly;
    }
    ApplyMode(mode);
    return 0;
}

int CCalculateModeCommand::OnAfterExecute() {
    if (mode != 3 || view == nullptr || channelMgr.GetChannel(channel) == nullptr)
        return 0;
    const char* names[] = {"Data", "Fwd", "Rev"};
    // kind picks both the name and the data id: 0 is Data, 1 is Fwd, 2 is Rev.
    for (int kind = 0; kind <= 2; ++kind) {
        ExecuteChildAfter(new CNewActiveTraceCommand(&channelMgr, view, names[kind],
                                                     CMeasDataId(channel, kind), kMaterialResults,
                                                     kFormatEps1));
    }
    return 0;
}

// The flags go back as they were, not through the mode: on forward-only hardware the old
// mode could be refused again and the channel would not return to its former state.
int CCalculateModeCommand::DoUndo() {
    if (CLine* line = channelMgr.GetChannel(channel); line != nullptr && found) {
        line->options.forwardOnly = oldForwardOnly;
        line->options.averageOnly = oldAverageOnly;
    }
    return 0;
}

int CCalculateModeCommand::DoRedo() {
    ApplyMode(mode);
    return 0;
}
