#pragma once
// The entries of the chart view's menus by the active trace's data kind: the format entries
// of the main "Chart" menu, its "New Trace" entries, and the two context menus (the trace
// menu on a trace-name label, the chart menu anywhere else). States (enabled, checked) come
// from the view's update handlers, so the same rules serve menu bar, tool bar and pop-ups.

#include "platform/ui/core/MenuTable.h"

#include <vector>

namespace chartmenu {

using velloran::ui::MenuItem;

// Format entries of one identifier column for a kind: material (eight and a separator after
// the fourth) or S-parameter (ten).
enum class FormatColumn { Main, Trace, FormatAll };
std::vector<MenuItem> FormatEntries(int kind, FormatColumn column);

// The nine "New Trace" entries of the main menu (32961..) or of the chart menu (32998..).
std::vector<MenuItem> NewTraceEntries(bool contextMenu);

// The main menu's "Chart" pop-up: the format entries of both kinds (those not of the active
// trace's kind are hidden by their update rule), "New Trace", scales, coupling, charts,
// titles, errors, dialogs and the report.
MenuItem MainChartPopup();

// Menu 208 for a trace of that kind: "Format" and "Format All" filled for kinds 1 and 2,
// left out (with their separator) for any other kind.
std::vector<MenuItem> TraceContextMenu(int kind);
// Menu 206; its fifth entry is "Scale Coupling".
std::vector<MenuItem> ChartContextMenu();

} // namespace chartmenu
