#pragma once
// The entries of the chart view's menus by the active trace's data kind: the format entries
// of the main "Chart" menu, its "New Trace" entries, and the two context menus (the trace
// menu on a trace-name label, the chart menu anywhere else). States (enabled, checked) come
// from the view's update handlers, so the same rules serve menu bar, tool bar and pop-ups.

#include "chart/viewmenu/ChartFormatTable.h"
#include "platform/ui/core/MenuTable.h"

#include <span>
#include <vector>

namespace chartmenu {

using velloran::ui::MenuItem;

// What an application's chart menus put in the places where its formats and numbers differ:
// the format entries of the main "Chart" menu, its "New Trace" entries and the numbers of the
// chart menu's own entries.
struct ChartMenuParts {
    std::vector<MenuItem> formats;         // the main menu's format entries
    std::vector<MenuItem> newTrace;        // the main menu's "New Trace" entries
    std::vector<MenuItem> contextNewTrace; // the chart menu's "New Trace" entries
    CommandId measurements = 0;            // "Measurements..." of the main menu
    CommandId contextMeasurements = 0;     // and of the chart menu
    CommandId contextTraceMath = 0;
    CommandId contextUndo = 0;
    CommandId contextRedo = 0;
    // "Trace Attributes..." and "Font..." in the "Chart" menu; false: the application shows
    // them in a menu of its own.
    bool traceAttributesAndFont = true;
};
// The parts of the transmission-line application's numbering.
ChartMenuParts StandardMenuParts();

// Format entries of one identifier column for a kind: material (eight and a separator after
// the fourth) or S-parameter (ten).
enum class FormatColumn { Main, Trace, FormatAll };
std::vector<MenuItem> FormatEntries(int kind, FormatColumn column);
// The same over an application's own rows of one kind (a separator before a format 5).
std::vector<MenuItem> FormatEntries(std::span<const FormatRow> rows, FormatColumn column);

// The nine "New Trace" entries of the main menu (32961..) or of the chart menu (32998..).
std::vector<MenuItem> NewTraceEntries(bool contextMenu);

// The main menu's "Chart" pop-up: the format entries of both kinds (those not of the active
// trace's kind are hidden by their update rule), "New Trace", scales, coupling, charts,
// titles, errors, dialogs and the report.
MenuItem MainChartPopup();
MenuItem MainChartPopup(const ChartMenuParts& parts);

// Menu 208 for a trace of that kind: "Format" and "Format All" filled for kinds 1 and 2,
// left out (with their separator) for any other kind.
std::vector<MenuItem> TraceContextMenu(int kind);
// The same with an application's "Format" and "Format All" entries (none: both left out).
std::vector<MenuItem> TraceContextMenu(std::vector<MenuItem> format,
                                       std::vector<MenuItem> formatAll);
// Menu 206; its fifth entry is "Scale Coupling".
std::vector<MenuItem> ChartContextMenu();
std::vector<MenuItem> ChartContextMenu(const ChartMenuParts& parts);

} // namespace chartmenu
