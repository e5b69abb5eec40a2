// A chart's scale operations: coupling modes, autoscale, default scales.
#include "chart/plot/PlotModel.h"
#include "chart/scale/NiceRange.h"
#include "chart/trace/NewTrace.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"

#include <cmath>

using namespace velloran::chart;

// Each trace sharing a format here leaves with its own clone of it, so the scales on screen stay
// as they were but can now be changed apart.
void CPlotModel::UnregisterAll(CScaleCouplingMgr& registry) {
    for (const auto& t : m_traces)
        registry.Unregister(t.get());
}

// Registers with both copy flags off, so no trace overwrites a scale already shared. In the global
// registry another chart may have supplied the group's format, and then even the active trace
// adopts that one.
void CPlotModel::Recouple(int mode) {
    CScaleCouplingMgr& registry = mode == kCouplingAll ? *m_globalCoupling : m_chartCoupling;
    // The active trace goes first, so its scale becomes the shared one of its group.
    CNewTrace* active = GetActiveTrace();
    if (active != nullptr)
        registry.Register(active, false, false);
    for (const auto& t : m_traces)
        if (t.get() != active)
            registry.Register(t.get(), false, false);
}

void CPlotModel::SetScaleCoupling(int mode) {
    // The old registry is looked up while m_coupling still holds the old mode. Assigning the new
    // mode first would make GetCurrentCouplingMgr miss the registry the traces are in.
    if (mode == kCouplingOff) {
        if (CScaleCouplingMgr* registry = GetCurrentCouplingMgr())
            UnregisterAll(*registry);
    } else if (mode == kCouplingChart || mode == kCouplingAll) {
        // Choosing the current mode again must not run Recouple, because Register would count each
        // trace a second time.
        if (m_coupling != mode) {
            if (CScaleCouplingMgr* registry = GetCurrentCouplingMgr())
                UnregisterAll(*registry);
            Recouple(mode);
        }
    }
    m_coupling = mode;
    MarkDirty(kLayer2 | kLayer3);
}

// Fits the group's shared scale to the union of its traces' data ranges. Only this chart's traces
// are measured, even when the registry is the global one.
void CPlotModel::GroupAutoscale(int format, CScaleCouplingMgr& registry) {
    const int group = GetScaleGroup(format);
    // Inverted start values: the first trace's range replaces them, and with no trace in the group
    // they stay inverted.
    double x0 = 1e100, x1 = -1e100, y0 = 1e100, y1 = -1e100;
    for (const auto& t : m_traces) {
        if (GetScaleGroup(t->GetPlotFormat()) != group)
            continue;
        double a = 0, b = 0;
        t->GetXDataRange(a, b);
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
        t->GetYDataRange(a, b);
        y0 = std::min(y0, a);
        y1 = std::max(y1, b);
    }
    // Leaves the scale untouched for a group without traces, and also when the data has no extent
    // on one axis, such as a constant Y.
    if (!(x1 > x0) || !(y1 > y0))
        return;
    // NiceRange takes the maximum first. Y is passed through it for every format, X only for
    // two-dimensional ones.
    if (IsTwoDimensionalFormat(format))
        NiceRange(x1, x0);
    NiceRange(y1, y0);
    // These formats get a range from zero up to the sum of both magnitudes: bounds of -3 and 5
    // become 0 and 8.
    if (IsPolarOrSmithFormat(format)) {
        x1 = std::fabs(x1) + std::fabs(x0);
        x0 = 0.0;
        y1 = std::fabs(y1) + std::fabs(y0);
        y0 = 0.0;
    }
    CDisplayFormat* shared = registry.FindGroupFormat(format);
    if (shared == nullptr)
        return;
    // A log axis can't start at or below zero. With the flag on, -5 to 0.5 becomes 1 to 2, 0 to 50
    // becomes 1 to 50, and 0.1 to 10 is kept.
    auto logAdjust = [](bool on, double& lo, double& hi) {
        if (on && lo <= 0.0) {
            lo = 1.0;
            if (hi <= 1.0)
                hi = 2.0;
        }
    };
    logAdjust(shared->IsLogX(), x0, x1);
    logAdjust(shared->IsLogY(), y0, y1);
    shared->GetScale()->SetXRange(x0, x1);
    shared->GetScale()->SetYRange(y0, y1);
}

// Without a registry each trace scales itself. With one, scaling trace by trace would let the last
// trace decide the shared range, so whole groups are fitted instead.
void CPlotModel::Autoscale() {
    CScaleCouplingMgr* registry = GetCurrentCouplingMgr();
    if (registry == nullptr) {
        for (const auto& t : m_traces)
            t->Autoscale();
    } else {
        // Plot format codes handed to GroupAutoscale, which maps each to its scale group; those
        // without traces here return early.
        static constexpr int kGroups[] = {1, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
        for (int g : kGroups)
            GroupAutoscale(g, *registry);
        FireEvent(kOnScaleChanged);
    }
    MarkDirty(kLayer2 | kLayer3);
}

void CPlotModel::AutoscaleActiveTrace() {
    CNewTrace* t = GetActiveTrace();
    if (t == nullptr)
        return;
    t->Autoscale();
    FireEvent(kOnScaleChanged);
    MarkDirty(kLayer2 | kLayer3);
}

void CPlotModel::SetDefaultScales() {
    for (const auto& t : m_traces)
        t->SetDefaultScale();
    // Coupled traces write their defaults into the same shared format, so the active trace goes
    // again, last, and its defaults are the ones that stay.
    if (m_coupling != kCouplingOff)
        if (CNewTrace* active = GetActiveTrace())
            active->SetDefaultScale();
    FireEvent(kOnScaleChanged);
    MarkDirty(kLayer2 | kLayer3);
}

void CPlotModel::SetDefaultScaleActiveTrace() {
    CNewTrace* t = GetActiveTrace();
    if (t == nullptr)
        return;
    t->SetDefaultScale();
    FireEvent(kOnScaleChanged);
    MarkDirty(kLayer2 | kLayer3);
}

// Assigns into the existing scale object, so pointers handed out by GetScale remain valid.
void CPlotModel::SetScale(const CScale& scale) {
    *GetDisplayFormat()->GetScale() = scale;
    FireEvent(kOnScaleChanged);
    MarkDirty(kLayer2 | kLayer3);
}

// Gives out the live scale; a change made through the pointer fires no event and marks no layer,
// unlike SetScale.
CScale* CPlotModel::GetScale() {
    return GetDisplayFormat()->GetScale();
}

// Without an active trace the limits come from m_defaultFormat, as in the three getters that
// follow.
void CPlotModel::GetDefaultXRange(double& minimum, double& maximum) {
    if (CNewTrace* t = GetActiveTrace())
        return t->GetDefaultXRange(minimum, maximum);
    minimum = m_defaultFormat->GetScale()->xMin;
    maximum = m_defaultFormat->GetScale()->xMax;
}

void CPlotModel::GetDefaultYRange(double& minimum, double& maximum) {
    if (CNewTrace* t = GetActiveTrace())
        return t->GetDefaultYRange(minimum, maximum);
    minimum = m_defaultFormat->GetScale()->yMin;
    maximum = m_defaultFormat->GetScale()->yMax;
}

void CPlotModel::GetAutoXRange(double& minimum, double& maximum) {
    if (CNewTrace* t = GetActiveTrace())
        return t->GetAutoXRange(minimum, maximum);
    minimum = m_defaultFormat->GetScale()->xMin;
    maximum = m_defaultFormat->GetScale()->xMax;
}

void CPlotModel::GetAutoYRange(double& minimum, double& maximum) {
    if (CNewTrace* t = GetActiveTrace())
        return t->GetAutoYRange(minimum, maximum);
    minimum = m_defaultFormat->GetScale()->yMin;
    maximum = m_defaultFormat->GetScale()->yMax;
}

// The maximum comes first here, the reverse of the getters above. With an active trace the result
// is its frequency range, not the limits of its scale.
void CPlotModel::GetXRange(double& maximum, double& minimum) {
    if (CNewTrace* t = GetActiveTrace()) {
        t->GetFrequencyRange(maximum, minimum);
        return;
    }
    maximum = m_defaultFormat->GetScale()->xMax;
    minimum = m_defaultFormat->GetScale()->xMin;
}

bool CPlotModel::IsXLog() {
    return GetDisplayFormat()->IsLogX();
}

// Changes only the flag and redraws; the range stays, and no kOnScaleChanged is fired.
void CPlotModel::SetXLogScale(bool on) {
    GetDisplayFormat()->SetLogX(on);
    MarkDirty(kLayer2 | kLayer3);
}

bool CPlotModel::IsYLog() {
    return GetDisplayFormat()->IsLogY();
}

void CPlotModel::SetYLogScale(bool on) {
    GetDisplayFormat()->SetLogY(on);
    MarkDirty(kLayer2 | kLayer3);
}
