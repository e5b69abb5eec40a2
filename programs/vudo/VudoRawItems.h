#pragma once
// The raw items of the Measurements dialog on the chart view: the trace the document asks for,
// added to the active chart through the undoable "New Trace" command.

#include "app/document/TamrixDocRawItems.h"

class CChannelMgr;
class CNewView;

namespace vudo {

// Executes the command through the process's command history; a data set the current
// measurements do not hold leaves the chart as it was.
void ExecuteRawItemTrace(CNewView& view, CChannelMgr& channels, const RawItemTrace& trace);

} // namespace vudo
