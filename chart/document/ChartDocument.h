#pragma once
// CChartDocument: the charts of a method application's document window, without the window.
// It owns the charts in display order and knows the active one, the marker-coupling flag,
// the report records and settings; it is the hub through which the undoable commands change
// charts, traces, markers and titles, it answers the charts' events, and it stores the view
// part of the setup file. A view (the chart view widget) may show it; without one it works
// the same, headless.

#include "chart/document/ChartDocumentSource.h"
#include "chart/document/ChartViewHost.h"
#include "chart/event/GuiEventListener.h"
#include "chart/markercmd/MarkerCommandTarget.h"
#include "chart/plot/PlotModel.h"
#include "chart/report/ChannelReportData.h"
#include "chart/report/ReportSettings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CNewTrace;
class IChartDocumentView;

class CChartDocument : public IGuiEventListener,
                       public IMarkerCommandTarget,
                       public IChartDocumentSource {
public:
    static constexpr int kSchema = 3;

    // host (may be null, not owned) answers the active channel's sweep, the default titles
    // and the frame's listener; without one every answer is the harmless default.
    explicit CChartDocument(IChartViewHost* host = nullptr);
    // Clears the command history: its commands point into this document.
    ~CChartDocument() override;
    CChartDocument(const CChartDocument&) = delete;
    CChartDocument& operator=(const CChartDocument&) = delete;

    IChartViewHost& GetHost() { return *host; }
    // The view that shows the document (may be null, not owned).
    void SetView(IChartDocumentView* view) { this->view = view; }

    // --- charts (index = position in the display order)
    int GetPlotCount() const { return static_cast<int>(charts.size()); }
    CPlotModel* GetPlot(int index) const;
    CPlotModel* GetActivePlot() const;
    int GetActivePlotIndex() const;
    // The first chart, made when the document has none.
    void OnInitialUpdate();

    // --- the commands' hub; the view redraws after each change
    // A new last chart over the active channel's sweep with the default titles; its index.
    int AddNewPlot();
    // The chart becomes the active one at index (appended for a bad index).
    void InsertPlot(int index, std::unique_ptr<CPlotModel> chart);
    std::unique_ptr<CPlotModel> RemovePlot(int index);
    // The trace's id, or -1 for a bad chart index (the trace is then given back).
    int InsertTrace(int chart, int position, std::unique_ptr<CNewTrace>& trace, bool activate);
    std::unique_ptr<CNewTrace> RemoveTrace(int chart, int traceId, int* position);
    void TurnMarkerOn(int traceId, int marker, double position, bool delta, bool discrete) override;
    void TurnMarkerOff(int traceId, int marker, double* position, bool* delta,
                       bool* discrete) override;
    void SetMarkerPosition(int traceId, int marker, double position) override;
    void SetDeltaMarker(int traceId, int marker, bool on) override;
    void SetDiscreteMarker(int traceId, int marker, bool on) override;
    void ActivateMarker(int traceId, int marker);
    void SetPlotTitle(int chart, const std::string& text, std::string* old);
    void SetPlotSubtitle(int chart, const std::string& text, std::string* old);
    void SetTraceName(int chart, int traceId, const std::string& name, std::string* old);
    bool IsMarkerCouplingOn() const override { return coupledMarkers; }
    void SetMarkerCoupling(bool on) override { coupledMarkers = on; }
    CScreenTraceMgr& GetScreenTraces() override;
    // Every layer of every chart is redrawn.
    void InvalidateAllPlots();

    // --- persistence
    // Schema 3: the five data registries, the charts, the coupled-markers flag, the global
    // limit-test settings, the report records and settings. Loading accepts 1 to 3.
    void Serialize(CArchive& ar);
    // Deletes every chart and empties the registries, then makes one new chart.
    void ResetView();
    // Loads the view part; a damaged record resets the view (false) so that the rest of the
    // setup file can still be read.
    bool LoadOrReset(CArchive& ar);

    CReportSettings& GetReportSettings() { return reportSettings; }
    std::map<int, std::unique_ptr<CChannelReportData>>& GetReportRecords() { return reports; }

    // IChartDocumentSource
    CChartDocument& GetChartDocument() override { return *this; }

    // IGuiEventListener
    void OnPlotActivated(std::int32_t, std::intptr_t) override;
    void OnScaleChanged(std::int32_t, std::intptr_t) override;
    void OnPlotTraceInserted(std::int32_t, std::intptr_t) override;
    void OnPlotTraceDeleted(std::int32_t, std::intptr_t) override;
    void OnTraceActivated(std::int32_t, std::intptr_t) override;
    void OnTracePlotFormatChanged(std::int32_t, std::intptr_t) override;
    void OnMarkerActivated(std::int32_t, std::intptr_t) override {}
    void OnMarkerTurnedOn(std::int32_t, std::intptr_t) override {}
    void OnMarkerTurnedOff(std::int32_t, std::intptr_t) override {}
    void OnMarkerMoved(std::int32_t, std::intptr_t move) override;
    void OnMarkerMoving(std::int32_t, std::intptr_t move) override;

private:
    void DeleteAllCharts();
    // Empties the lists that hold containers and definitions (traces no chart took, trace
    // math, memories, current measurements); the containers stay.
    void RemoveHolders();
    void RegisterListeners(CPlotModel& chart);
    void ActiveTraceChanged();
    void Repaint();
    void ChartsChanged();
    CPlotModel* ChartOfTrace(int traceId) const;
    std::unique_ptr<CPlotModel> MakePlot();

    IChartViewHost* host;
    NoChartViewHost defaultHost;
    IChartDocumentView* view = nullptr;
    std::vector<std::unique_ptr<CPlotModel>> charts;
    bool coupledMarkers = true;
    std::map<int, std::unique_ptr<CChannelReportData>> reports;
    CReportSettings reportSettings;
};
