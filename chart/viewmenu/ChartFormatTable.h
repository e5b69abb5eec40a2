#pragma once
// The plot formats the chart commands select, with the command identifiers of the main menu,
// the trace menu's "Format" and "Format All" submenus, and the data kind each belongs to
// (1 material results, 2 S-parameter data). Rows are in menu order.

#include "platform/ui/core/CommandUi.h"

#include <span>
#include <string>

namespace chartmenu {

using velloran::ui::CommandId;

struct FormatRow {
    int format;
    CommandId mainId;
    CommandId traceId;
    CommandId formatAllId;
    int kind;
    const char* text; // menu text, UTF-8 (ε U+03B5, μ U+03BC)
};

inline constexpr int kMaterialKind = 1;
inline constexpr int kSParameterKind = 2;

std::span<const FormatRow> FormatRows();
// The material rows (eight) and the S-parameter rows (ten), in menu order.
std::span<const FormatRow> RowsOfKind(int kind);

// The row whose identifier of that column is id; null when none.
const FormatRow* FindByMainId(CommandId id);
const FormatRow* FindByTraceId(CommandId id);
const FormatRow* FindByFormatAllId(CommandId id);

// The state of a main-menu format command of kind k and format f.
struct ItemState {
    bool enabled = false;
    bool checked = false;
};
struct ActiveTraceState {
    bool operatorMode = false;
    bool hasChart = false;
    bool hasTrace = false;
    int kind = 0;   // of the active trace
    int format = 0; // of the active trace
};
ItemState FormatItemState(const ActiveTraceState& state, int k, int f);

// A tool-bar format button is shown for the kind of the active trace (0 without one): the
// S-parameter buttons for kind 2, the material ones (and the separator among them) otherwise.
bool FormatButtonVisible(CommandId id, int kind);
bool IsFormatButton(CommandId id);

// The "New Trace" entries: main menu 32961.. and the chart menu's 32998.., each with the
// plot format (1-8) they give the new trace; 0 when id is none of them.
int NewTraceFormatOfMainId(CommandId id);
int NewTraceFormatOfContextId(CommandId id);
inline constexpr CommandId kMainNewTraceIds[8] = {32961, 32962, 32963, 32964,
                                                  32965, 32966, 32967, 32974};
inline constexpr CommandId kContextNewTraceIds[8] = {32998, 32999, 33000, 33001,
                                                     33003, 33004, 33005, 33006};

} // namespace chartmenu
