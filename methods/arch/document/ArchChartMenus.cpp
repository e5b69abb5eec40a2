/*
 * Builds the chart menus and answers format lookups from one table, in which a row ties a format
 * number to its three command ids, its kind and its texts. Menu entries are made from a row's ids,
 * and the finders lead from a chosen id back to the same row, so menus and command handling cannot
 * drift apart. FormatState then decides, from the active trace, how a row shows in the main menu.
 * The table is constant, so calls may come in any order.
 */
#include "methods/arch/document/ArchChartMenus.h"

#include "methods/arch/document/DeraCommandIds.h"

namespace velloran::arch::menus {

namespace {

using velloran::ui::Item;
using velloran::ui::Popup;
using velloran::ui::Separator;

// The two results rows must stay first, because RowsOfKind slices by position and not by the kind
// column. Within a kind, row order is menu order, which is why the format numbers do not ascend.
constexpr FormatRow kRows[] = {
    {1, 32884, 32926, 32929, kResultsKind, "&TE", "TE", "TE"},
    {2, 32885, 32927, 32930, kResultsKind, "&TM", "TM", "TM"},
    {9, 32940, 32950, 32960, kTwoPortKind, "&Log Mag", "LogM", "Log Mag"},
    {10, 32941, 32951, 32961, kTwoPortKind, "&Linear Mag", "LinM", "Linear Mag"},
    {11, 32942, 32952, 32962, kTwoPortKind, "&Phase", "Phase", "Phase"},
    {12, 32943, 32953, 32963, kTwoPortKind, "&Phase Unwrapped", "PhaseU", "Phase Unwrapped"},
    {15, 32944, 32954, 32964, kTwoPortKind, "&Group Delay", "Delay", "Group Delay"},
    {14, 32945, 32955, 32965, kTwoPortKind, "&Smith Chart", "Smith", "Smith Chart"},
    {13, 32946, 32956, 32966, kTwoPortKind, "&Polar", "Polar", "Polar"},
    {17, 32949, 32957, 32967, kTwoPortKind, "&Real", "Real", "Real"},
    {18, 32947, 32958, 32968, kTwoPortKind, "&Imaginary", "Imag", "Imaginary"},
    {16, 32948, 32959, 32969, kTwoPortKind, "&SWR", "SWR", "SWR"},
};

// The member pointer picks which id column to search, so the three public finders share this scan.
// An id found only in another column gives null: 32926 is TE as a format id but no main id.
const FormatRow* FindRow(CommandId id, CommandId FormatRow::*column) {
    for (const FormatRow& row : kRows) {
        if (row.*column == id) {
            return &row;
        }
    }
    return nullptr;
}

// Format numbers are unique across both kinds, so no kind is needed to find a row.
const FormatRow* RowOfFormat(int format) {
    for (const FormatRow& row : kRows) {
        if (row.format == format) {
            return &row;
        }
    }
    return nullptr;
}

std::vector<MenuItem> Entries(int kind, CommandId FormatRow::*column) {
    std::vector<MenuItem> items;
    for (const FormatRow& row : RowsOfKind(kind)) {
        items.push_back(Item(row.*column, row.text));
    }
    return items;
}

MenuItem PopupOf(const char* text, std::vector<MenuItem> items) {
    MenuItem popup = Popup(text, {});
    popup.items = std::move(items);
    return popup;
}

} // namespace

std::span<const FormatRow> FormatRows() {
    // The span views static storage, so it and the row pointers from the finders stay valid for
    // the whole run.
    return kRows;
}

std::span<const FormatRow> RowsOfKind(int kind) {
    const std::span<const FormatRow> all(kRows);
    // A kind other than kTwoPortKind yields the TE and TM rows, so callers that may hold another
    // kind must test it first. A results row added to the table needs both counts here changed.
    return kind == kTwoPortKind ? all.subspan(2) : all.first(2);
}

const FormatRow* FindByMainId(CommandId id) {
    return FindRow(id, &FormatRow::mainId);
}

const FormatRow* FindByFormatId(CommandId id) {
    return FindRow(id, &FormatRow::formatId);
}

const FormatRow* FindByFormatAllId(CommandId id) {
    return FindRow(id, &FormatRow::formatAllId);
}

std::string ShortFormatName(int format, const std::string& frameworkName) {
    const FormatRow* row = RowOfFormat(format);
    // Formats outside the table keep the name the caller passes in.
    return row != nullptr ? row->shortName : frameworkName;
}

std::string LongFormatName(int format, const std::string& frameworkName) {
    const FormatRow* row = RowOfFormat(format);
    return row != nullptr ? row->longName : frameworkName;
}

std::wstring LongFormatNameW(int format, const std::wstring& frameworkName) {
    const FormatRow* row = RowOfFormat(format);
    if (row == nullptr) {
        return frameworkName;
    }
    const std::string name = row->longName; // plain ASCII
    // Widening character by character is right only while the table's long names stay ASCII.
    return std::wstring(name.begin(), name.end());
}

ItemState FormatState(const FormatRow& row, const ActiveTrace& trace) {
    // Without an active trace the "Chart" menu offers TE and TM, both disabled.
    const int shownKind = trace.present && trace.kind == kTwoPortKind ? kTwoPortKind : kResultsKind;
    ItemState state;
    // Visibility follows the kind shown, while enabling and checking need a real trace of the
    // row's kind. A two-port trace in format 9 shows the ten two-port rows, all enabled, with Log
    // Mag checked and TE and TM hidden.
    state.visible = row.kind == shownKind;
    const bool ofKind = trace.present && trace.kind == row.kind;
    // TM (format 2) also needs a trace that has both positions; the other rows need only the
    // matching kind.
    state.enabled = ofKind && (row.format != 2 || trace.teAndTm);
    state.checked = ofKind && trace.format == row.format;
    return state;
}

std::vector<MenuItem> ChartMenuFormatEntries(int kind) {
    return Entries(kind, &FormatRow::mainId);
}

std::vector<MenuItem> TraceContextMenu(int kind) {
    std::vector<MenuItem> items;
    // Without this test an unknown kind would be offered TE and TM, since RowsOfKind falls back to
    // them. Such a trace still gets the scale, marker, rename and delete entries.
    if (kind == kResultsKind || kind == kTwoPortKind) {
        items.push_back(PopupOf("Format", Entries(kind, &FormatRow::formatId)));
        items.push_back(PopupOf("Format All", Entries(kind, &FormatRow::formatAllId)));
        items.push_back(Separator());
    }
    items.push_back(Item(dera::id::kAutoscale, "Autoscale"));
    items.push_back(Item(dera::id::kDefaultScale, "Reset Scale"));
    items.push_back(Item(dera::id::kSetScale, "Scale..."));
    items.push_back(Separator());
    items.push_back(Item(dera::id::kMarker, "Marker..."));
    items.push_back(Item(kCtxRenameTrace, "Rename"));
    items.push_back(Item(kCtxDeleteTrace, "Delete"));
    return items;
}

std::vector<MenuItem> ChartContextMenu() {
    return {Popup("New Trace", {Item(kCtxNewTraceTe, "TE"), Item(kCtxNewTraceTm, "TM")}),
            Item(dera::id::kAutoscale, "Autoscale"),
            Popup("Scale Coupling",
                  {Item(dera::id::kCouplingOff, "Off"), Item(dera::id::kCouplingChart, "Chart"),
                   Item(dera::id::kCouplingAll, "All")}),
            Item(dera::id::kSetScale, "Scale..."),
            Separator(),
            Item(kCtxUndo, "Undo"),
            Item(kCtxRedo, "Redo")};
}

} // namespace velloran::arch::menus
