#pragma once
// CNewView: the chart view of the method application's document window. It owns the charts,
// lays them out as a grid (or one maximized chart), composes their three layers over one
// background image, routes the mouse to them, answers their events, and is the hub through
// which the undoable commands change charts, traces, markers and titles. It also renders
// the active chart for the printer, the clipboard and the report (1366 x 768), and stores the
// view part of the setup file.

#include "chart/event/GuiEventListener.h"
#include "chart/markercmd/MarkerCommandTarget.h"
#include "chart/report/ChannelReportData.h"
#include "chart/report/ReportSettings.h"
#include "chart/view/ChartViewHost.h"
#include "chart/view/NewPlot.h"
#include "chart/view/PlotHost.h"
#include "chart/view/geometry/PixelRect.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CArchive;
class QPrinter;

class CNewView : public QWidget,
                 public IGuiEventListener,
                 public IPlotHost,
                 public IMarkerCommandTarget {
public:
    static constexpr int kSchema = 3;
    static constexpr int kImageWidth = 1366;
    static constexpr int kImageHeight = 768;
    static inline const QColor kNoChartColour{171, 171, 171};
    static inline const QColor kEmptyCellColour{240, 240, 240};

    explicit CNewView(IChartViewHost* host = nullptr, QWidget* parent = nullptr);
    ~CNewView() override;

    // --- charts (index = position in the display order)
    int GetPlotCount() const { return static_cast<int>(charts.size()); }
    CNewPlot* GetPlot(int index) const;
    CNewPlot* GetActivePlot() const;
    int GetActivePlotIndex() const;
    // The first chart, made when the view has none.
    void OnInitialUpdate();

    // --- the commands' hub; each repaints the view after a change
    int AddNewPlot();
    void InsertPlot(int index, std::unique_ptr<CNewPlot> chart);
    std::unique_ptr<CNewPlot> RemovePlot(int index);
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

    // --- layout and drawing
    void LayoutCharts() override;
    void SetPointer(Pointer shape) override;
    const PixelRect& GetEmptyCellRect() const { return emptyCell; }
    const PixelRect& GetClientRect() const { return client; }
    // The composed picture of the last paint (layer 0).
    const QImage& GetComposedImage() const { return layers[0]; }
    // Redraws the dirty layers and composes them, as a paint does.
    void Compose();
    void InvalidateAllPlots();

    // The active chart drawn completely into a 1366 x 768 image; null without one.
    QImage RenderActiveChart();
    // The chart's report picture as a JPEG (quality 100) in images; both lists are emptied
    // first and get at most one entry.
    void GetPlotImage(int chart, std::vector<std::vector<std::uint8_t>>& images,
                      std::vector<int>& sizes);
    // The active chart on the printer's page, at most 0.618 times the page width high.
    bool PrintActiveChart(QPrinter& printer);
    // The active chart's picture on the clipboard; nothing without an active chart.
    void CopyToClipboard();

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateLayerImages(int cx, int cy);
    void DeleteAllCharts();
    void RegisterListeners(CNewPlot& chart);
    void ActiveTraceChanged();
    void Repaint();
    CNewPlot* ChartOfTrace(int traceId) const;
    std::unique_ptr<CNewPlot> MakePlot();
    void DrawScrollButtons(QPainter& p);

    IChartViewHost* host;
    IChartViewHost defaultHost;
    PixelRect client{0, 0, 0, 0};
    std::vector<std::unique_ptr<CNewPlot>> charts;
    PixelRect emptyCell = PixelRect::Hidden();
    bool coupledMarkers = true;
    std::map<int, std::unique_ptr<CChannelReportData>> reports;
    CReportSettings reportSettings;
    std::array<QImage, 4> layers;
};
