#pragma once
// The probe's chart formats by this application's numbers. The probe has a permittivity and
// no permeability: the material entries are the four e formats; the S-parameter entries are
// the framework's ten. The format commands follow the active trace's kind and are never locked
// by an operator mode. Qt-free.

#include "chart/viewmenu/ChartFormatTable.h"
#include "chart/viewmenu/ChartMenuLayout.h"

#include <span>
#include <vector>

namespace vovur::chart {

using velloran::ui::CommandId;

// Main "Chart" menu, trace menu "Format" and "Format All" columns; material rows first.
std::span<const chartmenu::FormatRow> FormatRows();
// The four material rows (any kind but 2) or the ten S-parameter rows, in menu order.
std::span<const chartmenu::FormatRow> RowsOfKind(int kind);
const chartmenu::FormatRow* FindRow(CommandId id, chartmenu::FormatColumn column);

// "New Trace" of the main menu and of the chart menu: e', e'', loss tangent, Cole-Cole.
inline constexpr CommandId kMainNewTrace[4] = {32934, 32935, 32936, 32937};
inline constexpr CommandId kContextNewTrace[4] = {32950, 32951, 32952, 32953};
// The plot format (1-4) a "New Trace" entry of either menu gives; 0 for other commands.
int NewTraceFormatOf(CommandId id);

// The chart menu's own entries.
inline constexpr CommandId kCtxTraceMath = 32927;
inline constexpr CommandId kCtxMeasurements = 33045;
inline constexpr CommandId kCtxUndo = 33066;
inline constexpr CommandId kCtxRedo = 33067;

// The framework's context entries whose numbers the probe's "Format All" entries take
// (33022 Log Mag, 33026 Group Delay, 33027 Smith Chart, 32992 e''): the probe's context menus
// carry them under these numbers instead, so that every entry of a menu has a number of its own.
inline constexpr CommandId kCtxScale = 33032;
inline constexpr CommandId kCtxNewChart = 33033;
inline constexpr CommandId kCtxDeleteChart = 33034;
inline constexpr CommandId kCtxCouplingOff = 33035;
inline constexpr CommandId kCtxCouplingChart = 33036;
inline constexpr CommandId kCtxCouplingAll = 33037;
// The framework's number of such an entry; 0 for any other command.
CommandId FrameworkContextId(CommandId id);

// A main-menu format entry of row for the active trace (kind 0 without one): shown for the
// active trace's kind (the material entries for any kind but 2), enabled for a trace of the
// row's kind, checked for its format.
struct FormatEntryState {
    bool visible = false;
    bool enabled = false;
    bool checked = false;
};
FormatEntryState FormatEntry(const chartmenu::FormatRow& row, bool hasTrace, int kind, int format);

// The menus' entries: the "Chart" menu, the trace menu for a trace of that kind (the framework's
// entries without "Format" for a kind without formats) and the chart menu.
chartmenu::ChartMenuParts MenuParts();
velloran::ui::MenuItem MainChartPopup();
std::vector<velloran::ui::MenuItem> TraceContextMenu(int kind);
std::vector<velloran::ui::MenuItem> ChartContextMenu();

} // namespace vovur::chart
