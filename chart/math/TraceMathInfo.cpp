/*
 * Works out the values of a trace-math definition and keeps its lifetime and stored record. An
 * equation asks both operands for their values, which may lead into another definition's
 * evaluation, checks that the frequencies agree and combines the values point by point. A
 * statistic reads its traces through the source interface and reduces them to one curve. The
 * evaluators fill the caller's vectors only after their checks have passed, so a failed run leaves
 * those vectors alone, clears m_valid and returns false.
 */
#include "chart/math/TraceMathInfo.h"

#include "chart/math/MathArithmetic.h"
#include "chart/math/StatisticsSource.h"
#include "chart/math/TraceMathMgr.h"
#include "model/archive/Archive.h"
#include "model/format/PlotFormat.h"

#include <cmath>

using namespace velloran::chart;

namespace {

// In a two-dimensional format x carries data of its own, so it is computed like y; in other plot
// formats x is the frequency axis.
bool TwoValued(int format) {
    return IsTwoDimensionalFormat(format);
}

// Marks a definition as being evaluated for the length of one evaluation. Equations nest
// through their operands; a definition that reaches itself, or a chain deeper than any
// equation an operator builds (a damaged file), fails instead of exhausting the stack.
class EvaluationGuard {
public:
    static constexpr int kMaxDepth = 64;

    // The flag is read before the body sets it. With 63 evaluations open on the thread one more
    // may enter; with 64 it is refused.
    explicit EvaluationGuard(bool& flag) : m_flag(flag), m_entered(!flag && Depth() < kMaxDepth) {
        if (m_entered) {
            m_flag = true;
            ++Depth();
        }
    }
    // A guard that was refused must change nothing here: the flag and the depth then belong to the
    // outer evaluation that is still running.
    ~EvaluationGuard() {
        if (m_entered) {
            m_flag = false;
            --Depth();
        }
    }
    EvaluationGuard(const EvaluationGuard&) = delete;
    EvaluationGuard& operator=(const EvaluationGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    // One count per thread, shared by all definitions, so a chain through many different
    // definitions adds up. The flag of a single definition would catch only a loop.
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
    bool& m_flag;
    bool m_entered;
};

} // namespace

// The count is kept in a local because the member is gone after the delete. The slot is emptied
// first, so the manager cannot hand out a deleted definition. A caller that gets 0 or less must
// not touch the object again.
int CTraceMathInfo::Release() {
    const int count = --m_refCount;
    if (count <= 0) {
        if (m_owner != nullptr)
            m_owner->Remove(m_id);
        delete this;
    }
    return count;
}

// With a stored count of 1, two operand holders and one trace holder the count becomes 3; a stored
// count of 5 stays 5.
void CTraceMathInfo::RaiseCountToHolders() {
    const int holders = m_loadedHolders[kOperands] + m_loadedHolders[kTraces];
    if (m_refCount < holders)
        m_refCount = holders;
}

// Removes every occurrence of the pointer and does nothing when the trace is not in the list.
void CTraceMathInfo::ForgetStatisticsTrace(const CNewTrace* trace) {
    std::erase(m_traces, trace);
}

bool CTraceMathInfo::Evaluate(int format, std::vector<double>& f, std::vector<double>& x,
                              std::vector<double>& y) {
    EvaluationGuard guard(m_evaluating);
    std::vector<double> lf, lx, ly, rf, rx, ry;
    // The order matters: a refused guard stops the chain before an operand is asked, which is what
    // ends a recursion.
    const bool ok = guard.Entered() && m_operation >= kAdd && m_operation <= kDivide &&
                    m_left.GetValues(format, lf, lx, ly) && m_right.GetValues(format, rf, rx, ry) &&
                    CheckFrequencies(lf, rf);
    if (!ok) {
        m_valid = false;
        return false;
    }
    x.clear();
    y.clear();
    // For a format that is not a plot format the call still succeeds, with the frequencies in f
    // and with x and y empty.
    if (IsPlotFormat(format)) {
        if (TwoValued(format))
            RealArithmetic(m_operation, lx, rx, x);
        else
            x = lf;
        RealArithmetic(m_operation, ly, ry, y);
    }
    // The move comes last because x may have been copied from lf above.
    f = std::move(lf);
    m_valid = true;
    return true;
}

bool CTraceMathInfo::EvaluateComplex(std::vector<double>& f, std::vector<double>& re,
                                     std::vector<double>& im) {
    EvaluationGuard guard(m_evaluating);
    std::vector<double> lf, lre, lim, rf, rre, rim;
    const bool ok = guard.Entered() && m_operation >= kAdd && m_operation <= kDivide &&
                    m_left.GetComplexValues(lf, lre, lim) &&
                    m_right.GetComplexValues(rf, rre, rim) && CheckFrequencies(lf, rf);
    if (!ok) {
        m_valid = false;
        return false;
    }
    const std::size_t n = lf.size();
    re.assign(n, 0.0);
    im.assign(n, 0.0);
    // Points beyond the shorter operand keep the 0 assigned above. The imaginary parts are read
    // with the same index, so they must be as long as the real parts.
    for (std::size_t i = 0; i < n && i < lre.size() && i < rre.size(); ++i) {
        const CComplex r =
            ComplexArithmetic(m_operation, CComplex(lre[i], lim[i]), CComplex(rre[i], rim[i]));
        re[i] = r.re;
        im[i] = r.im;
    }
    f = std::move(lf);
    m_valid = true;
    return true;
}

bool CTraceMathInfo::Statistics(int format, const std::vector<CNewTrace*>& traces,
                                const IStatisticsSource& source, std::vector<double>& f,
                                std::vector<double>& x, std::vector<double>& y) {
    // Every failure goes through here so that m_valid is cleared; a null text fails without
    // setting an error message.
    auto fail = [this](const char* text) {
        if (text != nullptr)
            SetTraceMathError(text);
        m_valid = false;
        return false;
    };
    if (!IsStatistics())
        return fail(nullptr);
    if (traces.empty() || traces.front() == nullptr)
        return fail(kNoValidTrace);
    const CNewTrace& first = *traces.front();
    const int kind = source.GetDataKind(first);
    // The null check has to come before the trace is dereferenced for its kind.
    for (const CNewTrace* t : traces)
        if (t == nullptr || source.GetDataKind(*t) != kind)
            return fail(kNotSameType);
    if (kind != GetPlotFormatFamily(format))
        return fail(nullptr);
    const std::vector<double> frequencies = source.GetFrequencies(first);
    for (const CNewTrace* t : traces)
        if (!CheckFrequencies(frequencies, source.GetFrequencies(*t)))
            return fail(nullptr);
    // The list is replaced only after the checks above, so a rejected call keeps the previous one.
    // A failure while reading values below leaves the new list in place.
    m_traces = traces;

    const std::size_t n = frequencies.size();
    if (!IsPlotFormat(format)) {
        f = frequencies;
        x.assign(n, 0.0);
        y.assign(n, 0.0);
        m_valid = true;
        return true;
    }
    // All traces are read before the output is touched. The length check is what allows indexing
    // each trace up to n below.
    std::vector<std::vector<double>> xs, ys;
    for (const CNewTrace* t : traces) {
        std::vector<double> tf, tx, ty;
        if (!source.GetValues(*t, format, tf, tx, ty) || tx.size() != n || ty.size() != n)
            return fail(nullptr);
        xs.push_back(std::move(tx));
        ys.push_back(std::move(ty));
    }
    const double count = static_cast<double>(traces.size());
    const bool twoValued = TwoValued(format);
    f = frequencies;
    x.assign(n, 0.0);
    y.assign(n, 0.0);
    // For two traces with y values 1 and 3 the mean is 2 and the sum of squares is 2, so the upper
    // curve gives about 3.414, the lower about 0.586 and the mean 2.
    for (std::size_t i = 0; i < n; ++i) {
        double sx = 0.0, sy = 0.0;
        for (std::size_t k = 0; k < ys.size(); ++k) {
            sx += xs[k][i];
            sy += ys[k][i];
        }
        const double mx = sx / count;
        const double my = sy / count;
        double qx = 0.0, qy = 0.0;
        for (std::size_t k = 0; k < ys.size(); ++k) {
            qx += (xs[k][i] - mx) * (xs[k][i] - mx);
            qy += (ys[k][i] - my) * (ys[k][i] - my);
        }
        // The band is the root of the plain sum of squares, not divided by the count.
        const double sign = m_operation == kUpperStdDev ? 1.0 : -1.0;
        const double dx = m_operation == kMean ? 0.0 : sign * std::sqrt(qx);
        const double dy = m_operation == kMean ? 0.0 : sign * std::sqrt(qy);
        x[i] = twoValued ? mx + dx : frequencies[i];
        y[i] = my + dy;
    }
    m_valid = true;
    return true;
}

void CTraceMathInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteByteFlag(m_valid);
        ar.WriteString(m_name);
        ar.WriteInt32(m_operation);
        m_left.Serialize(ar);
        m_right.Serialize(ar);
        ar.WriteInt32(m_id);
        ar.WriteInt32(m_refCount);
        return;
    }
    // The reads must follow the order of the writes above. The owner and the statistic's traces
    // are not in the record; the manager sets the owner once the whole load has succeeded.
    ar.ReadSchema({kSchema});
    m_valid = ar.ReadByteFlag();
    m_name = ar.ReadString();
    m_operation = ar.ReadInt32();
    m_left.Serialize(ar);
    m_right.Serialize(ar);
    m_id = ar.ReadInt32();
    m_refCount = ar.ReadInt32();
}
