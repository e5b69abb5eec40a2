// The chart's answers to the mouse: activation, the label columns, picking and dragging
// markers, the zoom box, the wheel and maximizing.

#include "chart/marker/MarkerSnap.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewPlot.h"
#include "chart/view/geometry/GridRules.h"
#include "chart/view/geometry/TraceMapping.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// Axis limits in the space the pixel mapping works in: exponents on a log axis, plain values on a
// linear one. An x range of 10 to 1000 on a log axis is held as 1 to 3.
struct AxisSpace {
    double x0, x1, y0, y1;
};

// Callers have to treat their own values the same way: log10 before mapping to a pixel, and a
// power of ten after mapping back. On a log axis the scale limits must be above zero, or log10
// gives no finite limit.
AxisSpace AxesOf(const CDisplayFormat& f) {
    const CScale& s = *f.GetScale();
    auto lg = [](double v, bool on) { return on ? std::log10(v) : v; };
    return {lg(s.xMin, f.IsLogX()), lg(s.xMax, f.IsLogX()), lg(s.yMin, f.IsLogY()),
            lg(s.yMax, f.IsLogY())};
}

bool IsColeCole(int format) {
    return format == kPlotEpsColeCole || format == kPlotMuColeCole;
}

} // namespace

// Looks only at active traces, which is enough after PickMarker, since that activates the trace it
// picks from. On false both output pointers keep the caller's values.
bool CNewPlot::FindDraggedMarker(CMarker*& marker, CNewTrace*& trace) const {
    for (int i = 0; i < model.GetTraceCount(); ++i) {
        CNewTrace* t = model.GetTrace(i);
        if (!t->IsActive())
            continue;
        for (int slot = 0; slot < CMarker::kSlotCount; ++slot) {
            CMarker* m = t->PeekMarker(slot);
            if (m != nullptr && m->IsOn() && m->IsDragging()) {
                marker = m;
                trace = t;
                return true;
            }
        }
    }
    return false;
}

// Tests markers in trace order, then slot order, and stops at the first hit, so where boxes
// overlap the lower trace index wins. A hit sets the dragging flag that FindDraggedMarker later
// searches for.
bool CNewPlot::PickMarker(int x, int y) {
    const PixelRect g = GetGridRect();
    for (int i = 0; i < model.GetTraceCount(); ++i) {
        CNewTrace* t = model.GetTrace(i);
        if (!t->IsShown())
            continue;
        CDisplayFormat& f = *t->GetDisplayFormat();
        const AxisSpace a = AxesOf(f);
        const CScale& s = *f.GetScale();
        for (int slot = 0; slot < CMarker::kSlotCount; ++slot) {
            CMarker* m = t->GetMarker(slot);
            if (m == nullptr || !m->IsOn())
                continue;
            double X = 0, Y = 0;
            // Without an interpolated point at the marker's position there is nothing to place the
            // pick box on.
            if (!t->InterpolateAt(m->GetPosition(), X, Y))
                continue;
            // A marker whose value lies off the scale is tested at the nearest edge: with limits
            // -10 and 0, a value of 5 is tested at 0. The min and max are needed because
            // std::clamp requires its lower bound first.
            Y = std::clamp(Y, std::min(s.yMin, s.yMax), std::max(s.yMin, s.yMax));
            const double ax = f.IsLogX() ? std::log10(X) : X;
            const double ay = f.IsLogY() ? std::log10(Y) : Y;
            const auto px = XValueToPixel(ax, g, a.x0, a.x1);
            const auto py = YValueToPixel(ay, g, a.y0, a.y1);
            if (!px || !py)
                continue;
            const bool active = t->GetActiveMarkerIndex() == slot;
            if (!MarkerPickBox(*px, *py, layout.InnerHeight(), active).Contains(x, y))
                continue;
            t->SetMarkerDragging(slot, true);
            t->ActivateMarker(slot);
            // The old active trace is switched off before the new one is switched on; re-picking
            // on the same trace skips both steps.
            if (CNewTrace* previous = model.GetActiveTrace(); previous != nullptr && previous != t)
                previous->SetActive(false);
            if (!t->IsActive())
                t->SetActive(true);
            // Kept until release, when OnLButtonUp reports it as the previous position.
            dragStart = m->GetPosition();
            if (host != nullptr)
                host->SetPointer(IPlotHost::kHand);
            model.MarkDirty(CPlotModel::kLayer2 | CPlotModel::kLayer3);
            return true;
        }
    }
    return false;
}

// A press is offered in turn to the label column, the markers and the zoom box, and the first to
// claim it ends the search. Activation comes before the handled test, so a press outside the
// chart, or one already claimed, still updates the active state.
void CNewPlot::OnLButtonDown(int, int x, int y, bool& handled, bool& redraw) {
    const bool inside = layout.chart.Contains(x, y);
    if (inside != IsActive()) {
        model.SetActive(inside);
        model.MarkDirty(CPlotModel::kAllLayers);
        redraw = true;
    }
    if (!inside || handled)
        return;
    // A separate flag shows whether the labels themselves asked for a repaint; redraw may already
    // be true for another reason.
    bool labelRedraw = false;
    traceNames.OnButtonDown(x, y, handled, labelRedraw);
    if (labelRedraw) {
        model.MarkDirty(CPlotModel::kLayer2 | CPlotModel::kLayer3);
        redraw = true;
    }
    if (handled)
        return;
    if (layout.HasInner() && layout.inner.Contains(x, y) && PickMarker(x, y)) {
        handled = redraw = true;
        return;
    }
    if (GetGridRect().Contains(x, y) && model.GetTraceCount() > 0) {
        zooming = true;
        // Both corners start at the press point, so the box has no size until the mouse moves.
        zoomStartX = zoomEndX = x;
        zoomStartY = zoomEndY = y;
        if (host != nullptr)
            host->SetPointer(IPlotHost::kCross);
        model.MarkDirty(CPlotModel::kLayer3);
        handled = redraw = true;
    }
}

// Shares the activation and label steps of the left button, but starts no drag or zoom.
void CNewPlot::OnRButtonDown(int, int x, int y, bool& handled, bool& redraw) {
    const bool inside = layout.chart.Contains(x, y);
    if (inside != IsActive()) {
        model.SetActive(inside);
        model.MarkDirty(CPlotModel::kAllLayers);
        redraw = true;
    }
    if (!inside || handled)
        return;
    bool labelRedraw = false;
    traceNames.OnButtonDown(x, y, handled, labelRedraw);
    if (labelRedraw) {
        model.MarkDirty(CPlotModel::kLayer2 | CPlotModel::kLayer3);
        redraw = true;
    }
}

void CNewPlot::OnLButtonDblClk(int, int x, int y, bool& handled, bool& redraw) {
    if (handled || !layout.HasInner() || !layout.inner.Contains(x, y))
        return;
    bool labelRedraw = false;
    traceNames.OnDoubleClick(x, y, handled, labelRedraw);
    if (labelRedraw) {
        model.MarkDirty(CPlotModel::kLayer2 | CPlotModel::kLayer3);
        redraw = true;
    }
    if (handled)
        return;
    // Reached only if the labels left the double-click unclaimed. The flag flips before the host
    // lays out the charts, so the layout runs with the new state already set.
    model.SetMaximized(!model.IsMaximized());
    if (host != nullptr)
        host->LayoutCharts();
    model.MarkDirty(CPlotModel::kAllLayers);
    handled = redraw = true;
}

// Dragging and zooming set redraw but leave handled false, and a marker drag takes precedence over
// a zoom in progress.
void CNewPlot::OnMouseMove(int, int x, int y, bool& handled, bool& redraw) {
    if (handled)
        return;
    bool labelRedraw = false;
    traceNames.OnMouseMove(x, y, handled, labelRedraw);
    if (labelRedraw) {
        model.MarkDirty(CPlotModel::kLayer2);
        redraw = true;
    }
    if (!handled)
        readouts.OnMouseMove(x, y, handled, redraw);
    if (handled || !layout.HasInner() || !layout.inner.Contains(x, y))
        return;
    CMarker* marker = nullptr;
    CNewTrace* trace = nullptr;
    // A Cole-Cole plot sets the imaginary part against the real part, so a pixel's x gives no
    // stimulus to move the marker to.
    if (FindDraggedMarker(marker, trace) && !IsColeCole(trace->GetPlotFormat())) {
        if (host != nullptr)
            host->SetPointer(IPlotHost::kHand);
        CDisplayFormat& f = *trace->GetDisplayFormat();
        const AxisSpace a = AxesOf(f);
        // On a log axis the mapping yields an exponent: 2.5 becomes a stimulus of about 316.
        double stimulus = XPixelToValue(x, GetGridRect(), a.x0, a.x1);
        if (f.IsLogX())
            stimulus = std::pow(10.0, stimulus);
        const CScale& s = *f.GetScale();
        stimulus = std::clamp(stimulus, std::min(s.xMin, s.xMax), std::max(s.xMin, s.xMax));
        if (marker->IsDiscrete()) {
            // The sign of the pixel step gives the direction: going from 120 to 117 passes -3.
            // lastDragX must be updated after this call, or the step would always be zero.
            stimulus = SnapByDirection(trace->GetFrequencyList(), stimulus, x - lastDragX,
                                       marker->GetPosition());
            lastDragX = x;
            lastDragY = y;
        }
        redraw = true;
        model.MarkDirty(CPlotModel::kLayer3);
        // The new position is not written to the marker here; it only goes out in the event.
        CMarkerMoveRecord move;
        move.traceId = trace->GetId();
        move.markerIndex = marker->GetIndex();
        move.newPosition = stimulus;
        model.GetEventDispatcher()->FireMarkerMoving(move);
        return;
    }
    if (zooming) {
        if (host != nullptr)
            host->SetPointer(IPlotHost::kCross);
        zoomEndX = x;
        zoomEndY = y;
        model.MarkDirty(CPlotModel::kLayer3);
        redraw = true;
    }
}

void CNewPlot::OnLButtonUp(int, int x, int y, bool& handled, bool& redraw) {
    if (handled || !layout.HasInner() || !layout.inner.Contains(x, y))
        return;
    CMarker* marker = nullptr;
    CNewTrace* trace = nullptr;
    // Has no Cole-Cole exception, unlike OnMouseMove, so a drag begun on such a plot also ends
    // here.
    if (FindDraggedMarker(marker, trace)) {
        trace->SetMarkerDragging(marker->GetIndex(), false);
        if (host != nullptr)
            host->SetPointer(IPlotHost::kArrow);
        model.MarkDirty(CPlotModel::kLayer3);
        CMarkerMoveRecord move;
        move.traceId = trace->GetId();
        move.markerIndex = marker->GetIndex();
        // Reports the position the marker holds now, not one worked out from the release pixel.
        move.newPosition = marker->GetPosition();
        move.previousPosition = dragStart;
        handled = redraw = true;
        model.GetEventDispatcher()->FireMarkerMoved(move);
        return;
    }
    if (!zooming)
        return;
    // Cleared before the checks below, so a rejected box still ends the zoom.
    zooming = false;
    redraw = true;
    if (host != nullptr)
        host->SetPointer(IPlotHost::kArrow);
    const PixelRect g = GetGridRect();
    // On a release outside the grid, the box keeps the last corner stored by the press or by
    // OnMouseMove.
    if (g.Contains(x, y)) {
        zoomEndX = x;
        zoomEndY = y;
    }
    const PixelRect box = ZoomBox(zoomStartX, zoomStartY, zoomEndX, zoomEndY);
    model.MarkDirty(CPlotModel::kLayer3);
    CNewTrace* active = model.GetActiveTrace();
    if (active == nullptr)
        return;
    CDisplayFormat& f = *active->GetDisplayFormat();
    const AxisSpace a = AxesOf(f);
    auto value = [&](double v, bool log) { return log ? std::pow(10.0, v) : v; };
    // Corners become plain axis units. The bottom edge is read first for y because pixel rows
    // count downward.
    const double xa = value(XPixelToValue(box.left, g, a.x0, a.x1), f.IsLogX());
    const double xb = value(XPixelToValue(box.right, g, a.x0, a.x1), f.IsLogX());
    const double ya = value(YPixelToValue(box.bottom, g, a.y0, a.y1), f.IsLogY());
    const double yb = value(YPixelToValue(box.top, g, a.y0, a.y1), f.IsLogY());
    auto axis = [](double v, bool log) { return log ? std::log10(v) : v; };
    // Mapped back to pixels to measure the box. With the bottom at row 300 and the top at 200, the
    // y span comes out near 100. A failed mapping or a refused span leaves the scale as it was.
    const auto pxa = XValueToPixel(axis(xa, f.IsLogX()), g, a.x0, a.x1);
    const auto pxb = XValueToPixel(axis(xb, f.IsLogX()), g, a.x0, a.x1);
    const auto pya = YValueToPixel(axis(ya, f.IsLogY()), g, a.y0, a.y1);
    const auto pyb = YValueToPixel(axis(yb, f.IsLogY()), g, a.y0, a.y1);
    if (!pxa || !pxb || !pya || !pyb || !ZoomSpanAccepted(*pxb - *pxa, *pya - *pyb))
        return;
    const int format = active->GetPlotFormat();
    if (format == kPlotPolar || format == kPlotSmith)
        return;
    // Starting from a copy keeps whatever else the scale holds. The new limits are stored in
    // ascending order, whichever way the old ones ran.
    CScale scale = *f.GetScale();
    scale.xMin = std::min(xa, xb);
    scale.xMax = std::max(xa, xb);
    scale.yMin = std::min(ya, yb);
    scale.yMax = std::max(ya, yb);
    if (scale.xMin == scale.xMax) {
        scale.xMin -= 1;
        scale.xMax += 1;
    }
    if (scale.yMin == scale.yMax) {
        scale.yMin -= 1;
        scale.yMax += 1;
    }
    model.SetScale(scale);
    model.MarkDirty(CPlotModel::kLayer2 | CPlotModel::kLayer3);
}

// The pointer position plays no part: the wheel steps the active marker of the active trace, and a
// negative slot means there is none. Each turn is a complete move, so it fires the moved event
// with both positions and not the moving one used during a drag.
void CNewPlot::OnMouseWheel(int, int delta, int, int, bool& handled, bool& redraw) {
    if (!IsActive())
        return;
    CNewTrace* t = model.GetActiveTrace();
    if (t == nullptr)
        return;
    const int slot = t->GetActiveMarkerIndex();
    CMarker* m = slot >= 0 ? t->PeekMarker(slot) : nullptr;
    if (m == nullptr)
        return;
    const double before = m->GetPosition();
    // A turn toward the user (negative delta) steps up in frequency.
    const double after = delta < 0 ? NextFrequencyAbove(t->GetFrequencyList(), before)
                                   : NextFrequencyBelow(t->GetFrequencyList(), before);
    handled = redraw = true;
    model.MarkDirty(CPlotModel::kLayer3);
    CMarkerMoveRecord move;
    move.traceId = t->GetId();
    move.markerIndex = slot;
    move.newPosition = after;
    move.previousPosition = before;
    model.GetEventDispatcher()->FireMarkerMoved(move);
}

bool CNewPlot::OnLabelScroll(int x, int y) {
    bool hit = false;
    // The cast gives both list elements the type CLabels*, which the braced list needs for its
    // type to be deduced.
    for (CLabels* list : {static_cast<CLabels*>(&traceNames), &readouts}) {
        if (list->UpButtonHit(x, y)) {
            list->ScrollUp();
            hit = true;
        } else if (list->DownButtonHit(x, y)) {
            list->ScrollDown();
            hit = true;
        }
    }
    if (hit) {
        // Scrolling either column shows every trace again, which also makes their markers
        // pickable, since PickMarker skips hidden traces.
        for (int i = 0; i < model.GetTraceCount(); ++i)
            model.GetTrace(i)->SetShown(true);
        model.MarkDirty(CPlotModel::kLayer2 | CPlotModel::kLayer3);
    }
    return hit;
}

// Uses the model's own display format, not a trace's, and does not clamp the result to the scale.
// On a log axis an exponent of 2 is returned as 100.
double CNewPlot::StimulusAtPixel(int x) {
    CDisplayFormat& f = *model.GetDisplayFormat();
    const AxisSpace a = AxesOf(f);
    const double value = XPixelToValue(x, GetGridRect(), a.x0, a.x1);
    return f.IsLogX() ? std::pow(10.0, value) : value;
}
