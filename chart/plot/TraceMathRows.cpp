/*
 * Builds the operand lists for trace math and turns chosen rows into math traces. A row carries
 * ids and numbers instead of pointers, so MakeEquationTrace looks its operands up again through
 * BindRow when the trace is made. The sign of memoryIndex tells the two kinds of row apart
 * throughout: zero or more is a memory, -1 a trace. Both makers create a definition in the math
 * manager first, and on failure they show the error text, remove the definition and return null.
 */
#include "chart/plot/TraceMathRows.h"

#include "chart/math/MathArithmetic.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/trace/TraceStatistics.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"
#include "platform/operator/Operator.h"

#include <cstdio>

namespace {

// A math trace without a definition counts as not statistical.
bool IsStatistics(const CNewTrace& t) {
    return t.GetType() == CNewTrace::kTypeMath && t.GetTraceMathInfo() != nullptr &&
           t.GetTraceMathInfo()->IsStatistics();
}

// Trace 3 named "Probe" gives "Tr3 Probe".
std::string TraceText(const CNewTrace& t) {
    char head[32];
    std::snprintf(head, sizeof head, "Tr%d ", t.GetNumber());
    return head + t.GetName();
}

std::string MemoryText(int index, int number) {
    char text[48];
    std::snprintf(text, sizeof text, "MEM%d(Tr%d)", index, number);
    return text;
}

// The position is kept inside the manager, so a visitor must not start another walk over the same
// manager.
template <class Visit> void ForEachTrace(CScreenTraceMgr& traces, Visit visit) {
    traces.ResetIterator();
    CNewTrace* t = nullptr;
    while (traces.GetNextTrace(t) > 0)
        visit(*t);
}

// Shows whatever error text was set last, so the failing step has to set it before this call.
void ShowError() {
    velloran::op::Current().MessageBox(GetTraceMathError(), "", velloran::op::kOk);
}

} // namespace

std::vector<TraceMathRow> BuildMemorySourceRows(CScreenTraceMgr& traces) {
    std::vector<TraceMathRow> rows;
    ForEachTrace(traces, [&](CNewTrace& t) {
        if (t.GetType() != CNewTrace::kTypeMemory && t.GetType() != CNewTrace::kTypeMath)
            rows.push_back({{t.GetId(), t.GetNumber(), -1}, TraceText(t), t.GetDataKind()});
    });
    return rows;
}

std::vector<TraceMathRow> BuildMemoryRows(const CDataMemoryMgr& memories, int traceNumber) {
    std::vector<TraceMathRow> rows;
    // Memories are keyed by a 16-bit trace number. Without the check 65537 would wrap to 1 and
    // list another trace's memories.
    if (traceNumber < 1 || traceNumber > 0xFFFF)
        return rows;
    const auto source = static_cast<std::uint16_t>(traceNumber);
    std::vector<int> indexes;
    memories.GetMemoryIndexes(source, indexes);
    for (int index : indexes) {
        const CDataContainer* c = memories.GetMemory(source, index);
        // An index whose container is not found still gets its row, with data kind 0.
        rows.push_back({{-1, traceNumber, index},
                        MemoryText(index, traceNumber),
                        c != nullptr ? GetDataTypeFamily(c->type) : 0});
    }
    return rows;
}

// Takes two walks, so that all trace rows stand before the first memory row. Math traces that are
// not statistics are allowed, which lets one equation build on another.
std::vector<TraceMathRow> BuildLeftOperandRows(CScreenTraceMgr& traces,
                                               const CDataMemoryMgr& memories) {
    std::vector<TraceMathRow> rows;
    ForEachTrace(traces, [&](CNewTrace& t) {
        if (t.GetType() != CNewTrace::kTypeMemory && !IsStatistics(t))
            rows.push_back({{t.GetId(), t.GetNumber(), -1}, TraceText(t), t.GetDataKind()});
    });
    ForEachTrace(traces, [&](CNewTrace& t) {
        for (TraceMathRow& row : BuildMemoryRows(memories, t.GetNumber()))
            rows.push_back(std::move(row));
    });
    return rows;
}

// Positions here don't match those on the left: with left kinds 1, 2, 1, 1 and row 0 selected,
// left rows 2 and 3 become right rows 0 and 1. A selection outside the list gives no rows.
std::vector<TraceMathRow> BuildRightOperandRows(const std::vector<TraceMathRow>& left,
                                                int selected) {
    std::vector<TraceMathRow> rows;
    if (selected < 0 || selected >= static_cast<int>(left.size()))
        return rows;
    const TraceMathRow& chosen = left[static_cast<std::size_t>(selected)];
    for (std::size_t i = 0; i < left.size(); ++i)
        if (static_cast<int>(i) != selected && left[i].dataKind == chosen.dataKind)
            rows.push_back(left[i]);
    return rows;
}

// With 3 rows left, a previous selection of 4 becomes 2, and -1 becomes 0.
int KeepSelection(int previous, int count) {
    if (count <= 0)
        return -1;
    if (previous < 0)
        return 0;
    return previous < count ? previous : count - 1;
}

std::string EquationName(const TraceMathRow& left, int operation, const TraceMathRow& right) {
    static const char* const kOperators[] = {"+", "-", "*", "/"};
    // A trace row's text also holds the trace's name, so the short "Tr%d" is built anew from the
    // number.
    auto text = [](const TraceMathRow& row) {
        if (row.pair.memoryIndex >= 0)
            return row.text;
        char head[32];
        std::snprintf(head, sizeof head, "Tr%d", row.pair.traceNumber);
        return std::string(head);
    };
    // Operation 1 is "+" and 4 is "/"; other codes, the statistics ones included, give "?".
    const char* op = operation >= 1 && operation <= 4 ? kOperators[operation - 1] : "?";
    return text(left) + " " + op + " " + text(right);
}

namespace {

// Binds an operand to what the row names; false when it names nothing that exists.
bool BindRow(CMathOperand& operand, const TraceMathRow& row, CScreenTraceMgr& traces,
             CDataMemoryMgr& memories) {
    if (row.pair.memoryIndex >= 0) {
        if (row.pair.traceNumber < 1 || row.pair.traceNumber > 0xFFFF)
            return false;
        CDataContainer* c = memories.GetMemory(static_cast<std::uint16_t>(row.pair.traceNumber),
                                               row.pair.memoryIndex);
        operand.SetType(CMathOperand::kMemory);
        return c != nullptr && operand.BindContainer(c);
    }
    // The trace may have gone since the list was filled, so a failed lookup is an ordinary
    // outcome.
    CNewTrace* t = traces.GetTrace(row.pair.traceId);
    if (t == nullptr)
        return false;
    // A math trace is bound by its definition, not by data. One without a definition falls through
    // and needs a data container like any other trace.
    if (t->GetType() == CNewTrace::kTypeMath && t->GetTraceMathInfo() != nullptr) {
        operand.SetType(CMathOperand::kMath);
        return operand.BindMathInfo(t->GetTraceMathInfo());
    }
    operand.SetType(CMathOperand::kDataTrace);
    return t->GetDataContainer() != nullptr && operand.BindContainer(t->GetDataContainer());
}

} // namespace

std::unique_ptr<CNewTrace> MakeEquationTrace(CScreenTraceMgr& traces, CDataMemoryMgr& memories,
                                             CTraceMathMgr& maths, const TraceMathRow& left,
                                             int operation, const TraceMathRow& right) {
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(operation);
    info->SetName(EquationName(left, operation, right));
    auto trace = std::make_unique<CNewTrace>();
    trace->SetName("Eq");
    trace->SetType(CNewTrace::kTypeMath);
    trace->SetDataKind(left.dataKind);
    // The right operand is not bound when the left one fails.
    const bool bound = BindRow(info->GetLeftOperand(), left, traces, memories) &&
                       BindRow(info->GetRightOperand(), right, traces, memories);
    // Attached before the result is checked, so that the early return below drops the definition
    // together with the trace.
    trace->SetTraceMathInfo(info); // the trace's reference keeps it; deleting the trace ends it
    const int format = left.dataKind == CNewTrace::kKindNetwork ? 9 : 1;
    std::vector<double> f, x, y;
    bool ok = bound;
    // Network data is evaluated as complex values, other kinds in the chosen format. The computed
    // values are not stored in the trace; here only success counts.
    if (ok && left.dataKind == CNewTrace::kKindNetwork)
        ok = info->EvaluateComplex(f, x, y);
    else if (ok)
        ok = info->Evaluate(format, f, x, y);
    if (!ok) {
        // A failed binding means the evaluation never ran and set no error, so the text is
        // supplied here.
        if (!bound)
            SetTraceMathError(velloran::chart::kNoValidTrace);
        ShowError();
        return nullptr;
    }
    trace->SetPlotFormat(format);
    return trace;
}

std::unique_ptr<CNewTrace> AddStatisticsTrace(CPlotModel& chart, int statistic,
                                              CTraceMathMgr& maths) {
    std::vector<CNewTrace*> traces;
    // Existing statistics traces are left out, so a mean is not taken over an earlier mean.
    for (int i = 0; i < chart.GetTraceCount(); ++i)
        if (!IsStatistics(*chart.GetTrace(i)))
            traces.push_back(chart.GetTrace(i));
    // Returns without a message, unlike the failed computation below.
    if (traces.empty())
        return nullptr;
    const char* name = statistic == CTraceMathInfo::kUpperStdDev   ? "UPPER STD DEV"
                       : statistic == CTraceMathInfo::kLowerStdDev ? "LOWER STD DEV"
                       : statistic == CTraceMathInfo::kMean        ? "MEAN"
                                                                   : "";
    // The first trace sets the data kind and the plot format for the whole result.
    const int kind = traces.front()->GetDataKind();
    const int format = kind == CNewTrace::kKindNetwork    ? 9
                       : kind == CNewTrace::kKindMaterial ? 1
                                                          : 0;
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(statistic);
    std::vector<double> f, x, y;
    if (!ComputeStatistics(*info, format, traces, f, x, y)) {
        // No trace owns the definition yet, so it has to be dropped by hand, unlike in
        // MakeEquationTrace.
        ShowError();
        info->AddRef();
        info->Release(); // nobody refers to it: it leaves the registry
        return nullptr;
    }
    auto trace = std::make_unique<CNewTrace>();
    trace->SetDataKind(kind);
    trace->SetType(CNewTrace::kTypeMath);
    trace->SetTraceMathInfo(info);
    // Unlike an equation trace, this one is given the computed values directly.
    trace->SetValues(f, x, y);
    trace->SetPlotFormat(format);
    trace->SetName(name);
    return trace;
}
