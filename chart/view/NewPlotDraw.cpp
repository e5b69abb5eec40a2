// The chart's drawing: background and titles, grid, axis texts, traces, markers, readouts,
// limit indicators and the zoom box, all in device pixels of the layer image.

#include "chart/marker/MarkerReadout.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/TraceReadout.h"
#include "chart/view/AxisTexts.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/LimitTestLabel.h"
#include "chart/view/MarkerReadoutLabel.h"
#include "chart/view/NewPlot.h"
#include "chart/view/PolylineSink.h"
#include "chart/view/geometry/AxisValues.h"
#include "chart/view/geometry/GridRules.h"
#include "chart/view/geometry/SmithGrid.h"
#include "chart/view/geometry/TraceMapping.h"
#include "model/containers/DataContainer.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"
#include "model/format/UnitPrefix.h"
#include "platform/ui/PenStyle.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

using velloran::ui::PenStyleOf;

const QColor kChartBackground(240, 240, 240);
const QColor kGridFrame(208, 208, 208);
const QColor kGridLine(192, 192, 192);
const QColor kCornerMarkColour(0, 100, 0);
const QColor kHighlight(220, 35, 35);

// log10 of 0 to 9, taken once rather than in every grid drawing.
const std::array<double, 10> kLog10Of = [] {
    std::array<double, 10> a{};
    // Entry 0 is minus infinity; logGrid starts at 1 and so never reads it.
    for (int i = 0; i < 10; ++i)
        a[static_cast<std::size_t>(i)] = std::log10(static_cast<double>(i));
    return a;
}();

QRect ToQRect(const PixelRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

bool IsCircleFormat(int format) {
    return format == kPlotPolar || format == kPlotSmith;
}

// The limits are passed as the scale holds them, with the logarithmic flags beside them, so
// callers do not take log10 themselves.
AxisRange RangeOf(const CDisplayFormat& f) {
    const CScale* s = f.GetScale();
    return {s->xMin, s->xMax, s->yMin, s->yMax, f.IsLogX(), f.IsLogY()};
}

QPen GridPen(const QColor& c) {
    QPen pen(c);
    pen.setWidth(0);
    // A cosmetic pen keeps its width in pixels whatever transform the painter has.
    pen.setCosmetic(true);
    return pen;
}

// How a trace's line of `width` pixels (TracePenWidth) and style is drawn: solid lines of one
// pixel shortened, of two doubled; any other with the pen itself.
CPolylineSink::Lines LinesFor(int width, int style) {
    // A dash pattern runs along the path, so a styled line is drawn point by point with its real
    // pen. For solid lines, width 0 or 1 is shortened, 2 is doubled and 3 or more is plain.
    if (style != 0)
        return CPolylineSink::Lines::Plain;
    if (width <= 1)
        return CPolylineSink::Lines::Shortened;
    return width == 2 ? CPolylineSink::Lines::Doubled : CPolylineSink::Lines::Plain;
}

// The pen that draws those lines: one pixel for shortened and doubled ones.
QPen TracePen(const QColor& colour, int width, int style) {
    // Asking LinesFor keeps the pen and the sink in step: a solid line of width 2 gets a one-pixel
    // pen here because the sink doubles it. With the full width it would come out too thick.
    const bool thin = LinesFor(width, style) != CPolylineSink::Lines::Plain;
    QPen pen(colour, thin ? 0 : width, PenStyleOf(style));
    pen.setCosmetic(true);
    return pen;
}

// The box around the points a trace's lines were drawn through, as a rectangle of whole
// pixels widened by room (half the widest pen and more) and cut to where the painter may draw.
// In integers: a trace adds each of its points.
class CPointBounds {
public:
    void Add(DevicePoint d) {
        x0 = std::min(x0, d.x);
        x1 = std::max(x1, d.x);
        y0 = std::min(y0, d.y);
        y1 = std::max(y1, d.y);
    }
    // A point between pixels: the pixels around it.
    void Add(const QPointF& d) {
        // Both neighbours are added, so x = 10.3 widens the box to 10 and 11.
        Add(DevicePoint{Cut(std::floor(d.x())), Cut(std::floor(d.y()))});
        Add(DevicePoint{Cut(std::ceil(d.x())), Cut(std::ceil(d.y()))});
    }
    QRect Within(const QRect& clip, int room) const {
        // The box is still inverted when no point was added; an empty rectangle then says that
        // nothing was drawn.
        if (x0 > x1 || clip.isEmpty())
            return {};
        // The sums are done in long long, so coordinates near the ends of int cannot overflow when
        // room is added. Points from 20 to 60 with room 6 in a clip from 10 to 50 give 14 to 50.
        auto cut = [](long long v, int lo, int hi) {
            return static_cast<int>(std::clamp<long long>(v, lo, hi));
        };
        const int l = cut(static_cast<long long>(x0) - room, clip.left(), clip.right());
        const int r = cut(static_cast<long long>(x1) + room, clip.left(), clip.right());
        const int t = cut(static_cast<long long>(y0) - room, clip.top(), clip.bottom());
        const int b = cut(static_cast<long long>(y1) + room, clip.top(), clip.bottom());
        // Made from two corners, the QRect includes both, which matches clip.right() and
        // clip.bottom() being the last pixels inside.
        return QRect(QPoint(l, t), QPoint(r, b));
    }

private:
    // Far outside any clip, yet within int.
    static int Cut(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

    // The box starts inverted, lowest at the int maximum and highest at the minimum, so the first
    // point sets all four edges.
    int x0 = std::numeric_limits<int>::max(), y0 = x0;
    int x1 = std::numeric_limits<int>::min(), y1 = x1;
};

// Builds the text for the chart's top right corner. A math trace gives "name = operation name", or
// nothing for a statistics operation; a measured one gives the channel, then the ports and the
// local time when the ports are valid. A trace with neither gives an empty text.
std::string SourceText(CNewTrace& t) {
    if (t.GetType() == CNewTrace::kTypeMath) {
        CTraceMathInfo* info = t.GetTraceMathInfo();
        if (info == nullptr || IsStatisticsMathOp(info->GetOperation()))
            return {};
        return t.GetName() + " = " + info->GetName();
    }
    const CDataContainer* c = t.GetDataContainer();
    if (c == nullptr)
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "Ch %d   ", c->id.setupId);
    std::string s = buf;
    if (c->id.ports.IsValid()) {
        s += c->id.ports.ToString();
        const std::time_t when = static_cast<std::time_t>(c->timeStamp);
        std::tm local{};
        // The time is left out when it cannot be converted or does not fit the buffer; the channel
        // and ports are kept. buf can be reused because its earlier text was already copied into
        // s.
        if (localtime_r(&when, &local) != nullptr &&
            std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local) > 0)
            s += std::string("    ") + buf;
    }
    return s;
}

} // namespace

void CNewPlot::DrawBackground(QPainter& p, bool white) {
    p.fillRect(ToQRect(layout.chart), white ? QColor(Qt::white) : kChartBackground);
}

void CNewPlot::DrawTitles(QPainter& p) {
    // Both titles take the same path and differ in strip, text and font key. A title too long for
    // its strip ends in an ellipsis.
    auto draw = [&](const InnerRect& strip, const std::string& text, const char* key) {
        const QFont font = ChartFont(key);
        const QFontMetrics m(font);
        const QRect r = ToQRect(layout.ToDevice(strip));
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                   m.elidedText(QString::fromStdString(text), Qt::ElideRight, r.width()));
    };
    draw(layout.title, model.GetTitle(), "TitleFont");
    draw(layout.subtitle, model.GetSubtitle(), "SubtitleFont");
}

void CNewPlot::DrawCornerMarks(QPainter& p) {
    if (!IsActive() || model.IsMaximized())
        return;
    const PixelRect& in = layout.inner;
    // Each corner gets two arms of 15 percent of the inner size: 60 and 30 pixels in an area of
    // 400 by 200. The arms at the right and bottom run inwards, hence the minus signs below.
    const int dx = in.Width() * 15 / 100;
    const int dy = in.Height() * 15 / 100;
    QPen pen(kCornerMarkColour);
    pen.setWidth(2);
    p.setPen(pen);
    const int l = in.left, t = in.top, r = in.right, b = in.bottom;
    const QLine lines[] = {{l, t, l + dx, t}, {l, t, l, t + dy}, {r, t, r - dx, t},
                           {r, t, r, t + dy}, {l, b, l + dx, b}, {l, b, l, b - dy},
                           {r, b, r - dx, b}, {r, b, r, b - dy}};
    p.drawLines(lines, 8);
}

// Paints the white ground first, then the lines for the formats of the shown traces, and the frame
// last. Rectangular and circular traces can share a chart, so both grounds may be drawn.
void CNewPlot::DrawGrid(QPainter& p) {
    const PixelRect g = GetGridRect();
    if (g.IsEmpty())
        return;
    bool circle = false;
    bool rect = false;
    for (int i = 0; i < model.GetTraceCount(); ++i) {
        CNewTrace* t = model.GetTrace(i);
        if (!t->IsShown())
            continue;
        if (IsCircleFormat(t->GetPlotFormat()))
            circle = true;
        else
            rect = true;
    }
    // Without a shown circular trace the rectangle is drawn, so a chart that has no traces, or
    // only hidden ones, still shows a frame.
    rect = rect || !circle;
    // The circle takes half the shorter side: a grid of 300 by 200 gives a radius of 100 around
    // its middle.
    const int e = std::min(g.Width() / 2, g.Height() / 2);
    const QPoint c(g.left + g.Width() / 2, g.top + g.Height() / 2);
    p.setBrush(Qt::white);
    p.setPen(GridPen(kGridFrame));
    if (rect)
        p.drawRect(QRect(g.left, g.top, g.Width(), g.Height()));
    if (circle)
        p.drawEllipse(c, e, e);
    // The white brush was for the ground alone; left on, it would fill the later circles and frame
    // and cover the lines under them.
    p.setBrush(Qt::NoBrush);

    // Linear grid lines depend on the rectangle alone, so unlike logGrid these need no scale.
    auto linearX = [&] {
        p.setPen(GridPen(kGridLine));
        for (int x : LinearGridX(g))
            p.drawLine(x, g.top, x, g.bottom);
    };
    auto linearY = [&] {
        p.setPen(GridPen(kGridLine));
        for (int y : LinearGridY(g))
            p.drawLine(g.left, y, g.right, y);
    };
    auto logGrid = [&](const CDisplayFormat& f, bool xAxis) {
        // Uses the factor the trace drawing last stored and does not change it. CurrentBackdrop
        // puts that factor into its key, so the grid is redrawn once it has changed.
        const CRectMapping m(RangeOf(f), g, xFactor);
        const DecadeSpan d =
            xAxis ? LogGridDecades(m.X0(), m.X1()) : LogGridDecades(m.Y0(), m.Y1());
        p.save();
        // The extra pixel above and below lets a horizontal line exactly on the bottom edge show;
        // a clip of the bare grid would end one row short of it.
        p.setClipRect(QRect(g.left, g.top - 1, g.Width(), g.Height() + 2), Qt::IntersectClip);
        p.setPen(GridPen(kGridLine));
        for (int j = d.first; j <= d.last; ++j) {
            for (int i = 1; i <= 9; ++i) {
                // j counts decades and i the steps within one: j = 2 and i = 5 give 2.699, the
                // logarithm of 500.
                const double a = j + kLog10Of[i];
                if (xAxis) {
                    const auto lx = m.LogicalX(a);
                    if (!lx)
                        continue;
                    const double x = m.DeviceX(*lx);
                    // The first and last decades usually reach past the scale, so lines more than
                    // a pixel outside the grid are skipped.
                    if (x < g.left - 1 || x > g.right + 1)
                        continue;
                    p.drawLine(QLineF(x, g.top, x, g.bottom));
                } else {
                    const auto ly = m.LogicalY(a);
                    if (!ly)
                        continue;
                    const double y = m.DeviceY(*ly);
                    if (y < g.top - 1 || y > g.bottom + 1)
                        continue;
                    p.drawLine(QLineF(g.left, y, g.right, y));
                }
            }
        }
        p.restore();
    };
    auto polarGrid = [&] {
        p.setPen(GridPen(kGridLine));
        for (int k = 1; k <= 5; ++k) {
            // Five evenly spaced rings: a radius of 100 gives 20, 40, 60, 80 and 100. Multiplying
            // before dividing makes the last ring meet the outer circle exactly.
            const int r = k * e / 5;
            p.drawEllipse(c, r, r);
        }
        p.drawLine(c.x() - e, c.y(), c.x() + e, c.y());
        p.drawLine(c.x(), c.y() - e, c.x(), c.y() + e);
        // The diagonals run from the second ring to the outer one. With e = 100 the offsets are 28
        // and 70 along both axes, which is about 40 and 99 from the centre.
        const int m = static_cast<int>(std::sqrt(2.0) * 0.2 * e);
        const int q = static_cast<int>(std::sqrt(2.0) * 0.5 * e);
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                p.drawLine(c.x() + sx * m, c.y() + sy * m, c.x() + sx * q, c.y() + sy * q);
    };
    auto smithGrid = [&](const CDisplayFormat& f) {
        const CScale* s = f.GetScale();
        const CCircleMapping m(s->xMax, s->yMax, g, yFactor);
        // Turns a logical radius into pixels: a logical length of Factor times xMax spans the full
        // Radius. The tiny lower bound avoids a division by zero when xMax is 0.
        const double sx = m.Radius() / (m.Factor() * std::max(1e-300, std::fabs(s->xMax)));
        p.setPen(GridPen(kGridLine));
        QPainterPath clip;
        clip.addEllipse(QPointF(m.CentreX(), m.CentreY()), m.Radius(), m.Radius());
        for (const SmithPrimitive& sp : SmithGridLines(s->xMax)) {
            // Saved and restored for each primitive, because a clip set for one would otherwise
            // still cut the next, including those marked unclipped.
            p.save();
            if (!sp.unclipped)
                p.setClipPath(clip, Qt::IntersectClip);
            // A point that cannot be mapped gives no value, and the circle or line that needs it
            // is left out.
            auto dev = [&](double x, double y) -> std::optional<QPointF> {
                const auto lx = m.Logical(x);
                const auto ly = m.Logical(y);
                if (!lx || !ly)
                    return std::nullopt;
                return QPointF(m.DeviceX(*lx), m.DeviceY(*ly));
            };
            if (sp.kind == SmithPrimitive::Circle) {
                const auto centre = dev(sp.x1, sp.y1);
                const auto r = m.Logical(sp.r);
                if (centre && r)
                    p.drawEllipse(*centre, *r * sx, *r * sx);
            } else {
                const auto a = dev(sp.x1, sp.y1);
                const auto b = dev(sp.x2, sp.y2);
                if (a && b)
                    p.drawLine(QLineF(*a, *b));
            }
            p.restore();
        }
    };

    // The polar grid depends on the rectangle alone, so one drawing serves all polar traces, while
    // a Smith grid follows each trace's own scale. The first shown rectangular trace decides for
    // both axes whether the lines are linear or logarithmic; later ones add nothing.
    bool polarDone = false, xDone = false, yDone = false;
    if (model.GetTraceCount() > 0) {
        for (int i = 0; i < model.GetTraceCount(); ++i) {
            CNewTrace* t = model.GetTrace(i);
            if (!t->IsShown())
                continue;
            const int format = t->GetPlotFormat();
            if (format == kPlotPolar) {
                if (!polarDone)
                    polarGrid();
                polarDone = true;
            } else if (format == kPlotSmith) {
                smithGrid(*t->GetDisplayFormat());
            } else {
                const CDisplayFormat& f = *t->GetDisplayFormat();
                if (!xDone)
                    f.IsLogX() ? logGrid(f, true) : linearX();
                if (!yDone)
                    f.IsLogY() ? logGrid(f, false) : linearY();
                xDone = yDone = true;
            }
        }
    } else {
        // With no traces at all the model's own format supplies the scale. Traces that are all
        // hidden take the other branch and leave the frame without lines.
        const CDisplayFormat& f = *model.GetDisplayFormat();
        f.IsLogX() ? logGrid(f, true) : linearX();
        f.IsLogY() ? logGrid(f, false) : linearY();
    }
    if (rect) {
        // The grid lines have run over the frame in their own colour, so the outline is drawn once
        // more, now without a fill.
        p.setPen(GridPen(kGridFrame));
        p.drawRect(QRect(g.left, g.top, g.Width(), g.Height()));
    }
}

std::wstring CNewPlot::FormatName(int format) const {
    return host != nullptr ? host->FormatLongName(format) : PlotFormatLongNameW(format);
}

// Gathers what the backdrop's drawing depends on; an equal key means the kept image is still
// right. Anything new that DrawGrid or AxisTextItems comes to depend on must show up here, or a
// stale grid stays on screen.
BackdropKey CNewPlot::CurrentBackdrop() {
    BackdropKey key;
    key.chart = layout.chart;
    key.grid = GetGridRect();
    key.xFactor = xFactor;
    key.yFactor = yFactor;
    auto add = [&](int format, const CDisplayFormat& f) {
        const CScale* s = f.GetScale();
        // Each shown trace adds seven numbers, with the two flags as 1.0 or 0.0 so that one list
        // of doubles holds them all. The order counts, since DrawGrid lets the first rectangular
        // trace decide.
        key.scales.insert(key.scales.end(),
                          {static_cast<double>(format), s->xMin, s->xMax, s->yMin, s->yMax,
                           f.IsLogX() ? 1.0 : 0.0, f.IsLogY() ? 1.0 : 0.0});
    };
    for (int i = 0; i < model.GetTraceCount(); ++i) {
        CNewTrace* t = model.GetTrace(i);
        if (t->IsShown())
            add(t->GetPlotFormat(), *t->GetDisplayFormat());
    }
    // DrawGrid falls back to the model's format when there are no traces, so that scale has to be
    // in the key too; -1 takes the place of a trace's format.
    if (model.GetTraceCount() == 0)
        add(-1, *model.GetDisplayFormat());
    // With the finished texts in the key, a changed label, name or time renews the backdrop as
    // well.
    key.texts = AxisTextItems();
    return key;
}

int CNewPlot::WidestYLabel() {
    CNewTrace* active = model.GetActiveTrace();
    // The label count below comes from the tick column's height, so without an inner area there is
    // nothing to measure.
    if (active == nullptr || IsCircleFormat(active->GetPlotFormat()) || !layout.HasInner())
        return 0;
    const QFont font = ChartFont("GridFont");
    const int n = YDivisionCount(layout.ToDevice(layout.yTicks).Height(), layout.tickLabel.height);
    int widest = 0;
    // The header's format name plays no part in the labels.
    for (const std::string& label :
         BuildAxisTexts(std::wstring(), *active->GetDisplayFormat(), n).yLabels)
        widest = std::max(widest, elided.Advance(font, QString::fromStdString(label)));
    // A space is added to keep the labels off the grid: a widest label of 42 and a space of 4
    // reserve 46. A result of 0 tells Relayout to skip its second pass.
    return widest > 0 ? widest + elided.Advance(font, QStringLiteral(" ")) : 0;
}

// Serves the whole-chart drawings; the trace layer takes the same items from its backdrop's key.
void CNewPlot::DrawAxisTexts(QPainter& p) {
    DrawChartTexts(p, AxisTextItems());
}

// Returns the texts with font, place and alignment instead of drawing them, because
// CurrentBackdrop must compare them before anything is painted. Without an active trace the list
// is empty.
std::vector<ChartText> CNewPlot::AxisTextItems() {
    std::vector<ChartText> items;
    CNewTrace* active = model.GetActiveTrace();
    if (active == nullptr)
        return items;
    CDisplayFormat& f = *active->GetDisplayFormat();
    const int format = active->GetPlotFormat();
    const QString source = QString::fromStdString(SourceText(*active));
    const QRect topLeft = ToQRect(layout.ToDevice(layout.topLeft));
    const QRect topRight = ToQRect(layout.ToDevice(layout.topRight));
    const int line = Qt::AlignVCenter | Qt::TextSingleLine;
    // A circular chart has no tick or x labels, just the two header texts, in a font sized to
    // their strip.
    if (IsCircleFormat(format)) {
        const QFont font = ArialOfPixelHeight(layout.topLeft.Height());
        items.push_back({font, topLeft, Qt::AlignLeft | line,
                         QString::fromStdWString(CircleHeaderText(FormatName(format), f))});
        items.push_back({font, topRight, Qt::AlignRight | line, source});
        return items;
    }
    const QFont font = ChartFont("GridFont");
    const PixelRect ticks = layout.ToDevice(layout.yTicks);
    const int th = layout.tickLabel.height;
    // This is the same count WidestYLabel uses, so the column was made wide enough for the labels
    // placed here.
    const int n = YDivisionCount(ticks.Height(), th);
    const AxisTexts texts = BuildAxisTexts(FormatName(format), f, n);
    for (std::size_t i = 0; i < texts.yLabels.size(); ++i) {
        // A logarithmic axis labels only its two ends.
        const int k = f.IsLogY() ? (i == 0 ? 0 : n) : static_cast<int>(i);
        // Counted up from the bottom: with the bottom at 300, a height of 250 and 10 divisions,
        // label 3 sits at 225. Each position is computed from the start, so rounding errors do not
        // add up.
        const int yk = ticks.bottom - k * ticks.Height() / n;
        // The box is little more than half a label high, 8 pixels for a height of 14, so the text
        // needs TextDontClip to show whole.
        items.push_back({font, QRect(ticks.left, yk - 2, ticks.Width(), th / 2 + 1),
                         Qt::AlignRight | line | Qt::TextDontClip,
                         QString::fromStdString(texts.yLabels[i])});
    }
    // A trace without points has no frequencies to write under the grid (its scale is only
    // the placeholder -1 to 1).
    if (!active->GetFrequencyList().empty()) {
        // Both end labels share this strip, and each is cut to half its width so that they cannot
        // run into each other.
        const QRect xs = ToQRect(layout.ToDevice(layout.xLabels));
        const QString minText =
            elided.Elided(font, QString::fromStdString(texts.xMin), xs.width() / 2);
        const QString maxText =
            elided.Elided(font, QString::fromStdString(texts.xMax), xs.width() / 2);
        items.push_back({font, xs, Qt::AlignLeft | line, minText});
        items.push_back({font, xs, Qt::AlignRight | line, maxText});
        if (!texts.xStep.empty()) {
            const QString step = QString::fromStdString(texts.xStep);
            const int ends = std::max(elided.Advance(font, minText), elided.Advance(font, maxText));
            // The step text is centred, so half of it, a pixel and the wider end label must fit
            // into half the strip. In 300 pixels with ends of 60, a step text of 80 needs 101 of
            // 150 and is drawn; one of 180 needs 151 and is left out.
            if (xs.width() / 2 >= elided.Advance(font, step) / 2 + 1 + ends)
                items.push_back({font, xs, Qt::AlignHCenter | line, step});
        }
    }
    items.push_back({font, topLeft, Qt::AlignLeft | line,
                     elided.Elided(font, QString::fromStdWString(texts.topLeft), topLeft.width())});
    items.push_back(
        {font, topRight, Qt::AlignRight | line, elided.Elided(font, source, topRight.width())});
    return items;
}

void CNewPlot::DrawTraces(QPainter& p) {
    // The list serves twice: it sets the stacking and, below, decides which kept axis values stay.
    // A hidden trace loses its entry and has it rebuilt when it is shown again.
    const std::vector<CNewTrace*> order = DrawingOrder();
    for (CNewTrace* t : order) {
        if (IsCircleFormat(t->GetPlotFormat()))
            DrawCircleTrace(p, *t);
        else
            DrawTrace(p, *t);
    }
    // What traces no longer drawn left behind goes.
    std::erase_if(axisValues, [&](const auto& entry) {
        return std::find(order.begin(), order.end(), entry.first) == order.end();
    });
}

// Draws a rectangular trace in layers: its line, the lines of its error containers, then gaps and
// failed stretches in the highlight colour, then the limit lines. What gets mapped also widens
// bounds, which is handed to drawnOver at the end so the next redraw can restore the backdrop
// there.
void CNewPlot::DrawTrace(QPainter& p, CNewTrace& t) {
    const PixelRect g = GetGridRect();
    CDisplayFormat& f = *t.GetDisplayFormat();
    const CRectMapping m(RangeOf(f), g, xFactor);
    // The factor the mapping settled on is stored for the next trace and for the grid and markers,
    // which have to use the same one to line up.
    xFactor = m.XFactor();
    const CTraceAttribute a = t.GetAttribute();
    const int count = static_cast<int>(t.GetXValues().size());
    // The wider pen needs both an active trace and an active chart.
    const int width = TracePenWidth(a.width, t.IsActive() && IsActive(), count);
    const QPen pen = TracePen(ToQColor(a.colour), width, a.style);
    const QRect clip(g.left, g.top - 1, g.Width(), g.Height() + 2);
    p.save();
    // Intersecting keeps the chart's own clip in force; replacing it could let the trace out of
    // its chart.
    p.setClipRect(clip, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false);
    CPointBounds bounds;
    // Values already on the axes (log10 taken on a logarithmic one) to device pixels.
    auto onAxes = [&](double ax, double ay) -> std::optional<QPointF> {
        long long lx = 0, ly = 0;
        if (!m.ToLogical(ax, ay, lx, ly))
            return std::nullopt;
        const QPointF d(m.DeviceX(lx), m.DeviceY(ly));
        bounds.Add(d);
        return d;
    };
    // Limit points arrive as plain values and have to be put on the axes first. The lists given to
    // polyline have been through that already and must not go through it twice.
    auto at = [&](double x, double y) { return onAxes(m.AxisX(x), m.AxisY(y)); };
    // Only a solid one-pixel pen draws the same pixels from a shortened path.
    CPolylineSink::Lines lines = LinesFor(width, a.style);
    // xs and ys on the axes already; one loop over them, the mapping inlined.
    auto polyline = [&](const std::vector<double>& xs, const std::vector<double>& ys, int from,
                        int to) {
        CPolylineSink sink(p, lines);
        // The end is cut to the shorter list, so index pairs from gaps or failed segments cannot
        // read past it: with 201 x and 200 y values the last index is 199. An empty list gives -1
        // and no pass of the loop.
        to = std::min({to, static_cast<int>(xs.size()) - 1, static_cast<int>(ys.size()) - 1});
        for (int i = std::max(0, from); i <= to; ++i) {
            long long lx = 0, ly = 0;
            if (!m.ToLogical(xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)], lx,
                             ly)) {
                // A point that cannot be mapped ends the current line, and the next good one
                // starts another, so the break stays visible instead of being bridged.
                sink.Flush();
                continue;
            }
            const DevicePoint d{m.PixelX(lx), m.PixelY(ly)};
            bounds.Add(d);
            sink.Add(d);
        }
    };
    p.setPen(pen);
    // The entry is made on the trace's first drawing and found again later, so its converted lists
    // can be reused.
    TraceAxisValues& axes = axisValues[&t];
    const auto& xs = axes.x.Of(t.GetXValues(), f.IsLogX());
    const auto& ys = axes.y.Of(t.GetYValues(), f.IsLogY());
    polyline(xs, ys, 0, count - 1);
    if (t.AreErrorsShown()) {
        const auto& errors = t.GetErrorContainers();
        // One kept list per container and axis, matched by index, so slot k goes with the values
        // of container k.
        axes.errorX.resize(errors.size());
        axes.errorY.resize(errors.size());
        for (std::size_t k = 0; k < errors.size(); ++k) {
            std::vector<double> ef, ex, ey;
            // A missing container, or one without data for this format, is skipped and the others
            // are still drawn.
            if (errors[k] != nullptr && errors[k]->GetPlotData(t.GetPlotFormat(), ef, ex, ey))
                polyline(axes.errorX[k].Of(ex, f.IsLogX()), axes.errorY[k].Of(ey, f.IsLogY()), 0,
                         static_cast<int>(ex.size()) - 1);
        }
    }
    // One pixel wider than the trace, so the highlight covers the line beneath it: 1 over a
    // hairline of 0, 3 over a line of 2.
    QPen highlight(kHighlight, width + 1, PenStyleOf(a.style));
    highlight.setCosmetic(true);
    p.setPen(highlight);
    // polyline holds this variable by reference, so the change applies to the calls below. The
    // highlight pen has its real width, which doubling would thicken.
    lines = CPolylineSink::Lines::Plain;
    const int format = t.GetPlotFormat();
    if (t.HasGaps() && (format == 1 || format == 2 || format == 3 || format == 5 || format == 7)) {
        CNewTrace::IndexPairs gaps;
        t.GetGaps(gaps);
        // The index pairs refer to the trace's own points, so the lists from the main line are
        // used again.
        for (const auto& [first, last] : gaps)
            polyline(xs, ys, first, last);
    }
    CLimitTestMgr& limits = *model.GetLimitTestSettings();
    const int channel = t.GetChannel();
    // Failed stretches are drawn whenever the channel's test is on; the limit lines also need
    // their own switch.
    if (limits.IsTestOn(channel)) {
        CNewTrace::IndexPairs runs;
        t.GetFailedSegments(runs);
        for (const auto& [first, last] : runs)
            polyline(xs, ys, first, last);
        if (limits.IsLineOn(channel)) {
            std::vector<LimitLine> lines;
            limits.GetLines(channel, format, lines);
            for (const LimitLine& line : lines) {
                // A sink for each limit line, so that the end of one is not joined to the start of
                // the next.
                CPolylineSink sink(p, false);
                for (const LimitPoint& pt : line.points) {
                    if (!pt.connect) {
                        // An unconnected point ends the line so far and is drawn as a single dot.
                        sink.Flush();
                        if (const auto d = at(pt.stimulus, pt.response))
                            p.drawPoint(*d);
                        continue;
                    }
                    sink.Add(at(pt.stimulus, pt.response));
                }
            }
        }
    }
    p.restore();
    // The highlight's pen is the widest, a pixel wider than the trace's.
    drawnOver.Add(bounds.Within(clip, width + 4));
}

void CNewPlot::DrawCircleTrace(QPainter& p, CNewTrace& t) {
    const PixelRect g = GetGridRect();
    CDisplayFormat& f = *t.GetDisplayFormat();
    const double s = f.GetScale()->xMax;
    const CCircleMapping m(s, f.GetScale()->yMax, g, yFactor);
    // Kept for the same reason as xFactor: the Smith grid and the markers map with it too.
    yFactor = m.Factor();
    const CTraceAttribute a = t.GetAttribute();
    const auto& xs = t.GetXValues();
    const auto& ys = t.GetYValues();
    // The shorter list sets the count, so both can be indexed without a further check in the loop.
    const int count = static_cast<int>(std::min(xs.size(), ys.size()));
    const int width = TracePenWidth(a.width, t.IsActive() && IsActive(), count);
    const QPen pen = TracePen(ToQColor(a.colour), width, a.style);
    // The clip is the whole inner area, not the grid, so a trace may run beyond the grid's
    // rectangle.
    const QRect clip = ToQRect(layout.inner);
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    p.setPen(pen);
    CPointBounds bounds;
    // A single point makes no line, so it is drawn as a dot, with a pen of width 0 whatever the
    // trace's width.
    if (count == 1) {
        if (QPointF d; m.ToDevice(xs[0], ys[0], d.rx(), d.ry())) {
            bounds.Add(d);
            p.setPen(QPen(ToQColor(a.colour), 0));
            p.drawPoint(d);
        }
    } else {
        // Consecutive points on one pixel are dropped, as on the rectangular charts.
        CPolylineSink::Lines lines = LinesFor(width, a.style);
        if (lines == CPolylineSink::Lines::Shortened)
            lines = CPolylineSink::Lines::Deduplicated;
        CPolylineSink sink(p, lines);
        // One loop over the points, the mapping inlined.
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            if (DevicePoint d; m.ToPixel(xs[i], ys[i], d)) {
                bounds.Add(d);
                sink.Add(d);
            } else {
                // As on rectangular charts, an unmappable point breaks the line.
                sink.Flush();
            }
        }
    }
    p.restore();
    drawnOver.Add(bounds.Within(clip, width + 4));
}

void CNewPlot::DrawLimitLabels(QPainter& p) {
    // The labels are rebuilt at each drawing, so results and colours are current. RemoveAll leaves
    // the first visible index alone, which is how the scroll position survives.
    limitIndicators.RemoveAll();
    CLimitTestMgr& limits = *model.GetLimitTestSettings();
    for (int i = 0; i < model.GetTraceCount(); ++i) {
        CNewTrace* t = model.GetTrace(i);
        if (!limits.IsTestOn(t->GetChannel()))
            continue;
        if (t->IsShown())
            limitIndicators.Insert(std::make_unique<CLimitTestLabel>(t->GetNumber(), t->IsActive(),
                                                                     t->GetLimitTestResult(),
                                                                     t->GetAttribute().colour),
                                   -1);
        else
            limitIndicators.ResetFirstVisible();
    }
    limitIndicators.Draw(p);
}

void CNewPlot::DrawMarkers(QPainter& p) {
    // The glyphs grow with the chart: the font follows the inner height, and the width of a "0"
    // and the line height then size the triangles.
    const int k = MarkerGlyphSize(layout.InnerHeight());
    const QFont font = ArialOfPixelHeight(k);
    const QFontMetrics fm(font);
    const int cx = fm.horizontalAdvance(QLatin1Char('0'));
    const int cy = fm.height();
    p.save();
    p.setClipRect(ToQRect(layout.inner), Qt::IntersectClip);
    p.setFont(font);
    // In drawing order the active trace comes last, so its markers lie on top.
    for (CNewTrace* t : DrawingOrder()) {
        CDisplayFormat& f = *t->GetDisplayFormat();
        const int format = t->GetPlotFormat();
        const QColor colour = ToQColor(t->GetAttribute().colour);
        p.setPen(QPen(colour, 1));
        const int activeSlot = t->GetActiveMarkerIndex();
        for (int slot = 0; slot < CMarker::kSlotCount; ++slot) {
            CMarker* marker = t->GetMarker(slot);
            if (marker == nullptr || !marker->IsOn())
                continue;
            double X = 0, Y = 0;
            // A marker whose position yields no finite value on the trace is not drawn.
            if (!t->InterpolateAt(marker->GetPosition(), X, Y) || !std::isfinite(X) ||
                !std::isfinite(Y))
                continue;
            std::optional<QPointF> d;
            if (IsCircleFormat(format)) {
                const CCircleMapping m(f.GetScale()->xMax, f.GetScale()->yMax, GetGridRect(),
                                       yFactor);
                if (QPointF q; m.ToDevice(X, Y, q.rx(), q.ry()))
                    d = q;
            } else {
                const CScale& sc = *f.GetScale();
                // A marker outside the x scale is dropped, whereas one outside the y scale is
                // moved to the nearer edge: on a scale from 0 to 10 a value of 14 is drawn at 10.
                // Limits may be stored high to low, and std::clamp needs them in order, hence min
                // and max.
                if (X < std::min(sc.xMin, sc.xMax) || X > std::max(sc.xMin, sc.xMax))
                    continue;
                Y = std::clamp(Y, std::min(sc.yMin, sc.yMax), std::max(sc.yMin, sc.yMax));
                const CRectMapping m(RangeOf(f), GetGridRect(), xFactor);
                const auto lx = m.LogicalX(m.AxisX(X));
                const auto ly = m.LogicalY(m.AxisY(Y));
                if (lx && ly)
                    d = QPointF(m.DeviceX(*lx), m.DeviceY(*ly));
            }
            if (!d)
                continue;
            const int A = static_cast<int>(d->x());
            const int D = static_cast<int>(d->y());
            const bool active = slot == activeSlot;
            // Device y grows downward: "above" the point is a smaller y.
            const int dir = active ? -1 : 1;
            // The tip is on the point. For a point at (100, 50) with cx = 6 and cy = 12, the
            // active marker's base runs from (94, 38) to (106, 38), another one's from (94, 62) to
            // (106, 62).
            const QPoint tri[] = {{A, D}, {A - cx, D + dir * cy}, {A + cx, D + dir * cy}, {A, D}};
            p.drawPolyline(tri, 4);
            const int y1 = D + dir * cy;
            const int y2 = D + dir * 2 * cy;
            // The text lies beyond the triangle's base: 26 to 38 for that active marker, 62 to 74
            // for another. For the active one y2 is the smaller, so min and max put the corners in
            // order.
            const QRect box(QPoint(A - cx / 2, std::min(y1, y2)),
                            QPoint(A + cx / 2, std::max(y1, y2)));
            p.drawText(box, Qt::AlignCenter | Qt::TextDontClip,
                       slot == 0 ? QStringLiteral("R") : QString::number(slot));
        }
    }
    p.restore();
}

void CNewPlot::DrawReadouts(QPainter& p) {
    // Rebuilt at each drawing like the limit labels, and the scroll position is kept in the same
    // way.
    readouts.RemoveAll();
    bool someHidden = false;
    for (int i = 0; i < model.GetTraceCount(); ++i) {
        CNewTrace* t = model.GetTrace(i);
        if (!t->IsShown()) {
            someHidden = true;
            continue;
        }
        for (int n = 0; n < CMarker::kSlotCount; ++n) {
            const int slot = MarkerReadoutSlot(n);
            // The mark goes to one readout at most: the active marker of the active trace, and
            // that only in the active chart.
            const bool mark = IsActive() && t->IsActive() && t->GetActiveMarkerIndex() == slot;
            const std::optional<MarkerReadoutTexts> texts = BuildTraceMarkerReadout(*t, slot, mark);
            if (!texts)
                continue;
            readouts.Insert(std::make_unique<CMarkerReadoutLabel>(texts->text1, texts->text2,
                                                                  texts->text3, texts->text4,
                                                                  t->GetAttribute().colour),
                            -1);
        }
    }
    // A hidden trace shortens the list, so an old first index could point past what is left; the
    // column then starts at its top.
    if (someHidden)
        readouts.ResetFirstVisible();
    readouts.Draw(p);
}

void CNewPlot::DrawZoomBox(QPainter& p) {
    if (!zooming)
        return;
    // The drag may go up or left: from (200, 150) to (120, 90) becomes left 120, top 90, right
    // 200, bottom 150. A box without width or height is not drawn.
    const PixelRect box = PixelRect{zoomStartX, zoomStartY, zoomEndX, zoomEndY}.Normalized();
    if (box.IsEmpty())
        return;
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(box.left, box.top, box.Width(), box.Height()));
}
