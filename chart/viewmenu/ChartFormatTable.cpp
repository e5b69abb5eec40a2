/*
 * Holds one table that links each plot format to its three command numbers, its data kind and its
 * menu text, and answers lookups in both directions. Handlers go from a command number to a row,
 * while menu builders walk the rows of a kind in order. The state and visibility rules compare a
 * format's kind with that of the active trace. The data is constant, so the returned spans and row
 * pointers stay valid for the whole run.
 */
#include "chart/viewmenu/ChartFormatTable.h"

#include <algorithm>

namespace chartmenu {

namespace {
// Material rows have to come first and stay together, because RowsOfKind cuts the table by
// position. The order is that of the menu, not of the format numbers (15, 14, 13), and the
// identifiers have gaps, so neither can be computed from the other.
constexpr FormatRow kRows[] = {
    {1, 32952, 33007, 33126, 1, "&\u03b5'"},
    {2, 32953, 33015, 33127, 1, "&\u03b5''"},
    {3, 32954, 33016, 33129, 1, "&Loss Tangent \u03b5"},
    {4, 32955, 33017, 33130, 1, "&Cole - Cole \u03b5"},
    {5, 32956, 33018, 33131, 1, "&\u03bc'"},
    {6, 32957, 33019, 33132, 1, "&\u03bc''"},
    {7, 32968, 33020, 33133, 1, "&Loss Tangent \u03bc"},
    {8, 32959, 33021, 33134, 1, "&Cole - Cole \u03bc"},
    {9, 33143, 33154, 33164, 2, "&Log Mag"},
    {10, 33144, 33155, 33165, 2, "&Linear Mag"},
    {11, 33145, 33156, 33166, 2, "&Phase"},
    {12, 33146, 33157, 33167, 2, "&Phase Unwrapped"},
    {15, 33147, 33158, 33168, 2, "&Group Delay"},
    {14, 33148, 33159, 33169, 2, "&Smith Chart"},
    {13, 33149, 33160, 33170, 2, "&Polar"},
    {17, 33153, 33161, 33171, 2, "&Real"},
    {18, 33151, 33162, 33172, 2, "&Imaginary"},
    {16, 33152, 33163, 33173, 2, "&SWR"},
};
// Has to change together with the number of leading rows of kind 1, or a row would land in the
// wrong kind's menu.
constexpr std::size_t kMaterialRows = 8;

template <class Field> const FormatRow* FindBy(CommandId id, Field field) {
    const auto it = std::find_if(std::begin(kRows), std::end(kRows),
                                 [&](const FormatRow& row) { return row.*field == id; });
    return it == std::end(kRows) ? nullptr : &*it;
}

// Gives the position counted from 1, which leaves 0 free for "not found".
int IndexIn(const CommandId (&ids)[8], CommandId id) {
    const auto it = std::find(std::begin(ids), std::end(ids), id);
    return it == std::end(ids) ? 0 : static_cast<int>(it - std::begin(ids)) + 1;
}

} // namespace

std::span<const FormatRow> FormatRows() {
    return kRows;
}

std::span<const FormatRow> RowsOfKind(int kind) {
    const std::span<const FormatRow> all(kRows);
    // Any kind other than 2, including 0, gets the material rows.
    return kind == kSParameterKind ? all.subspan(kMaterialRows) : all.first(kMaterialRows);
}

const FormatRow* FindByMainId(CommandId id) {
    return FindBy(id, &FormatRow::mainId);
}
const FormatRow* FindByTraceId(CommandId id) {
    return FindBy(id, &FormatRow::traceId);
}
const FormatRow* FindByFormatAllId(CommandId id) {
    return FindBy(id, &FormatRow::formatAllId);
}

ItemState FormatItemState(const ActiveTraceState& state, int k, int f) {
    if (state.operatorMode || !state.hasChart || !state.hasTrace)
        return {};
    // Both kind and format have to match for a check mark; a format of the other kind is disabled
    // as well.
    return {state.kind == k, state.kind == k && state.format == f};
}

bool IsFormatButton(CommandId id) {
    return FindByMainId(id) != nullptr;
}

bool FormatButtonVisible(CommandId id, int kind) {
    const FormatRow* row = FindByMainId(id);
    if (row == nullptr)
        return true;
    // With kind 0 the material buttons show, so the tool bar is not left without format buttons
    // when no trace is active. Button 33143 belongs to kind 2 and is hidden for kinds 0 and 1.
    return row->kind == kSParameterKind ? kind == kSParameterKind : kind != kSParameterKind;
}

int NewTraceFormatOfMainId(CommandId id) {
    // The position in the list is the plot format itself: 32967 gives 7 and 32974, despite the
    // gap, gives 8.
    return IndexIn(kMainNewTraceIds, id);
}

int NewTraceFormatOfContextId(CommandId id) {
    return IndexIn(kContextNewTraceIds, id);
}

} // namespace chartmenu
