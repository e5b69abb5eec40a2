#pragma once
// What the "Data To Memory" and "Trace Math" dialogs list and build, without a dialog: the
// rows of their lists, the equation names, and the traces they make. The dialogs and the
// undoable commands that insert the traces stand on these.

#include <memory>
#include <string>
#include <vector>

class CDataMemoryMgr;
class CNewTrace;
class CPlotModel;
class CScreenTraceMgr;
class CTraceMathMgr;

// One row of a list: a trace (id, number, memory -1) or a memory (id -1, the number of the
// trace it was taken from, its index).
struct CTraceMemPair {
    int traceId = -1;
    int traceNumber = -1;
    int memoryIndex = -1;
    bool operator==(const CTraceMemPair&) const = default;
};

struct TraceMathRow {
    CTraceMemPair pair;
    std::string text; // "Tr%d %s" or "MEM%d(Tr%d)"
    int dataKind = 0; // a memory's is the family of its container's type
};

// "Data" list: every registered trace that is neither a memory nor a math trace, id order.
std::vector<TraceMathRow> BuildMemorySourceRows(CScreenTraceMgr& traces);
// "Memory" list of one data trace: "MEM%d(Tr%d)" per used memory of its number.
std::vector<TraceMathRow> BuildMemoryRows(const CDataMemoryMgr& memories, int traceNumber);
// "Left Operand": the traces that are neither memories nor statistics, then the memories of
// every registered trace.
std::vector<TraceMathRow> BuildLeftOperandRows(CScreenTraceMgr& traces,
                                               const CDataMemoryMgr& memories);
// "Right Operand": the left rows but the selected one, of the selected row's data kind.
std::vector<TraceMathRow> BuildRightOperandRows(const std::vector<TraceMathRow>& left,
                                                int selected);
// The row kept selected after a refill: the same number, the last row when the list got
// shorter, the first when nothing was selected; -1 for an empty list.
int KeepSelection(int previous, int count);
inline int RowCount(const std::vector<TraceMathRow>& rows) {
    return static_cast<int>(rows.size());
}
// Whether row names one of the rows.
inline bool HasRow(const std::vector<TraceMathRow>& rows, int row) {
    return row >= 0 && row < RowCount(rows);
}

// "Tr1 * MEM2(Tr1)": a trace row gives "Tr%d", a memory row its text. Operations 1-4.
std::string EquationName(const TraceMathRow& left, int operation, const TraceMathRow& right);

// A regular math trace "Eq" over the two rows, evaluated in e' (material data) or LogM
// (S-parameter data). Null after a message box with the engine's error text when the
// evaluation fails (the definition is then gone again).
std::unique_ptr<CNewTrace> MakeEquationTrace(CScreenTraceMgr& traces, CDataMemoryMgr& memories,
                                             CTraceMathMgr& maths, const TraceMathRow& left,
                                             int operation, const TraceMathRow& right);

// A statistics trace (5 "UPPER STD DEV", 6 "LOWER STD DEV", 7 "MEAN") over the chart's
// traces that are not statistics themselves, with its values computed. Null when the chart
// has no such traces, or after a message box with the error text when the check fails.
std::unique_ptr<CNewTrace> AddStatisticsTrace(CPlotModel& chart, int statistic,
                                              CTraceMathMgr& maths);
