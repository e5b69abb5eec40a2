/*
 * Ties one chart's model to its layout and to the redraw of its layers. A new rectangle goes
 * through Relayout, which computes the layout, places the label columns and marks the layers
 * dirty; DrawLayer refits the layout, draws a dirty layer's parts and clears its bit. The trace
 * layer has its own path: grid and axis texts come from a kept backdrop image, and drawnOver
 * records what was painted on top, so that this can be restored before the next redraw. Drawing a
 * whole chart elsewhere borrows the layout and then sets it back.
 */
#include "chart/view/NewPlot.h"

#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/LimitTestLabel.h"
#include "chart/view/MarkerReadoutLabel.h"
#include "model/format/DisplayFormat.h"

#include <utility>

CNewPlot::CNewPlot(CPlotModel& m, IPlotHost* h)
    : model(m), host(h), traceNames(this), readouts(this, 0, 5, 0), limitIndicators(this, 0, 5, 0) {
    if (const ChartFontRecord* f = GetFontMgr().GetLimitIndicatorFont())
        limitIndicators.SetCustomFont(*f);
    // Traces already in the model get their name labels here; later changes arrive through the
    // observer calls.
    OnTracesReplaced();
    model.SetObserver(this);
}

CNewPlot::~CNewPlot() {
    host = nullptr;
    // The model outlives this object, so it must stop calling it.
    model.SetObserver(nullptr);
    // The labels point at the model's traces: none outlives this drawing.
    traceNames.RemoveAll();
}

void CNewPlot::OnTraceInsertedAt(int position) {
    // The new trace can already be read from the model at this position, and its label takes the
    // same index, which keeps label i with trace i.
    traceNames.Insert(std::make_unique<CTraceNameLabel>(model.GetTrace(position)), position);
}

void CNewPlot::OnTraceRemovedAt(int position) {
    traceNames.RemoveAt(position);
}

void CNewPlot::OnTracesReplaced() {
    traceNames.RemoveAll();
    for (int i = 0; i < model.GetTraceCount(); ++i)
        traceNames.Insert(std::make_unique<CTraceNameLabel>(model.GetTrace(i)), i);
}

void CNewPlot::SetChartRect(int left, int top, int right, int bottom) {
    Relayout({left, top, right, bottom});
}

ChartLayout CNewPlot::LaidOut(const PixelRect& rect, int yLabelWidth) const {
    ChartColumnNeeds needs;
    const QFont nameFont = ChartFont("TraceNameFont");
    needs.traceNameWide = CTraceNameLabels::WideWidth(nameFont);
    needs.traceNameNarrow = CTraceNameLabels::NarrowWidth(nameFont);
    needs.colourSquare = CTraceNameLabel::kSquare;
    needs.readout = MarkerReadoutColumnWidth(ChartFont("MarkerReadoutFont"));
    needs.limitIndicator = LimitIndicatorColumnWidth(ChartFont("LimitIndicatorFont"));
    needs.yLabel = yLabelWidth;
    const CQtTextMetrics metrics;
    return ComputeChartLayout(rect, model.GetTitle(), model.GetSubtitle(), needs, metrics);
}

void CNewPlot::Relayout(const PixelRect& rect) {
    // WidestYLabel reads the stored layout, so this first pass has to be assigned before it is
    // asked.
    layout = LaidOut(rect, 0);
    // How many y labels there are depends on the tick column's height alone, which their
    // width does not change.
    yLabelWidth = WidestYLabel();
    if (yLabelWidth > 0)
        layout = LaidOut(rect, yLabelWidth);
    PlaceColumns();
}

void CNewPlot::FitLayout() {
    if (!layout.HasInner())
        return;
    const int widest = WidestYLabel();
    if (widest == yLabelWidth)
        return;
    // The width is remembered even when the layout stays as it is, so the next call can return
    // early.
    yLabelWidth = widest;
    ChartLayout fitted = LaidOut(layout.chart, widest);
    // With the tick column unchanged the old layout is kept, which spares the redraw of all layers
    // that PlaceColumns would ask for.
    if (fitted.yTicks == layout.yTicks)
        return;
    layout = fitted;
    PlaceColumns();
}

void CNewPlot::PlaceColumns() {
    if (layout.HasInner()) {
        traceNames.SetArea(GetTraceNameRect());
        readouts.SetArea(GetReadoutRect());
        limitIndicators.SetArea(GetLimitIndicatorRect());
    } else {
        // Empty areas also hide the columns' scroll buttons.
        traceNames.SetArea({0, 0, 0, 0});
        readouts.SetArea({0, 0, 0, 0});
        limitIndicators.SetArea({0, 0, 0, 0});
    }
    // Whatever the layer held where this chart was or is now, it is not a redraw's leftover.
    drawnOver.Forget();
    model.MarkDirty(CPlotModel::kAllLayers);
}

namespace {
unsigned LayerBit(int layer) {
    switch (layer) {
    case 1:
        return CPlotModel::kLayer1;
    case 2:
        return CPlotModel::kLayer2;
    case 3:
        return CPlotModel::kLayer3;
    default:
        // An unknown layer number has no bit, so IsLayerDirty answers false and DrawLayer stops.
        return 0;
    }
}
} // namespace

bool CNewPlot::IsLayerDirty(int layer) const {
    const PixelRect& c = layout.chart;
    if (c.IsEmpty() || c.IsAllZero() || !layout.HasInner() || layout.inner.IsEmpty())
        return false;
    const unsigned bit = LayerBit(layer);
    return bit != 0 && (model.GetDirtyLayers() & bit) != 0;
}

void CNewPlot::DrawLayer(int layer, QPainter& p) {
    // This must precede the dirty test, because a refit can mark the very layer asked for.
    FitLayout();
    if (!IsLayerDirty(layer))
        return;
    const PixelRect& c = layout.chart;
    const unsigned bit = LayerBit(layer);
    if (layer == 2) {
        DrawTraceLayer(p);
        model.ClearDirty(bit);
        return;
    }
    p.save();
    // Source mode overwrites pixels; in the default mode, filling with transparent would leave the
    // old drawing in place.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(c.left, c.top, c.Width(), c.Height()), Qt::transparent);
    p.restore();
    p.save();
    // The layer image is shared by the charts, so the clip keeps this one from painting over its
    // neighbours.
    p.setClipRect(QRect(c.left, c.top, c.Width(), c.Height()));
    if (layer == 1)
        DrawParts(p, kBackground | kTitles | kCornerMarks);
    else
        DrawParts(p, kMarkers | kReadouts | kZoomBox);
    p.restore();
    model.ClearDirty(bit);
}

void CNewPlot::DrawTraceLayer(QPainter& p) {
    const PixelRect& c = layout.chart;
    const QRect chart(c.left, c.top, c.Width(), c.Height());
    BackdropKey key = CurrentBackdrop();
    if (!backdrop.Holds(key)) {
        // The key is moved from here, so its texts are read back from the backdrop below. The
        // painter ends with this block, before the image is copied from.
        QPainter q(&backdrop.Renew(std::move(key)));
        // The backdrop's origin is the chart's corner: for a chart at (300, 50), device point
        // (310, 60) lands on (10, 10).
        q.translate(-c.left, -c.top);
        q.setClipRect(chart);
        DrawGrid(q);
        DrawChartTexts(q, backdrop.Key().texts);
        // A new backdrop differs beyond the places drawn over, so the record of those no longer
        // suffices.
        drawnOver.Forget();
    }
    // The copy replaces what the layer held there, as clearing it to transparent would; where
    // the last redraw into this image did not draw, the layer holds the backdrop already.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : drawnOver.ToRestore(p, chart))
        p.drawImage(r.topLeft(), backdrop.Image(), r.translated(-c.left, -c.top));
    p.restore();
    // Recording has to start before DrawParts, since the trace drawing adds its own bounds.
    drawnOver.Begin();
    p.save();
    p.setClipRect(chart);
    DrawParts(p, kTraces | kTraceNames | kLimitLabels);
    p.restore();
    // A trace name is drawn, cut, within its label; a limit indicator's text fits its
    // column's width (elided to it) but may reach above or below its row, and past a glyph's
    // overhang: its column over the chart's height (limit indicators are few and seldom on).
    for (int i = 0; i < traceNames.GetCount(); ++i)
        if (const CLabel* l = traceNames.GetAt(i); l != nullptr && l->IsPlaced()) {
            const PixelRect& r = l->GetRect();
            drawnOver.Add(QRect(r.left, r.top, r.Width(), r.Height()).adjusted(-2, -2, 2, 2));
        }
    if (limitIndicators.GetCount() > 0) {
        constexpr int kOverhang = 16;
        const PixelRect r = GetLimitIndicatorRect();
        drawnOver.Add(QRect(r.left - kOverhang, c.top, r.Width() + 2 * kOverhang, c.Height()));
    }
    drawnOver.End(p, chart);
}

// The order is the stacking order: each part paints over those before it, whatever the order of
// the flags.
void CNewPlot::DrawParts(QPainter& p, unsigned parts) {
    if (!layout.HasInner())
        return;
    if (parts & kBackground)
        DrawBackground(p, (parts & kWhite) != 0);
    if (parts & kTitles)
        DrawTitles(p);
    if (parts & kCornerMarks)
        DrawCornerMarks(p);
    if (parts & kGrid)
        DrawGrid(p);
    if (parts & kAxisTexts)
        DrawAxisTexts(p);
    if (parts & kTraces)
        DrawTraces(p);
    if (parts & kTraceNames)
        traceNames.Draw(p);
    if (parts & kLimitLabels)
        DrawLimitLabels(p);
    if (parts & kMarkers)
        DrawMarkers(p);
    if (parts & kReadouts)
        DrawReadouts(p);
    if (parts & kZoomBox)
        DrawZoomBox(p);
}

void CNewPlot::DrawAll(QPainter& p, const PixelRect& rect) {
    const PixelRect saved = layout.chart;
    Relayout(rect);
    DrawParts(p, kBackground | kTitles | kCornerMarks | kGrid | kAxisTexts | kTraces | kTraceNames |
                     kLimitLabels | kMarkers | kReadouts | kZoomBox);
    // Setting the old rectangle back also marks every layer dirty, so the chart is drawn anew on
    // screen after this.
    Relayout(saved);
}

void CNewPlot::DrawForReport(QPainter& p, const PixelRect& rect) {
    const PixelRect saved = layout.chart;
    Relayout(rect);
    DrawParts(p, kBackground | kWhite | kTitles | kGrid | kAxisTexts | kTraces);
    Relayout(saved);
}

void CNewPlot::DrawForLimitReport(QPainter& p, const PixelRect& rect) {
    const PixelRect saved = layout.chart;
    Relayout(rect);
    DrawParts(p, kBackground | kWhite | kTitles | kGrid | kAxisTexts | kTraces | kTraceNames |
                     kLimitLabels | kMarkers);
    Relayout(saved);
}

// Shown traces keep the model's order except the active one, which comes last and so lies on top.
std::vector<CNewTrace*> CNewPlot::DrawingOrder() const {
    std::vector<CNewTrace*> order;
    CNewTrace* active = nullptr;
    for (int i = 0; i < model.GetTraceCount(); ++i) {
        CNewTrace* t = model.GetTrace(i);
        if (!t->IsShown())
            continue;
        if (t->IsActive() && active == nullptr)
            active = t;
        else
            order.push_back(t);
    }
    if (active != nullptr)
        order.push_back(active);
    return order;
}

// The point count outranks the rest: 6402 points give 0 even for the active trace, 6401 do not.
// Below that, width 3 becomes 6 when active and stays 3 otherwise; width 0 becomes 2 or stays 0.
int TracePenWidth(int attributeWidth, bool activeInActiveChart, int pointCount) {
    if (pointCount > CNewPlot::kWidePenPointLimit)
        return 0;
    if (activeInActiveChart)
        return attributeWidth >= 1 ? 2 * attributeWidth : 2;
    return attributeWidth > 0 ? attributeWidth : 0;
}
