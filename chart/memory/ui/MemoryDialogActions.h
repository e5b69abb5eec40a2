#pragma once
// The changes the "Data To Memory" and "Trace Math" dialogs make to the chart view, each run
// through the command history as one undoable command. Rows are those of the dialogs' lists;
// a row naming a trace or memory that has gone changes nothing (false).

#include "chart/plot/TraceMathRows.h"

#include <vector>

class CCommandHistory;
class CNewView;

// A copy of the data trace's container, stored under its trace number; no trace is shown.
bool AddMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& data);
// The memory takes the data trace's current data.
bool OverwriteMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& data,
                     const TraceMathRow& memory);
// The memory and every chart trace that shows it.
bool DeleteMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& memory);
// A trace of the memory, named by its row text, activated in the active chart.
bool DisplayMemory(CNewView& view, CCommandHistory& history, const TraceMathRow& memory);
// The math trace "Eq" of left op right (1 "+" to 4 "/") in the active chart. A failed
// evaluation has shown the engine's error text and adds nothing.
bool DisplayEquation(CNewView& view, CCommandHistory& history, const TraceMathRow& left,
                     int operation, const TraceMathRow& right);
// One statistics trace per code (5 upper, 6 lower deviation, 7 mean) over the active chart's
// other traces, in the order given; the number of traces added.
int DisplayStatistics(CNewView& view, CCommandHistory& history, const std::vector<int>& codes);
