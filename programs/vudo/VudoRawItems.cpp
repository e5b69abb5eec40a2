/*
 * Wraps a requested trace in a heap-allocated command and hands it to the shared history, which is
 * why nothing is deleted here.
 */
#include "programs/vudo/VudoRawItems.h"

#include "app/channel/ChannelMgr.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/command/CommandHistory.h"

namespace vudo {

void ExecuteRawItemTrace(CNewView& view, CChannelMgr& channels, const RawItemTrace& trace) {
    GetCommandHistory().Execute(new CNewActiveTraceCommand(&channels, &view, trace.name, trace.id,
                                                           trace.dataType, trace.plotFormat));
}

} // namespace vudo
