/*
 * Gives names to the numbers that tie a menu entry to the command it triggers, so the menu
 * builders and the code answering a command agree on them. An action reached from both the main
 * menu and a context menu has two numbers, for example 32784 and 32919 for autoscaling, and a
 * handler has to know both. The numbers interleave with the format identifiers of
 * ChartFormatTable.h, so a new one has to be checked against both headers.
 */
#pragma once
// Command identifiers the chart view answers: main menu, tool bar and its two context menus.
// The format commands are in ChartFormatTable.h.

#include "platform/ui/core/CommandUi.h"

namespace chartmenu {

using velloran::ui::CommandId;

// Main menu.
inline constexpr CommandId kAutoscaleMenu = 32784;    // the document's
inline constexpr CommandId kSetScaleMenu = 32785;     // the document's
inline constexpr CommandId kDefaultScaleMenu = 32786; // the document's
inline constexpr CommandId kDataToMemoryMenu = 32787; // the document's
inline constexpr CommandId kTraceMathMenu = 32791;    // the document's
inline constexpr CommandId kMarkerMenu = 32841;       // the document's; the view enables it
inline constexpr CommandId kShowErrors = 32879;
inline constexpr CommandId kSubtitle = 32940;
inline constexpr CommandId kTitle = 32941;
inline constexpr CommandId kTraceAttributes = 32938;
inline constexpr CommandId kNewChart = 33024;
inline constexpr CommandId kDeleteChart = 33025;
inline constexpr CommandId kCouplingOff = 33136;
inline constexpr CommandId kCouplingChart = 33137;
inline constexpr CommandId kCouplingAll = 33138;
inline constexpr CommandId kMeasurements = 33174;
inline constexpr CommandId kMeasurementReport = 33180;
inline constexpr CommandId kNrwDiscontinuity = 33189;
inline constexpr CommandId kFont = 33198;
inline constexpr CommandId kUndo = 33204;
inline constexpr CommandId kRedo = 33205;
inline constexpr CommandId kCopy = 57634;

// Context menus.
inline constexpr CommandId kCtxAutoscale = 32919;
inline constexpr CommandId kCtxAutoscaleAll = 32920;
inline constexpr CommandId kCtxResetScale = 32921;
inline constexpr CommandId kCtxResetScaleAll = 32922;
inline constexpr CommandId kCtxTraceMath = 32924;
inline constexpr CommandId kCtxMarkerInsert = 32928;
inline constexpr CommandId kCtxMarkerSetAt = 32929;
inline constexpr CommandId kCtxMarkerDelete = 32930;
inline constexpr CommandId kTraceRename = 32978;
inline constexpr CommandId kTraceDelete = 32979;
// The context numbers for coupling go up in steps of two, unlike 33136 to 33138 of the main menu,
// so neither a mode nor the matching main number can be had by subtracting a fixed offset.
inline constexpr CommandId kCtxCouplingOff = 32988;
inline constexpr CommandId kCtxCouplingChart = 32990;
inline constexpr CommandId kCtxCouplingAll = 32992;
// Directly follows 33021, the last traceId of the material formats.
inline constexpr CommandId kCtxScale = 33022;
inline constexpr CommandId kCtxNewChart = 33026;
inline constexpr CommandId kCtxDeleteChart = 33027;
inline constexpr CommandId kCtxCopyToClipboard = 33053;
// Serves the trace menu and the "Marker" submenu of the chart menu alike.
inline constexpr CommandId kCtxMarker = 33124;
inline constexpr CommandId kCtxMeasurements = 33176;
inline constexpr CommandId kCtxCopyChart = 33179;
inline constexpr CommandId kCtxUndo = 33202;
inline constexpr CommandId kCtxRedo = 33203;

} // namespace chartmenu
