#pragma once
// The undoable commands the chart view's menus run on titles, traces and charts, made for
// the view's active chart.

class CNewView;
class CNewTrace;
class CQ7360RCommand;

#include <memory>
#include <string>

CQ7360RCommand* MakeChartTitleCommand(CNewView& view, int chart, const std::string& text);
CQ7360RCommand* MakeChartSubtitleCommand(CNewView& view, int chart, const std::string& text);
CQ7360RCommand* MakeTraceNameCommand(CNewView& view, int chart, int traceId,
                                     const std::string& name);
CQ7360RCommand* MakeDeleteTraceCommand(CNewView& view, int chart, int traceId);
CQ7360RCommand* MakeCopyChartCommand(CNewView& view, int chart);
// Inserts the trace at the end of the chart, activated; undo takes it out again and keeps it.
CQ7360RCommand* MakeNewTraceCommand(CNewView& view, int chart, std::unique_ptr<CNewTrace> trace);
