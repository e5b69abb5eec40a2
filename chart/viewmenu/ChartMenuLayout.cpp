/*
 * Builds the chart view's menus as plain entry lists, without creating any widget or deciding
 * whether an entry is enabled. Format entries come from the format table, and ChartMenuParts
 * carries the pieces an application may replace. The overloads without parts fill in the standard
 * ones and pass them on, so both routes share one layout. Entries whose numbers do not come from
 * the parts use the constants of ChartCommandIds.h in each application.
 */
#include "chart/viewmenu/ChartMenuLayout.h"

#include "chart/viewmenu/ChartCommandIds.h"
#include "chart/viewmenu/ChartFormatTable.h"

namespace chartmenu {

using velloran::ui::Item;
using velloran::ui::Separator;

namespace {
// A pop-up has identifier 0, as it only opens its submenu and is no command itself.
MenuItem PopupOf(std::string text, std::vector<MenuItem> items) {
    MenuItem popup{MenuItem::Kind::Popup, 0, std::move(text), {}};
    popup.items = std::move(items);
    return popup;
}

void Append(std::vector<MenuItem>& to, const std::vector<MenuItem>& items) {
    to.insert(to.end(), items.begin(), items.end());
}
} // namespace

std::vector<MenuItem> FormatEntries(int kind, FormatColumn column) {
    return FormatEntries(RowsOfKind(kind), column);
}

std::vector<MenuItem> FormatEntries(std::span<const FormatRow> rows, FormatColumn column) {
    std::vector<MenuItem> items;
    for (const FormatRow& row : rows) {
        // Format 5 starts the second group of four material formats. The test looks at the format
        // number and not the position, so an application's own rows get the separator wherever
        // their format 5 stands, and none if they lack it.
        if (row.kind != kSParameterKind && row.format == 5)
            items.push_back(Separator());
        const CommandId id = column == FormatColumn::Main    ? row.mainId
                             : column == FormatColumn::Trace ? row.traceId
                                                             : row.formatAllId;
        items.push_back(Item(id, row.text));
    }
    return items;
}

// Pairs the identifier list with the material rows by index, so both have to keep the same order
// and the list needs at least as many numbers as there are rows. The handlers read the format back
// from that same position.
std::vector<MenuItem> NewTraceEntries(bool contextMenu) {
    const CommandId* ids = contextMenu ? kContextNewTraceIds : kMainNewTraceIds;
    std::vector<MenuItem> items;
    const auto rows = RowsOfKind(kMaterialKind);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Index 4 is the fifth row, format 5, so the separator falls where the format entries have
        // theirs. In the main menu the entry after it is 32965, in the chart menu 33003.
        if (k == 4)
            items.push_back(Separator());
        items.push_back(Item(ids[k], rows[k].text));
    }
    return items;
}

ChartMenuParts StandardMenuParts() {
    ChartMenuParts parts;
    parts.formats = FormatEntries(kMaterialKind, FormatColumn::Main);
    // Both kinds go in one after the other with no separator between them: eight entries and a
    // separator, then ten, 19 in all. Rows of the kind not in use are expected to be hidden when
    // the menu is updated.
    Append(parts.formats, FormatEntries(kSParameterKind, FormatColumn::Main));
    parts.newTrace = NewTraceEntries(false);
    parts.contextNewTrace = NewTraceEntries(true);
    // These numbers are parts because another application may use different ones for the same
    // entries; traceAttributesAndFont keeps its default of true.
    parts.measurements = kMeasurements;
    parts.contextMeasurements = kCtxMeasurements;
    parts.contextTraceMath = kCtxTraceMath;
    parts.contextUndo = kCtxUndo;
    parts.contextRedo = kCtxRedo;
    return parts;
}

MenuItem MainChartPopup() {
    return MainChartPopup(StandardMenuParts());
}

MenuItem MainChartPopup(const ChartMenuParts& parts) {
    // The lists are copied because the parts are read-only here and the caller may use them again.
    std::vector<MenuItem> items = parts.formats;
    items.push_back(Separator());
    std::vector<MenuItem> newTrace = parts.newTrace;
    // The standard list brings eight commands and a separator, so "New Trace" ends up with eleven
    // entries.
    newTrace.push_back(Separator());
    newTrace.push_back(Item(parts.measurements, "Measurements..."));
    items.push_back(PopupOf("New Trace", std::move(newTrace)));
    items.push_back(Separator());
    items.push_back(Item(kAutoscaleMenu, "Autoscale "));
    items.push_back(Item(kSetScaleMenu, "Set Scale..."));
    items.push_back(Item(kDefaultScaleMenu, "Default"));
    items.push_back(
        PopupOf("Scale Coupling", {Item(kCouplingOff, "Off"), Item(kCouplingChart, "Chart"),
                                   Item(kCouplingAll, "All")}));
    items.push_back(Separator());
    items.push_back(Item(kNewChart, "New Chart"));
    items.push_back(Item(kDeleteChart, "Delete Chart"));
    items.push_back(Item(kTitle, "Title..."));
    items.push_back(Item(kSubtitle, "Subtitle..."));
    items.push_back(Separator());
    items.push_back(Item(kShowErrors, "Show Errors"));
    items.push_back(Item(kDataToMemoryMenu, "Data->Memory..."));
    items.push_back(Item(kTraceMathMenu, "Trace Math..."));
    items.push_back(Item(kMarkerMenu, "Marker..."));
    // The separator belongs to the optional group; adding it outside the condition would leave two
    // separators in a row when the group is left out.
    if (parts.traceAttributesAndFont) {
        items.push_back(Separator());
        items.push_back(Item(kTraceAttributes, "Trace Attributes..."));
        items.push_back(Item(kFont, "Font..."));
    }
    items.push_back(Separator());
    items.push_back(Item(kUndo, "Undo"));
    items.push_back(Item(kRedo, "Redo"));
    items.push_back(Separator());
    items.push_back(Item(kMeasurementReport, "Measurement Report..."));
    return PopupOf("Chart", std::move(items));
}

std::vector<MenuItem> TraceContextMenu(int kind) {
    // RowsOfKind would answer an unknown kind with the material rows, so such a kind is caught
    // here and gets a menu without format entries.
    if (kind != kMaterialKind && kind != kSParameterKind)
        return TraceContextMenu({}, {});
    return TraceContextMenu(FormatEntries(kind, FormatColumn::Trace),
                            FormatEntries(kind, FormatColumn::FormatAll));
}

std::vector<MenuItem> TraceContextMenu(std::vector<MenuItem> format,
                                       std::vector<MenuItem> formatAll) {
    std::vector<MenuItem> items;
    // Only the first list decides: when it is empty, both submenus and their separator are
    // dropped, even if formatAll holds entries. The test has to come before the lists are moved
    // into their pop-ups.
    if (!format.empty()) {
        items.push_back(PopupOf("Format", std::move(format)));
        items.push_back(PopupOf("Format All", std::move(formatAll)));
        items.push_back(Separator());
    }
    items.push_back(Item(kTraceRename, "Rename"));
    items.push_back(Item(kTraceDelete, "Delete"));
    items.push_back(Separator());
    // These scale entries and the marker entry below carry the same numbers as in the chart menu,
    // so one handler serves both menus.
    items.push_back(Item(kCtxAutoscale, "Autoscale"));
    items.push_back(Item(kCtxResetScale, "Reset Scale"));
    items.push_back(Item(kCtxScale, "Scale..."));
    items.push_back(Separator());
    items.push_back(Item(kCtxMarker, "Marker..."));
    return items;
}

std::vector<MenuItem> ChartContextMenu() {
    return ChartContextMenu(StandardMenuParts());
}

std::vector<MenuItem> ChartContextMenu(const ChartMenuParts& parts) {
    std::vector<MenuItem> newTrace = parts.contextNewTrace;
    newTrace.push_back(Separator());
    newTrace.push_back(Item(parts.contextMeasurements, "Measurements..."));
    // The order is part of the contract: "Scale Coupling" has to remain the fifth entry, with the
    // separator after "Trace Math..." counted as the third. Anything inserted above it shifts that
    // position.
    return {
        PopupOf("New Trace", std::move(newTrace)),
        Item(parts.contextTraceMath, "Trace Math..."),
        Separator(),
        Item(kCtxAutoscale, "Autoscale"),
        PopupOf("Scale Coupling", {Item(kCtxCouplingOff, "Off"), Item(kCtxCouplingChart, "Chart"),
                                   Item(kCtxCouplingAll, "All")}),
        Item(kCtxAutoscaleAll, "Autoscale All"),
        Item(kCtxResetScale, "Reset Scale"),
        Item(kCtxResetScaleAll, "Reset Scale All"),
        Item(kCtxScale, "Scale..."),
        Separator(),
        PopupOf("Marker",
                {Item(kCtxMarkerInsert, "Insert"), Item(kCtxMarkerSetAt, "SetAt..."),
                 Item(kCtxMarkerDelete, "Delete"), Separator(), Item(kCtxMarker, "Marker...")}),
        Separator(),
        Item(kCtxNewChart, "New Chart"),
        Item(kCtxDeleteChart, "Delete Chart"),
        Item(kCtxCopyChart, "Copy Chart"),
        Item(kCtxCopyToClipboard, "Copy to Clipboard"),
        Separator(),
        Item(parts.contextUndo, "Undo"),
        Item(parts.contextRedo, "Redo"),
    };
}

} // namespace chartmenu
