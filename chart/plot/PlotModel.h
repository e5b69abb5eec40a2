#pragma once
// One chart, Qt-free: its traces in display order, the active trace, the palette, scale
// coupling and the scale operations, the event dispatcher, the limit-test settings, its title,
// subtitle and maximized flag, and its record in the setup file. The chart view's CNewPlot
// draws one and answers the mouse over it; the layers it must redraw are marked here.
//
// Traces inserted are owned by the chart until they are removed. Ids and numbers come from
// the screen-trace registry given at construction (the process-wide one by default).

#include "chart/event/GuiEventDispatcher.h"
#include "chart/limit/LimitTestMgr.h"
#include "chart/limit/LimitTestTarget.h"
#include "chart/plot/ScaleCouplingMgr.h"
#include "chart/trace/TraceAttribute.h"
#include "chart/trace/TraceChart.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;
class CDisplayFormat;
class CNewTrace;
class CScale;
class CScreenTraceMgr;

// What a drawing of the chart keeps in step with its trace list (the trace-name labels).
class IPlotModelObserver {
public:
    virtual ~IPlotModelObserver() = default;
    virtual void OnTraceInsertedAt(int position) = 0;
    virtual void OnTraceRemovedAt(int position) = 0;
    // The whole list was replaced (a record was loaded).
    virtual void OnTracesReplaced() = 0;
};

class CPlotModel : public ITraceChart, public ILimitTestTarget {
public:
    static constexpr int kSchema = 2;

    enum Coupling { kCouplingOff = 0, kCouplingChart = 1, kCouplingAll = 2 };
    // Layers a change marks for redrawing.
    enum Layer : unsigned { kLayer1 = 1, kLayer2 = 2, kLayer3 = 4, kAllLayers = 7 };

    // Palette copied from the default table, coupling within the chart, no traces, a default
    // display format of plot format 1. Null registries mean the process-wide ones.
    explicit CPlotModel(CScreenTraceMgr* screenTraces = nullptr,
                        CScaleCouplingMgr* globalCoupling = nullptr);
    // Removes and deletes every trace, without events: the listeners go with the chart.
    ~CPlotModel() override;
    CPlotModel(const CPlotModel&) = delete;
    CPlotModel& operator=(const CPlotModel&) = delete;

    // --- traces
    // Registers, colours, couples and binds the trace, which the chart then owns; appended
    // when position is negative or not below the count. Returns its id.
    int InsertTrace(std::unique_ptr<CNewTrace> trace, int position, bool activate);
    // The removed trace (the caller owns it), or null for a bad position.
    std::unique_ptr<CNewTrace> RemoveTrace(int position);
    std::unique_ptr<CNewTrace> RemoveTraceById(int id);
    int GetTraceCount() const { return static_cast<int>(m_traces.size()); }
    CNewTrace* GetTrace(int position) const;
    CNewTrace* FindTraceById(int id) const;
    int FindTracePositionById(int id) const;
    CNewTrace* GetActiveTrace() const;
    int GetActiveTracePosition() const;
    bool GetActiveTraceKindAndFormat(int& kind, int& format) const;
    // The active trace's current display format, else the chart's default one.
    CDisplayFormat* GetDisplayFormat();
    void SetTracePlotFormat(CNewTrace* trace, int format);
    bool SetActiveTracePlotFormat(int format);
    void SetPlotFormatOfKind(int kind, int format);
    void SetActive(bool active);
    bool IsActive() const { return m_active; }

    // --- texts and the maximized flag
    void SetTitle(const std::string& text);
    void SetSubtitle(const std::string& text);
    std::string GetTitle() const { return m_title; }
    std::string GetSubtitle() const { return m_subtitle; }
    bool IsMaximized() const { return m_maximized; }
    void SetMaximized(bool on) { m_maximized = on; }

    // --- redrawing: layer 1 background and titles, 2 grid and traces, 3 markers
    void InvalidateBackground() { MarkDirty(kLayer1); }
    void InvalidateTraces() { MarkDirty(kLayer2); }
    void InvalidateMarkers() { MarkDirty(kLayer3); }
    // The one drawing of this chart; null when none (it must unset itself before it goes).
    void SetObserver(IPlotModelObserver* observer) { m_observer = observer; }

    // int32 schema 2, title, subtitle, the default display format, active and maximized
    // bytes, the trace-name labels (int32 schema 1, count, then int32 1 and a trace id per
    // trace in chart order), trace count and ids, palette count and entries, coupling mode,
    // the limit-test settings. Loading accepts 1 (no limit-test settings) and 2 and takes the
    // traces from the screen-trace registry, which must be loaded first.
    void Serialize(CArchive& ar);

    // --- markers by trace id (nothing for an unknown id)
    void TurnMarkerOn(int id, int slot, double stimulus, bool delta, bool discrete);
    void TurnMarkerOff(int id, int slot);
    void SetMarkerPosition(int id, int slot, double stimulus);
    void SetMarkerDelta(int id, int slot, bool on);
    void SetMarkerDiscrete(int id, int slot, bool on);
    void ActivateMarker(int id, int slot);

    // --- scales and coupling
    int GetScaleCoupling() const { return m_coupling; }
    void SetScaleCoupling(int mode);
    CScaleCouplingMgr& GetChartScaleCouplingMgr() { return m_chartCoupling; }
    // The registry of the current mode; null when coupling is off.
    CScaleCouplingMgr* GetCurrentCouplingMgr();
    void Autoscale();
    void AutoscaleActiveTrace();
    void SetDefaultScales();
    void SetDefaultScaleActiveTrace();
    void SetScale(const CScale& scale);
    CScale* GetScale();
    void GetDefaultXRange(double& minimum, double& maximum);
    void GetDefaultYRange(double& minimum, double& maximum);
    void GetAutoXRange(double& minimum, double& maximum);
    void GetAutoYRange(double& minimum, double& maximum);
    void GetXRange(double& maximum, double& minimum);
    bool IsXLog();
    void SetXLogScale(bool on);
    bool IsYLog();
    void SetYLogScale(bool on);

    // --- palette
    void GetTraceAttributes(CTraceAttributeArray& out) const { out = m_palette; }
    void SetTraceAttributes(const CTraceAttributeArray& entries);
    CTraceAttributeArray& GetPalette() { return m_palette; }
    CTraceAttribute TakePaletteColour() { return ::TakePaletteColour(m_palette); }
    void ReleasePaletteColour(int index) { ::ReleasePaletteColour(m_palette, index); }

    // --- events, limit test, statistics
    CGuiEventDispatcher* GetEventDispatcher() override { return &m_dispatcher; }
    CLimitTestMgr* GetLimitTestSettings() override { return &m_limits; }
    bool ComputeStatisticsValues(CNewTrace& trace, int format, std::vector<double>& f,
                                 std::vector<double>& x, std::vector<double>& y) override;
    int GetLimitTraceCount() const override { return GetTraceCount(); }
    int GetLimitTraceChannel(int position) const override;
    void UpdateLimitTrace(int position) override;

    // Layers marked since the last ClearDirty.
    unsigned GetDirtyLayers() const { return m_dirty; }
    void MarkDirty(unsigned layers) { m_dirty |= layers; }
    void ClearDirty(unsigned layers = kAllLayers) { m_dirty &= ~layers; }
    void FireEvent(const char* name) { m_dispatcher.Fire(name, 0, 0); }

    CScreenTraceMgr& GetScreenTraces() const { return *m_screenTraces; }

protected:
    void Recouple(int mode);
    void UnregisterAll(CScaleCouplingMgr& registry);
    void GroupAutoscale(int format, CScaleCouplingMgr& registry);
    std::vector<std::unique_ptr<CNewTrace>>& Traces() { return m_traces; }
    // Sets the mode without re-coupling (loading).
    void StoreCouplingMode(int mode) { m_coupling = mode; }

private:
    // The default display format, which the model hands out only while no trace is active.
    CDisplayFormat* DefaultDisplayFormat();
    void SerializeLabels(CArchive& ar);
    void ReadLabels(CArchive& ar);

    CScreenTraceMgr* m_screenTraces;
    CScaleCouplingMgr* m_globalCoupling;
    std::vector<std::unique_ptr<CNewTrace>> m_traces;
    CTraceAttributeArray m_palette;
    int m_coupling = kCouplingChart;
    CScaleCouplingMgr m_chartCoupling;
    CGuiEventDispatcher m_dispatcher;
    CLimitTestMgr m_limits;
    CDisplayFormat* m_defaultFormat = nullptr;
    bool m_active = false;
    unsigned m_dirty = kAllLayers;
    std::string m_title = "Title";
    std::string m_subtitle = "SubTitle";
    bool m_maximized = false;
    IPlotModelObserver* m_observer = nullptr;
};
