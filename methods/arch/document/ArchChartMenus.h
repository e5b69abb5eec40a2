#pragma once
// The arch application's chart formats and menus, Qt-free: the names it gives the display
// formats, the format commands of the main "Chart" menu and of the trace menu's "Format" and
// "Format All" pop-ups with the data kind each belongs to (1 results in dB, 2 two-port data),
// the format entries the "Chart" menu shows for the active trace's kind, the two context
// menus, and the update rule of a format command. The windows apply them (programs/dera).

#include "platform/ui/core/MenuTable.h"

#include <span>
#include <string>
#include <vector>

namespace velloran::arch::menus {

using velloran::ui::CommandId;
using velloran::ui::MenuItem;

inline constexpr int kResultsKind = 1;
inline constexpr int kTwoPortKind = 2;

struct FormatRow {
    int format;            // the framework's display-format number
    CommandId mainId;      // "Chart" menu
    CommandId formatId;    // trace menu, "Format"
    CommandId formatAllId; // trace menu, "Format All"
    int kind;
    const char* text;      // menu text
    const char* shortName; // trace-label and table name
    const char* longName;
};

// TE and TM, then the ten two-port formats in menu order.
std::span<const FormatRow> FormatRows();
// The rows offered for a data kind: the ten two-port rows for kind 2, TE and TM otherwise.
std::span<const FormatRow> RowsOfKind(int kind);
const FormatRow* FindByMainId(CommandId id);
const FormatRow* FindByFormatId(CommandId id);
const FormatRow* FindByFormatAllId(CommandId id);

// This application's names of a display format; formats 3 to 8 keep the framework's names,
// which the caller passes in.
std::string ShortFormatName(int format, const std::string& frameworkName);
std::string LongFormatName(int format, const std::string& frameworkName);
// The long name as a chart writes it above its grid.
std::wstring LongFormatNameW(int format, const std::wstring& frameworkName);

// What a format command's update rule reads.
struct ActiveTrace {
    bool present = false; // the active chart has an active trace
    int kind = 0;
    int format = 0;
    bool teAndTm = false; // the active channel measures both positions
};
struct ItemState {
    bool visible = false; // shown in the "Chart" menu (the entries of the other kind are not)
    bool enabled = false;
    bool checked = false;
};
ItemState FormatState(const FormatRow& row, const ActiveTrace& trace);

// The "Chart" menu's format entries for the active trace's kind (0: none).
std::vector<MenuItem> ChartMenuFormatEntries(int kind);

// Context-menu commands of this application.
inline constexpr CommandId kCtxNewTraceTe = 32901;
inline constexpr CommandId kCtxNewTraceTm = 32902;
inline constexpr CommandId kCtxMeasurements = 32971;
inline constexpr CommandId kCtxUndo = 32989;
inline constexpr CommandId kCtxRedo = 32990;
// The trace menu's "Rename" and "Delete", the chart framework's commands under numbers of
// Dera's own (the framework's numbers name other commands in Dera's menus).
inline constexpr CommandId kCtxRenameTrace = 32994;
inline constexpr CommandId kCtxDeleteTrace = 32995;

// Menu 199, on a trace, for the active trace's kind: "Format" and "Format All" filled with
// that kind's rows, or left out with their separator for any other kind; then the trace's
// own entries.
std::vector<MenuItem> TraceContextMenu(int kind);
// Menu 198, anywhere else: "New Trace" TE and TM (no "Measurements..."), the chart's scales
// and coupling, Undo and Redo.
std::vector<MenuItem> ChartContextMenu();

} // namespace velloran::arch::menus
