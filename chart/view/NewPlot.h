#pragma once
// CNewPlot: the drawing of one chart of the chart view. It draws the chart model it is given
// (traces, palette, scales, events, limit test, titles), lays it out in the rectangle the view
// gives it, draws three layers (1 background and titles; 2 grid, axis texts, traces, trace
// names and limit indicators; 3 markers, readouts and the zoom box), each only when the model
// marks it dirty, and answers the mouse events the view passes on. Device pixels throughout;
// the layers are the view's images, shared by all charts. The model must outlive it.

#include "chart/plot/PlotModel.h"
#include "chart/view/ChartBackdrop.h"
#include "chart/view/DrawnOver.h"
#include "chart/view/ElidedTexts.h"
#include "chart/view/Labels.h"
#include "chart/view/PlotHost.h"
#include "chart/view/TraceNameLabels.h"
#include "chart/view/geometry/AxisValues.h"
#include "chart/view/geometry/ChartLayout.h"

#include <QPainter>
#include <map>
#include <memory>
#include <string>

class CDisplayFormat;
class CMarker;
class CRectMapping;

class CNewPlot : public ILabelHost, public IPlotModelObserver {
public:
    // Above this many points a trace is drawn one pixel wide.
    static constexpr int kWidePenPointLimit = 6401;

    explicit CNewPlot(CPlotModel& model, IPlotHost* host = nullptr);
    ~CNewPlot() override;
    CNewPlot(const CNewPlot&) = delete;
    CNewPlot& operator=(const CNewPlot&) = delete;

    CPlotModel& GetModel() const { return model; }

    // --- layout
    void SetChartRect(int left, int top, int right, int bottom);
    PixelRect GetChartRect() const { return layout.chart; }
    PixelRect GetInnerRect() const override { return layout.inner; }
    PixelRect GetGridRect() const { return layout.ToDevice(layout.grid); }
    PixelRect GetTraceNameRect() const { return layout.ToDevice(layout.traceNames); }
    PixelRect GetReadoutRect() const { return layout.ToDevice(layout.readouts); }
    PixelRect GetLimitIndicatorRect() const { return layout.ToDevice(layout.limitIndicators); }
    PixelRect GetInnerSize() const { return {0, 0, layout.InnerWidth(), layout.InnerHeight()}; }
    const ChartLayout& GetLayout() const { return layout; }

    void InvalidateBackground() { model.InvalidateBackground(); }
    void InvalidateTraces() override { model.InvalidateTraces(); }
    void InvalidateMarkers() override { model.InvalidateMarkers(); }
    bool IsActive() const override { return model.IsActive(); }
    bool IsMaximized() const { return model.IsMaximized(); }
    void SetMaximized(bool on) { model.SetMaximized(on); }
    void SetHost(IPlotHost* h) { host = h; }

    // --- drawing
    // Lays the chart out again when its y labels, for the active trace's scale as it is now,
    // no longer fit the tick column. A host that asks IsLayerDirty before drawing calls this
    // first; DrawLayer calls it too.
    void FitLayout();
    // Redraws layer 1-3 into the painter's image when that layer is dirty: the chart's
    // rectangle is cleared to transparent first, then the layer is drawn.
    void DrawLayer(int layer, QPainter& painter);
    // Whether DrawLayer would draw that layer now.
    bool IsLayerDirty(int layer) const;
    // Every layer into one painter, laid out for rect; the chart's own layout comes back.
    void DrawAll(QPainter& painter, const PixelRect& rect);
    // White background, titles, grid, axis texts and traces.
    void DrawForReport(QPainter& painter, const PixelRect& rect);
    // The report drawing plus trace names, limit indicators and markers.
    void DrawForLimitReport(QPainter& painter, const PixelRect& rect);

    // --- mouse (device pixels); handled and redraw are in-out flags of the view's routing
    void OnLButtonDown(int flags, int x, int y, bool& handled, bool& redraw);
    void OnMouseMove(int flags, int x, int y, bool& handled, bool& redraw);
    void OnLButtonUp(int flags, int x, int y, bool& handled, bool& redraw);
    void OnRButtonDown(int flags, int x, int y, bool& handled, bool& redraw);
    void OnLButtonDblClk(int flags, int x, int y, bool& handled, bool& redraw);
    void OnMouseWheel(int flags, int delta, int x, int y, bool& handled, bool& redraw);
    // The scroll buttons of the name and readout columns; true when one was hit.
    bool OnLabelScroll(int x, int y);
    bool FindDraggedMarker(CMarker*& marker, CNewTrace*& trace) const;
    bool IsZooming() const { return zooming; }
    // The stimulus under an x pixel in the active trace's x scale (the chart's own without).
    double StimulusAtPixel(int x);

    CTraceNameLabels& GetTraceNameLabels() { return traceNames; }
    CLabels& GetReadoutLabels() { return readouts; }
    CLabels& GetLimitIndicatorLabels() { return limitIndicators; }

    // IPlotModelObserver: the name labels follow the model's trace list.
    void OnTraceInsertedAt(int position) override;
    void OnTraceRemovedAt(int position) override;
    void OnTracesReplaced() override;

private:
    enum Part : unsigned {
        kBackground = 1u << 0,
        kTitles = 1u << 1,
        kCornerMarks = 1u << 2,
        kGrid = 1u << 3,
        kAxisTexts = 1u << 4,
        kTraces = 1u << 5,
        kTraceNames = 1u << 6,
        kLimitLabels = 1u << 7,
        kMarkers = 1u << 8,
        kReadouts = 1u << 9,
        kZoomBox = 1u << 10,
        kWhite = 1u << 11,
    };
    void Relayout(const PixelRect& rect);
    ChartLayout LaidOut(const PixelRect& rect, int yLabelWidth) const;
    // The label columns into the layout's places; every layer to be drawn again.
    void PlaceColumns();
    // The widest y label of the active trace in the grid font and a space, pixels; 0 without
    // one (no active trace, a circle format).
    int WidestYLabel();
    void DrawParts(QPainter& p, unsigned parts);
    void DrawBackground(QPainter& p, bool white);
    void DrawTitles(QPainter& p);
    void DrawCornerMarks(QPainter& p);
    void DrawGrid(QPainter& p);
    void DrawAxisTexts(QPainter& p);
    std::vector<ChartText> AxisTextItems();
    // The layer of the grid, the axis texts, the traces and their labels.
    void DrawTraceLayer(QPainter& p);
    BackdropKey CurrentBackdrop();
    void DrawTraces(QPainter& p);
    void DrawTrace(QPainter& p, CNewTrace& trace);
    void DrawCircleTrace(QPainter& p, CNewTrace& trace);
    void DrawLimitLabels(QPainter& p);
    void DrawMarkers(QPainter& p);
    void DrawReadouts(QPainter& p);
    void DrawZoomBox(QPainter& p);
    bool PickMarker(int x, int y);
    std::vector<CNewTrace*> DrawingOrder() const;
    // The header's name of a format: the view's, the framework's without a view.
    std::wstring FormatName(int format) const;

    CPlotModel& model;
    IPlotHost* host;
    ChartLayout layout;
    int yLabelWidth = 0; // WidestYLabel() when the layout was made
    double xFactor = 1.0;
    double yFactor = 1.0;
    bool zooming = false;
    int zoomStartX = 0, zoomStartY = 0, zoomEndX = 0, zoomEndY = 0;
    int lastDragX = 0, lastDragY = 0;
    double dragStart = 0.0;
    CTraceNameLabels traceNames;
    CLabels readouts;
    CLabels limitIndicators;
    // The drawn traces' lists on their axes, kept from one redraw to the next.
    struct TraceAxisValues {
        CAxisValues x, y;
        std::vector<CAxisValues> errorX, errorY;
    };
    std::map<const CNewTrace*, TraceAxisValues> axisValues;
    CChartBackdrop backdrop;
    CDrawnOver drawnOver;
    CElidedTexts elided; // the axis texts
};

// The pen width of a rectangular or circular trace in device pixels (0: one pixel).
int TracePenWidth(int attributeWidth, bool activeInActiveChart, int pointCount);
