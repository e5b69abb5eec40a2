/*
 * Keeps the chart formats in one table, each row with its command numbers for the main menu, the
 * trace menu and "Format All", and builds the menus from it. The menu functions hand rows and
 * entries to the framework's builders, and for the two context menus Renumber then puts this
 * application's numbers on some of the framework's entries. FindRow, NewTraceFormatOf and
 * FrameworkContextId go the other way, from a command number back to a row, a format or the
 * framework's number. The tables are constant, so the calls need no order.
 */
#include "methods/probe/document/VovurChartFormats.h"

#include "chart/viewmenu/ChartCommandIds.h"

#include <algorithm>
#include <iterator>

namespace vovur::chart {

namespace {

using chartmenu::FormatColumn;
using chartmenu::FormatRow;
using velloran::ui::Item;
using velloran::ui::MenuItem;

// The material rows must stay first and in the order of formats 1 to 4: RowsOfKind splits the
// table after them, and NewTraceItems takes its texts from them by position.
constexpr FormatRow kRows[] = {
    {1, 32942, 32970, 32991, 1, "&\u03b5'"},
    {2, 32943, 32971, 32992, 1, "&\u03b5''"},
    {3, 32944, 32972, 32993, 1, "&Loss Tangent \u03b5"},
    {4, 32945, 32973, 32994, 1, "&Cole - Cole \u03b5"},
    {9, 33002, 33012, 33022, 2, "&Log Mag"},
    {10, 33003, 33013, 33023, 2, "&Linear Mag"},
    {11, 33004, 33014, 33024, 2, "&Phase"},
    {12, 33005, 33015, 33025, 2, "&Phase Unwrapped"},
    {15, 33006, 33016, 33026, 2, "&Group Delay"},
    {14, 33007, 33017, 33027, 2, "&Smith Chart"},
    {13, 33008, 33018, 33028, 2, "&Polar"},
    {17, 33011, 33019, 33029, 2, "&Real"},
    {18, 33009, 33020, 33030, 2, "&Imaginary"},
    {16, 33010, 33021, 33031, 2, "&SWR"},
};
constexpr std::size_t kMaterialRows = 4;

struct Renumbered {
    CommandId probe;
    CommandId framework;
};
constexpr Renumbered kRenumbered[] = {
    {kCtxScale, chartmenu::kCtxScale},
    {kCtxNewChart, chartmenu::kCtxNewChart},
    {kCtxDeleteChart, chartmenu::kCtxDeleteChart},
    {kCtxCouplingOff, chartmenu::kCtxCouplingOff},
    {kCtxCouplingChart, chartmenu::kCtxCouplingChart},
    {kCtxCouplingAll, chartmenu::kCtxCouplingAll},
};

// The framework's entries of a menu under the probe's numbers; the pop-ups too when deep (the
// trace menu's "Format All" pop-up holds the probe's own 33022).
std::vector<MenuItem> Renumber(std::vector<MenuItem> items, bool deep) {
    for (MenuItem& item : items) {
        if (deep)
            item.items = Renumber(std::move(item.items), deep);
        // The search goes on after a match, so a probe number in the table must not equal the
        // framework number of a later pair, or the entry would be renumbered twice.
        for (const Renumbered& r : kRenumbered)
            if (item.kind == MenuItem::Kind::Command && item.id == r.framework)
                item.id = r.probe;
    }
    return items;
}

std::vector<MenuItem> NewTraceItems(const CommandId (&ids)[4]) {
    std::vector<MenuItem> items;
    for (std::size_t k = 0; k < 4; ++k)
        items.push_back(Item(ids[k], kRows[k].text));
    return items;
}

} // namespace

std::span<const FormatRow> FormatRows() {
    return kRows;
}

std::span<const FormatRow> RowsOfKind(int kind) {
    const std::span<const FormatRow> all(kRows);
    return kind == chartmenu::kSParameterKind ? all.subspan(kMaterialRows)
                                              : all.first(kMaterialRows);
}

// Looks in one column: 33022 gives the Log Mag row under FormatAll and null under Main. The
// pointer leads into the constant table and stays valid.
const FormatRow* FindRow(CommandId id, FormatColumn column) {
    const auto it = std::find_if(std::begin(kRows), std::end(kRows), [&](const FormatRow& row) {
        return (column == FormatColumn::Main    ? row.mainId
                : column == FormatColumn::Trace ? row.traceId
                                                : row.formatAllId) == id;
    });
    return it == std::end(kRows) ? nullptr : &*it;
}

CommandId FrameworkContextId(CommandId id) {
    for (const Renumbered& r : kRenumbered)
        if (r.probe == id)
            return r.framework;
    return 0;
}

// The format is the position plus one: 32936 stands at k = 2 and gives 3, the loss tangent.
int NewTraceFormatOf(CommandId id) {
    for (int k = 0; k < 4; ++k)
        if (kMainNewTrace[k] == id || kContextNewTrace[k] == id)
            return k + 1;
    return 0;
}

FormatEntryState FormatEntry(const FormatRow& row, bool hasTrace, int kind, int format) {
    FormatEntryState state;
    const bool sParameters = row.kind == chartmenu::kSParameterKind;
    state.visible = sParameters == (kind == chartmenu::kSParameterKind);
    // Stricter than the visibility above: with kind 0 the material rows show but stay disabled, as
    // 0 is not their kind.
    state.enabled = hasTrace && kind == row.kind;
    state.checked = state.enabled && format == row.format;
    return state;
}

chartmenu::ChartMenuParts MenuParts() {
    return {chartmenu::FormatEntries(FormatRows(), FormatColumn::Main),
            NewTraceItems(kMainNewTrace),
            NewTraceItems(kContextNewTrace),
            chartmenu::kMeasurements,
            kCtxMeasurements,
            kCtxTraceMath,
            kCtxUndo,
            kCtxRedo};
}

MenuItem MainChartPopup() {
    chartmenu::ChartMenuParts parts = MenuParts();
    parts.traceAttributesAndFont = false; // the Preferences menu holds them
    return chartmenu::MainChartPopup(parts);
}

std::vector<MenuItem> TraceContextMenu(int kind) {
    if (kind != chartmenu::kMaterialKind && kind != chartmenu::kSParameterKind)
        return Renumber(chartmenu::TraceContextMenu({}, {}), false);
    return Renumber(chartmenu::TraceContextMenu(
                        chartmenu::FormatEntries(RowsOfKind(kind), FormatColumn::Trace),
                        chartmenu::FormatEntries(RowsOfKind(kind), FormatColumn::FormatAll)),
                    false);
}

// The renumbering can go into the pop-ups here because the format entries of MenuParts carry
// main-menu numbers, not those of "Format All".
std::vector<MenuItem> ChartContextMenu() {
    return Renumber(chartmenu::ChartContextMenu(MenuParts()), true);
}

} // namespace vovur::chart
