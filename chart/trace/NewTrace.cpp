/*
 * Keeps one curve's values in step with its source. Binding a source, setting the chart or
 * changing the plot format ends in UpdateData, which fills the three lists through
 * GetFormattedValues and then runs the chart's limit test on them. The type decides which source
 * is read, so it has to be set before the update that should use it. The trace holds a counted
 * reference to its source and to the containers of shown errors, and gives these back in the
 * destructor; the chart is a plain pointer it does not own.
 */
#include "chart/trace/NewTrace.h"

#include "chart/event/GuiEventDispatcher.h"
#include "chart/limit/LimitTestMgr.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/trace/TraceChart.h"
#include "model/containers/DataContainer.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"
#include "platform/operator/Operator.h"

#include <cstdio>

CNewTrace::CNewTrace() = default;

CNewTrace::~CNewTrace() {
    ReleaseFormats();
    ReleaseSource();
    HideErrors();
}

void CNewTrace::ReleaseSource() {
    if (m_container != nullptr)
        m_container->Release();
    if (m_mathInfo != nullptr)
        m_mathInfo->Release();
    // Cleared after the release, so that a second call gives nothing back twice.
    m_container = nullptr;
    m_mathInfo = nullptr;
}

void CNewTrace::ReleaseFormats() {
    for (auto& [key, format] : m_formats)
        if (format != nullptr)
            format->Release();
    m_formats.clear();
}

void CNewTrace::SetDataContainer(CDataContainer* container) {
    if (container != nullptr)
        container->AddRef(); // first, so rebinding to the same container keeps it alive
    if (m_container != nullptr)
        m_container->Release();
    m_container = container;
    UpdateData();
}

void CNewTrace::SetTraceMathInfo(CTraceMathInfo* info) {
    // The new reference is taken before the old one is dropped here too, for the case that both
    // are the same definition.
    if (info != nullptr)
        info->AddRef();
    if (m_mathInfo != nullptr)
        m_mathInfo->Release();
    m_mathInfo = info;
    UpdateData();
}

void CNewTrace::SetPlot(ITraceChart* chart) {
    m_chart = chart;
    UpdateData();
}

void CNewTrace::SetActive(bool active) {
    // Setting the same state again fires nothing, and neither does becoming inactive.
    if (active == m_active)
        return;
    m_active = active;
    if (active && m_chart != nullptr)
        if (CGuiEventDispatcher* d = m_chart->GetEventDispatcher())
            d->Fire(velloran::chart::kOnTraceActivated, 0, 0);
}

CGuiEventDispatcher* CNewTrace::GetEventDispatcher() const {
    return m_chart != nullptr ? m_chart->GetEventDispatcher() : nullptr;
}

void CNewTrace::SetPlotFormat(int format) {
    // An unchanged format skips the recomputation, so a caller that wants fresh data in the same
    // format must call UpdateData itself.
    if (format == m_plotFormat)
        return;
    m_plotFormat = format;
    UpdateData();
}

void CNewTrace::SetDefaultPlotFormat() {
    SetPlotFormat(m_dataKind == kKindNetwork ? 9 : 1);
}

// Fills the lists in one of three ways: the chart computes statistics, material math is evaluated
// directly in the format, and network math is evaluated as complex values and then formatted by a
// temporary container. The result is the definition's validity, not whether the lists were filled:
// statistics without a chart leave them as they were.
bool CNewTrace::FormattedFromMath(int format, Values& f, Values& x, Values& y) const {
    CTraceMathInfo* info = m_mathInfo;
    if (info->IsStatistics()) {
        if (m_chart != nullptr)
            m_chart->ComputeStatisticsValues(const_cast<CNewTrace&>(*this), format, f, x, y);
        return info->IsValid();
    }
    if (m_dataKind == kKindMaterial) {
        info->Evaluate(format, f, x, y);
    } else if (m_dataKind == kKindNetwork) {
        Values freq, re, im;
        if (info->EvaluateComplex(freq, re, im)) {
            // The complex result is shown as if it were a measured S11 data set.
            CDataContainer temporary;
            temporary.type = 21;
            std::vector<CComplex> z(re.size());
            // A short imaginary list is filled up with zeros: with 201 real and 200 imaginary
            // values the last point becomes re[200] + 0i.
            for (std::size_t i = 0; i < z.size(); ++i)
                z[i] = CComplex(re[i], i < im.size() ? im[i] : 0.0);
            temporary.SetFrequencies(freq);
            temporary.SetData(21, z);
            temporary.GetPlotData(format, f, x, y);
        }
    }
    return info->IsValid();
}

bool CNewTrace::GetFormattedValues(int format, Values& f, Values& x, Values& y) const {
    if ((m_type == kTypeData || m_type == kTypeMemory) && m_container != nullptr) {
        m_container->GetPlotData(format, f, x, y);
        // The lists are filled before the flag is read, so a false result can come with values in
        // them.
        return m_container->valid;
    }
    if (m_type == kTypeMath && m_mathInfo != nullptr)
        return FormattedFromMath(format, f, x, y);
    return false;
}

void CNewTrace::UpdateData() {
    // The result is not needed here: without a source the lists keep their former values, and the
    // limit test runs on those.
    GetFormattedValues(m_plotFormat, m_f, m_x, m_y);
    RunLimitTest();
}

// Tests in two passes, first at the trace's own frequencies and then at the stimuli of limit
// points that stand alone. Without a chart or its limit settings the last outcome stays.
void CNewTrace::RunLimitTest() {
    if (m_chart == nullptr)
        return;
    CLimitTestMgr* limits = m_chart->GetLimitTestSettings();
    if (limits == nullptr)
        return;
    const int channel = GetChannel();
    limits->RunTest(channel, m_plotFormat, m_f, m_y, m_limit);

    // A point joined to no connected neighbour bounds the trace at its own stimulus, which
    // need not be a sweep frequency: test the trace's value there as well.
    std::vector<LimitLine> lines;
    limits->GetLines(channel, m_plotFormat, lines);
    Values stimuli, values;
    for (const LimitLine& line : lines) {
        const std::vector<LimitPoint>& p = line.points;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const bool before = i > 0 && p[i - 1].connect;
            const bool after = i + 1 < p.size() && p[i + 1].connect;
            // Points that are part of a connected segment are skipped. With connect flags true,
            // true, false the first two have each other as neighbours, and only the third is
            // tested on its own.
            if (p[i].connect && (before || after))
                continue;
            double x = 0.0;
            double y = 0.0;
            if (!InterpolateAt(p[i].stimulus, x, y))
                continue;
            stimuli.push_back(p[i].stimulus);
            values.push_back(y);
        }
    }
    if (stimuli.empty())
        return;
    LimitTestResult single;
    limits->RunTest(channel, m_plotFormat, stimuli, values, single);
    // Only the overall result is merged. The point results, bounds and failed runs stay those of
    // the first pass, which belong to the trace's own frequencies.
    m_limit.result = CombineLimitResults(m_limit.result, single.result);
}

bool CNewTrace::SetValues(const Values& f, const Values& x, const Values& y) {
    // Checked before anything is stored, since the lists are read in parallel by one index.
    if (f.size() != x.size() || f.size() != y.size()) {
        velloran::op::Current().MessageBox("Incomplete data for display!", "", velloran::op::kOk);
        return false;
    }
    m_f = f;
    m_x = x;
    m_y = y;
    return true;
}

const CNewTrace::Values& CNewTrace::GetFrequencyList() const {
    if ((m_type == kTypeData || m_type == kTypeMemory) && m_container != nullptr)
        return m_container->GetFrequencies();
    return m_f;
}

bool CNewTrace::GetFrequencyRange(double& maximum, double& minimum) const {
    const Values& f = GetFrequencyList();
    if (f.empty()) {
        maximum = minimum = 0.0;
        return false;
    }
    // Taken from the ends without a search, so the range is right only for frequencies in
    // ascending order.
    maximum = f.back();
    minimum = f.front();
    return true;
}

bool CNewTrace::InterpolateAt(double stimulus, double& x, double& y) const {
    const Values& f = GetFrequencyList();
    // The container may have changed since the lists were computed: read only what all
    // three lists hold.
    const std::size_t n = std::min({f.size(), m_x.size(), m_y.size()});
    x = y = 0.0;
    if (n == 0)
        return false;
    std::size_t i = 0;
    // Stops at the first frequency not below the stimulus, which relies on ascending order.
    while (i < n && f[i] < stimulus)
        ++i;
    if (i == n) { // beyond the last frequency: the last point
        x = m_x[n - 1];
        y = m_y[n - 1];
        return true;
    }
    if (i == 0) {
        x = m_x[0];
        y = m_y[0];
        return true;
    }
    // Here f[i - 1] < stimulus <= f[i], so the divisor is never zero, and an exact hit gives t = 1
    // and the point itself. With frequencies 1 and 2 GHz and y values 10 and 20, a stimulus of
    // 1.25 GHz gives t = 0.25 and y = 12.5.
    const double t = (stimulus - f[i - 1]) / (f[i] - f[i - 1]);
    y = m_y[i - 1] + t * (m_y[i] - m_y[i - 1]);
    const int format = m_plotFormat;
    // In a two-dimensional format x is a data value and is interpolated like y; in the others the
    // stimulus itself is the x value.
    if (IsTwoDimensionalFormat(format))
        x = m_x[i - 1] + t * (m_x[i] - m_x[i - 1]);
    else
        x = stimulus;
    return true;
}

// Data and memory traces answer from their container. A math trace is followed step by step,
// through the first trace of a statistics definition or the left operand of an equation, until a
// container turns up. Two definitions that refer to each other use up the 256 steps and give -1.
int CNewTrace::GetChannel() const {
    if (m_type == kTypeData || m_type == kTypeMemory)
        return m_container != nullptr ? m_container->id.setupId : -1;
    if (m_type != kTypeMath)
        return -1;
    const CTraceMathInfo* info = m_mathInfo;
    // Definitions can refer to one another; a chain longer than any sane equation is a loop.
    for (int depth = 0; info != nullptr && depth < 256; ++depth) {
        if (info->IsStatistics()) {
            const std::vector<CNewTrace*>& traces = info->GetStatisticsTraces();
            if (traces.empty() || traces.front() == nullptr)
                return -1;
            const CNewTrace* first = traces.front();
            if (first->m_container != nullptr)
                return first->m_container->id.setupId;
            info = first->m_mathInfo;
            continue;
        }
        // Only the left operand counts, so an equation across two channels belongs to the channel
        // on its left.
        const CMathOperand& left = info->GetLeftOperand();
        if (const CDataContainer* c = left.GetDataContainer())
            return c->id.setupId;
        info = left.GetTraceMathInfo();
    }
    return -1;
}

bool CNewTrace::HasGaps() const {
    // Limited to data traces: a memory trace reports no gaps, whatever its container holds.
    return m_type == kTypeData && m_container != nullptr && m_container->HasGaps();
}

void CNewTrace::GetGaps(IndexPairs& out) const {
    out.clear();
    if (!HasGaps())
        return;
    std::vector<CDataContainer::Gap> gaps;
    m_container->GetGaps(gaps);
    for (const auto& [first, last] : gaps)
        out.emplace_back(first, last);
}

void CNewTrace::ShowErrors(const std::vector<CDataContainer*>& containers) {
    // Gives back the references of the previous list, which would otherwise be mixed with the new
    // one.
    HideErrors();
    for (CDataContainer* c : containers) {
        if (c == nullptr)
            continue;
        c->AddRef();
        m_errors.push_back(c);
    }
    // Set even when no container was stored, so the flag can be true with an empty error list.
    m_errorsShown = true;
}

void CNewTrace::HideErrors() {
    m_errorsShown = false;
    for (CDataContainer* c : m_errors)
        c->Release();
    m_errors.clear();
}

std::string CNewTrace::GetLabelText() const {
    // Large enough for any number: -2147483648 gives 16 characters and the terminator.
    char number[32];
    std::snprintf(number, sizeof number, "Tr %d  ", m_number);
    std::string text = number + m_name;
    if (m_type == kTypeMath && m_mathInfo != nullptr && !m_mathInfo->IsValid())
        text += " ?";
    return text;
}

// Kind and type are copied ahead of the binding, because binding already computes values by type.
// Number, id, chart, active and shown state and the shown errors are not carried over; with no
// chart, the clone runs no limit test until SetPlot is called.
std::unique_ptr<CNewTrace> CNewTrace::Clone() const {
    auto clone = std::make_unique<CNewTrace>();
    clone->m_name = m_name;
    clone->m_dataKind = m_dataKind;
    clone->m_type = m_type;
    if (m_type == kTypeData || m_type == kTypeMemory) {
        if (m_container != nullptr)
            clone->SetDataContainer(m_container);
    } else if (m_type == kTypeMath && m_mathInfo != nullptr) {
        clone->SetTraceMathInfo(m_mathInfo);
    }
    // The binding computed the lists in the clone's initial format 0; this recomputes them when
    // the format differs.
    clone->SetPlotFormat(m_plotFormat);
    clone->m_attribute = m_attribute;
    for (const auto& [key, format] : m_formats)
        if (format != nullptr)
            clone->SetDisplayFormatFor(key, format->Clone());
    for (int slot = 0; slot < CMarker::kSlotCount; ++slot) {
        // Reads the slots directly, so an empty slot stays empty in both traces.
        const CMarker* m = m_markers[static_cast<std::size_t>(slot)].get();
        if (m != nullptr)
            clone->SetMarkerState(slot, m->IsOn(), m->IsActive(), m->GetPosition(), m->IsDelta(),
                                  m->IsDiscrete());
    }
    return clone;
}
