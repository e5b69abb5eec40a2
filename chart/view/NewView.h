#pragma once
// CNewView: the chart view of the method application's document window. It shows a chart
// document (its own): one drawing per chart, laid out as a grid (or one maximized chart),
// their three layers composed over one background image, the mouse routed to them. It also
// renders the active chart for the printer, the clipboard and the report (1366 x 768). The
// charts, markers, titles, report records and the view part of the setup file belong to the
// document; the view's methods of the same names forward to it.

#include "chart/document/ChartDocument.h"
#include "chart/document/ChartDocumentView.h"
#include "chart/event/GuiEventListener.h"
#include "chart/markercmd/MarkerCommandTarget.h"
#include "chart/trace/NewTrace.h"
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
                 public IMarkerCommandTarget,
                 public IChartDocumentSource,
                 public IChartDocumentView {
public:
    static constexpr int kSchema = CChartDocument::kSchema;
    static constexpr int kImageWidth = 1366;
    static constexpr int kImageHeight = 768;
    static inline const QColor kNoChartColour{171, 171, 171};
    static inline const QColor kEmptyCellColour{240, 240, 240};

    explicit CNewView(IChartViewHost* host = nullptr, QWidget* parent = nullptr);
    ~CNewView() override;

    CChartDocument& GetDocument() { return document; }
    const CChartDocument& GetDocument() const { return document; }
    CChartDocument& GetChartDocument() override { return document; }

    // --- the document's charts (index = position in the display order)
    int GetPlotCount() const { return document.GetPlotCount(); }
    CPlotModel* GetPlot(int index) const { return document.GetPlot(index); }
    CPlotModel* GetActivePlot() const { return document.GetActivePlot(); }
    int GetActivePlotIndex() const { return document.GetActivePlotIndex(); }
    // The drawing of a chart, laid out in this view; null for a bad index.
    CNewPlot* GetPlotView(int index) const;
    CNewPlot* GetActivePlotView() const { return GetPlotView(GetActivePlotIndex()); }
    // The first chart, made when the document has none.
    void OnInitialUpdate() { document.OnInitialUpdate(); }

    // --- the commands' hub, in the document; the view repaints after each change
    int AddNewPlot() { return document.AddNewPlot(); }
    void InsertPlot(int index, std::unique_ptr<CPlotModel> chart) {
        document.InsertPlot(index, std::move(chart));
    }
    std::unique_ptr<CPlotModel> RemovePlot(int index) { return document.RemovePlot(index); }
    int InsertTrace(int chart, int position, std::unique_ptr<CNewTrace>& trace, bool activate) {
        return document.InsertTrace(chart, position, trace, activate);
    }
    std::unique_ptr<CNewTrace> RemoveTrace(int chart, int traceId, int* position) {
        return document.RemoveTrace(chart, traceId, position);
    }
    void TurnMarkerOn(int traceId, int marker, double position, bool delta,
                      bool discrete) override {
        document.TurnMarkerOn(traceId, marker, position, delta, discrete);
    }
    void TurnMarkerOff(int traceId, int marker, double* position, bool* delta,
                       bool* discrete) override {
        document.TurnMarkerOff(traceId, marker, position, delta, discrete);
    }
    void SetMarkerPosition(int traceId, int marker, double position) override {
        document.SetMarkerPosition(traceId, marker, position);
    }
    void SetDeltaMarker(int traceId, int marker, bool on) override {
        document.SetDeltaMarker(traceId, marker, on);
    }
    void SetDiscreteMarker(int traceId, int marker, bool on) override {
        document.SetDiscreteMarker(traceId, marker, on);
    }
    void ActivateMarker(int traceId, int marker) { document.ActivateMarker(traceId, marker); }
    void SetPlotTitle(int chart, const std::string& text, std::string* old) {
        document.SetPlotTitle(chart, text, old);
    }
    void SetPlotSubtitle(int chart, const std::string& text, std::string* old) {
        document.SetPlotSubtitle(chart, text, old);
    }
    void SetTraceName(int chart, int traceId, const std::string& name, std::string* old) {
        document.SetTraceName(chart, traceId, name, old);
    }
    bool IsMarkerCouplingOn() const override { return document.IsMarkerCouplingOn(); }
    void SetMarkerCoupling(bool on) override { document.SetMarkerCoupling(on); }
    CScreenTraceMgr& GetScreenTraces() override { return document.GetScreenTraces(); }

    // --- layout and drawing
    void LayoutCharts() override;
    void SetPointer(Pointer shape) override;
    std::wstring FormatLongName(int format) override { return Host().GetFormatLongName(format); }
    // The application's short name of a format and the formats its limit lines can test.
    std::string FormatShortName(int format) { return Host().GetFormatShortName(format); }
    std::vector<int> LimitLineFormats() { return Host().GetLimitLineFormats(); }
    const PixelRect& GetEmptyCellRect() const { return emptyCell; }
    const PixelRect& GetClientRect() const { return client; }
    // The composed picture of the last paint (layer 0), the client's size.
    QImage GetComposedImage() const;
    // Redraws the dirty layers and composes them, as a paint does.
    void Compose();
    void InvalidateAllPlots() { document.InvalidateAllPlots(); }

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

    // --- persistence: the document's view part of the setup file
    void Serialize(CArchive& ar) { document.Serialize(ar); }
    void ResetView() { document.ResetView(); }
    bool LoadOrReset(CArchive& ar) { return document.LoadOrReset(ar); }

    CReportSettings& GetReportSettings() { return document.GetReportSettings(); }
    std::map<int, std::unique_ptr<CChannelReportData>>& GetReportRecords() {
        return document.GetReportRecords();
    }

    // IGuiEventListener: the document answers the charts' events.
    void OnPlotActivated(std::int32_t a, std::intptr_t b) override {
        document.OnPlotActivated(a, b);
    }
    void OnScaleChanged(std::int32_t a, std::intptr_t b) override { document.OnScaleChanged(a, b); }
    void OnPlotTraceInserted(std::int32_t a, std::intptr_t b) override {
        document.OnPlotTraceInserted(a, b);
    }
    void OnPlotTraceDeleted(std::int32_t a, std::intptr_t b) override {
        document.OnPlotTraceDeleted(a, b);
    }
    void OnTraceActivated(std::int32_t a, std::intptr_t b) override {
        document.OnTraceActivated(a, b);
    }
    void OnTracePlotFormatChanged(std::int32_t a, std::intptr_t b) override {
        document.OnTracePlotFormatChanged(a, b);
    }
    void OnMarkerActivated(std::int32_t, std::intptr_t) override {}
    void OnMarkerTurnedOn(std::int32_t, std::intptr_t) override {}
    void OnMarkerTurnedOff(std::int32_t, std::intptr_t) override {}
    void OnMarkerMoved(std::int32_t a, std::intptr_t b) override { document.OnMarkerMoved(a, b); }
    void OnMarkerMoving(std::int32_t a, std::intptr_t b) override { document.OnMarkerMoving(a, b); }

    // IChartDocumentView
    void ChartsChanged() override;
    void ChartTextsChanged(int chart) override;
    void Repaint() override;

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
    // The part of the layer images the client shows (the images may be larger).
    QRect ShownRect() const;
    void DrawScrollButtons(QPainter& p);
    IChartViewHost& Host() { return document.GetHost(); }

    CChartDocument document;
    PixelRect client{0, 0, 0, 0};
    // One drawing per chart of the document, in its order.
    std::vector<std::unique_ptr<CNewPlot>> charts;
    PixelRect emptyCell = PixelRect::Hidden();
    std::array<QImage, 4> layers;
};
