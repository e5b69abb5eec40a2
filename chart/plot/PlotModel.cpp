/*
 * Keeps one chart's trace list in step with the screen-trace registry, the palette, the scale
 * coupling and the observer. Insertion and removal carry a trace through all of these in a fixed
 * order, then fire an event and mark layers for redrawing. Format changes take traces out of the
 * coupling registry first and put them back afterwards. The active trace is found by asking the
 * traces themselves, so there is no separate index to maintain.
 */
#include "chart/plot/PlotModel.h"

#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/trace/TraceStatistics.h"
#include "model/format/DisplayFormat.h"

#include <algorithm>

using namespace velloran::chart;

namespace {
// A math trace may also hold an equation, so the type alone does not decide; the info is tested
// for null before it is asked.
bool IsStatisticsTrace(const CNewTrace& t) {
    return t.GetType() == CNewTrace::kTypeMath && t.GetTraceMathInfo() != nullptr &&
           t.GetTraceMathInfo()->IsStatistics();
}
} // namespace

CPlotModel::CPlotModel(CScreenTraceMgr* screenTraces, CScaleCouplingMgr* globalCoupling)
    : m_screenTraces(screenTraces != nullptr ? screenTraces : GetScreenTraceMgr()),
      m_globalCoupling(globalCoupling != nullptr ? globalCoupling : GetScaleCouplingMgr()),
      m_palette(GetDefaultPalette()), m_defaultFormat(new CDisplayFormat(1)) {
    // This reference is the chart's own and is given back in the destructor.
    m_defaultFormat->AddRef();
}

CPlotModel::~CPlotModel() {
    // The listeners (the chart view first) are going away with the chart: the removals
    // below announce nothing.
    m_dispatcher.Mute();
    // The returned owner is dropped at once, which deletes the trace. Muting covers the dispatcher
    // only: an observer that is still set is told of each removal.
    while (!m_traces.empty())
        RemoveTrace(0);
    m_defaultFormat->Release();
}

// Follows m_coupling at the moment of the call; callers must handle null, which means coupling is
// off.
CScaleCouplingMgr* CPlotModel::GetCurrentCouplingMgr() {
    if (m_coupling == kCouplingChart)
        return &m_chartCoupling;
    if (m_coupling == kCouplingAll)
        return m_globalCoupling;
    return nullptr;
}

int CPlotModel::InsertTrace(std::unique_ptr<CNewTrace> trace, int position, bool activate) {
    if (!trace)
        return -1;
    CNewTrace* t = trace.get();
    const int id = m_screenTraces->Register(t);
    t->SetAttribute(TakePaletteColour());
    const int channel = t->GetChannel();
    // The scan runs before the new trace joins m_traces, so it can't match itself. With channels 1
    // and 2 present, a trace of channel 3 is the first of its channel and another of channel 2 is
    // not.
    bool firstOfChannel = true;
    for (const auto& other : m_traces)
        if (other->GetChannel() == channel)
            firstOfChannel = false;
    if (CScaleCouplingMgr* registry = GetCurrentCouplingMgr())
        registry->Register(t, true, firstOfChannel);
    for (const auto& other : m_traces) {
        other->SetShown(true);
        // The old active trace gives way only when the new one takes over, so that one trace at
        // most is active.
        if (activate && other->IsActive())
            other->SetActive(false);
    }
    // With three traces, -1, 3 and 8 all become 3 and append, while 1 puts the trace before the
    // former second one.
    if (position < 0 || position >= GetTraceCount())
        position = GetTraceCount();
    m_traces.insert(m_traces.begin() + position, std::move(trace));
    // The observer is called once the trace is in the list, so the position it receives is already
    // valid there.
    if (m_observer != nullptr)
        m_observer->OnTraceInsertedAt(position);
    t->SetPlot(this);
    t->SetShown(true);
    t->SetActive(activate);
    FireEvent(kOnPlotTraceInserted);
    MarkDirty(kLayer2 | kLayer3);
    return id;
}

std::unique_ptr<CNewTrace> CPlotModel::RemoveTrace(int position) {
    if (position < 0 || position >= GetTraceCount())
        return nullptr;
    CNewTrace* t = m_traces[static_cast<std::size_t>(position)].get();
    m_screenTraces->Unregister(t->GetId());
    ReleasePaletteColour(t->GetAttribute().paletteIndex);
    if (CScaleCouplingMgr* registry = GetCurrentCouplingMgr())
        registry->Unregister(t);
    // Ownership is taken out before the erase, which would otherwise delete the trace; t stays
    // valid through removed.
    std::unique_ptr<CNewTrace> removed = std::move(m_traces[static_cast<std::size_t>(position)]);
    m_traces.erase(m_traces.begin() + position);
    if (m_observer != nullptr)
        m_observer->OnTraceRemovedAt(position);
    // The caller may delete the removed trace, so the remaining statistics traces are told to let
    // go of it.
    for (const auto& other : m_traces)
        if (IsStatisticsTrace(*other))
            other->GetTraceMathInfo()->ForgetStatisticsTrace(t);
    if (removed->IsActive() && !m_traces.empty()) {
        // Activity passes to the trace before the removed one, wrapping to the last. Removing
        // position 2 of four leaves three: (3 + 2 - 1) % 3 = 1. Removing position 0 gives (3 + 0 -
        // 1) % 3 = 2. Adding count keeps the sum from going negative, and the empty list is
        // excluded above because the remainder needs a count above zero.
        const int count = GetTraceCount();
        CNewTrace* next = m_traces[static_cast<std::size_t>((count + position - 1) % count)].get();
        next->SetActive(true);
        next->SetShown(true);
    }
    // The removed trace no longer belongs to this chart.
    removed->SetPlot(nullptr);
    FireEvent(kOnPlotTraceDeleted);
    MarkDirty(kLayer2 | kLayer3);
    return removed;
}

std::unique_ptr<CNewTrace> CPlotModel::RemoveTraceById(int id) {
    const int position = FindTracePositionById(id);
    return position >= 0 ? RemoveTrace(position) : nullptr;
}

CNewTrace* CPlotModel::GetTrace(int position) const {
    if (position < 0 || position >= GetTraceCount())
        return nullptr;
    return m_traces[static_cast<std::size_t>(position)].get();
}

CNewTrace* CPlotModel::FindTraceById(int id) const {
    // An unknown id gives position -1, which GetTrace() turns into null.
    return GetTrace(FindTracePositionById(id));
}

int CPlotModel::FindTracePositionById(int id) const {
    for (int i = 0; i < GetTraceCount(); ++i)
        if (m_traces[static_cast<std::size_t>(i)]->GetId() == id)
            return i;
    return -1;
}

CNewTrace* CPlotModel::GetActiveTrace() const {
    return GetTrace(GetActiveTracePosition());
}

int CPlotModel::GetActiveTracePosition() const {
    for (int i = 0; i < GetTraceCount(); ++i)
        if (m_traces[static_cast<std::size_t>(i)]->IsActive())
            return i;
    return -1;
}

bool CPlotModel::GetActiveTraceKindAndFormat(int& kind, int& format) const {
    const CNewTrace* t = GetActiveTrace();
    // Both outputs are written even without an active trace, as 0, so a caller never reads stale
    // values.
    kind = t != nullptr ? t->GetDataKind() : 0;
    format = t != nullptr ? t->GetPlotFormat() : 0;
    return t != nullptr;
}

CDisplayFormat* CPlotModel::GetDisplayFormat() {
    CNewTrace* t = GetActiveTrace();
    return t != nullptr ? t->GetDisplayFormat() : m_defaultFormat;
}

void CPlotModel::SetTracePlotFormat(CNewTrace* trace, int format) {
    if (trace == nullptr)
        return;
    CScaleCouplingMgr* registry = GetCurrentCouplingMgr();
    // The trace leaves the registry while it still has its old format and joins again with the new
    // one.
    if (registry != nullptr)
        registry->Unregister(trace);
    trace->SetPlotFormat(format);
    if (registry != nullptr)
        registry->Register(trace, true, false);
    FireEvent(kOnTracePlotFormatChanged);
    MarkDirty(kAllLayers);
}

bool CPlotModel::SetActiveTracePlotFormat(int format) {
    CNewTrace* t = GetActiveTrace();
    if (t == nullptr)
        return false;
    SetTracePlotFormat(t, format);
    return true;
}

void CPlotModel::SetPlotFormatOfKind(int kind, int format) {
    // The active trace leads the re-registration below, so without one nothing is changed.
    CNewTrace* active = GetActiveTrace();
    if (active == nullptr)
        return;
    const int mode = m_coupling;
    if (CScaleCouplingMgr* registry = GetCurrentCouplingMgr())
        UnregisterAll(*registry);
    // The real mode is held in mode while the formats change; until it is restored,
    // GetCurrentCouplingMgr() returns null.
    m_coupling = kCouplingOff;
    for (const auto& t : m_traces)
        if (t->GetDataKind() == kind)
            t->SetPlotFormat(format);
    if (mode == kCouplingChart) {
        Recouple(kCouplingChart);
    } else if (mode == kCouplingAll) {
        // The active trace registers first and is the only one passed true; the loop then skips it
        // so that it isn't registered twice.
        m_globalCoupling->Register(active, true, false);
        for (const auto& t : m_traces)
            if (t.get() != active)
                m_globalCoupling->Register(t.get(), false, false);
    }
    // With coupling off, both branches above are skipped and this simply puts the same mode back.
    m_coupling = mode;
    FireEvent(kOnTracePlotFormatChanged);
    MarkDirty(kAllLayers);
}

void CPlotModel::SetActive(bool active) {
    // Repeating the current state causes neither a redraw nor an event. Deactivation marks the
    // layers but fires nothing.
    if (active == m_active)
        return;
    m_active = active;
    MarkDirty(kAllLayers);
    if (active)
        FireEvent(kOnPlotActivated);
}

void CPlotModel::SetTitle(const std::string& text) {
    m_title = text;
    MarkDirty(kLayer1);
}

void CPlotModel::SetSubtitle(const std::string& text) {
    m_subtitle = text;
    MarkDirty(kLayer1);
}

void CPlotModel::TurnMarkerOn(int id, int slot, double stimulus, bool delta, bool discrete) {
    if (CNewTrace* t = FindTraceById(id)) {
        t->TurnMarkerOn(slot, stimulus, delta, discrete);
        MarkDirty(kLayer3);
    }
}

void CPlotModel::TurnMarkerOff(int id, int slot) {
    if (CNewTrace* t = FindTraceById(id)) {
        t->TurnMarkerOff(slot);
        MarkDirty(kLayer3);
    }
}

void CPlotModel::SetMarkerPosition(int id, int slot, double stimulus) {
    CNewTrace* t = FindTraceById(id);
    CMarker* m = t != nullptr ? t->GetMarker(slot) : nullptr;
    // An unchanged position returns early, so repeated calls with the same stimulus don't force a
    // marker redraw.
    if (m == nullptr || m->GetPosition() == stimulus)
        return;
    t->SetMarkerPosition(slot, stimulus);
    MarkDirty(kLayer3);
}

void CPlotModel::SetMarkerDelta(int id, int slot, bool on) {
    if (CNewTrace* t = FindTraceById(id)) {
        t->SetMarkerDelta(slot, on);
        MarkDirty(kLayer3);
    }
}

void CPlotModel::SetMarkerDiscrete(int id, int slot, bool on) {
    if (CNewTrace* t = FindTraceById(id)) {
        t->SetMarkerDiscrete(slot, on);
        MarkDirty(kLayer3);
    }
}

void CPlotModel::ActivateMarker(int id, int slot) {
    if (CNewTrace* t = FindTraceById(id)) {
        t->ActivateMarker(slot);
        MarkDirty(kLayer3);
    }
}

void CPlotModel::SetTraceAttributes(const CTraceAttributeArray& entries) {
    // Copies no more entries than both arrays hold. No trace is touched and no layer is marked
    // here.
    const std::size_t n = std::min(entries.size(), m_palette.size());
    std::copy_n(entries.begin(), n, m_palette.begin());
}

bool CPlotModel::ComputeStatisticsValues(CNewTrace& trace, int format, std::vector<double>& f,
                                         std::vector<double>& x, std::vector<double>& y) {
    CTraceMathInfo* info = trace.GetTraceMathInfo();
    if (info == nullptr)
        return false;
    std::vector<CNewTrace*> traces;
    // Statistics traces, including the one being computed, are left out so that results don't feed
    // into each other. With three measured traces and a mean trace, three go in; equation traces
    // count as sources too.
    for (const auto& t : m_traces)
        if (!IsStatisticsTrace(*t))
            traces.push_back(t.get());
    if (traces.empty())
        return false;
    return ComputeStatistics(*info, format, traces, f, x, y);
}

int CPlotModel::GetLimitTraceChannel(int position) const {
    const CNewTrace* t = GetTrace(position);
    // A bad position yields -1 instead of a channel.
    return t != nullptr ? t->GetChannel() : -1;
}

void CPlotModel::UpdateLimitTrace(int position) {
    if (CNewTrace* t = GetTrace(position))
        t->UpdateData();
}
