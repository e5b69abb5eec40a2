/*
 * Lays out and draws the column of trace names and turns mouse input on it into changes of the
 * traces. A draw first runs Layout, which asks each label for its size, caps the heights and
 * places or unplaces the labels around the active trace; the labels then paint into the rectangles
 * set there. CalcSize also fetches the text that a label's Draw paints, so it has to run first.
 * Which trace is active is read from the traces themselves, while firstVisible and visibleCount
 * carry the scroll position between layouts.
 */
#include "chart/view/TraceNameLabels.h"

#include "chart/trace/NewTrace.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/NewPlot.h"
#include "chart/view/geometry/LabelColumn.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

QString ShownTraceLabel(const QFontMetrics& m, const QString& text, const QRect& rect) {
    // A word wider than the rectangle wraps to no more lines but runs past its edge.
    const auto fits = [&](const QString& s) {
        const QRect r = m.boundingRect(rect, Qt::TextWordWrap, s);
        return r.height() <= rect.height() && r.width() <= rect.width();
    };
    if (fits(text))
        return text;
    // "Tr <n>" is kept whole and on one line (a no-break space), the name cut behind it.
    static const QRegularExpression number(QStringLiteral("^Tr (\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    QString prefix, name = text;
    // A number too wide for the rectangle gets no prefix and is cut together with the name, as
    // plain text.
    if (match.hasMatch() && m.horizontalAdvance(match.captured(0)) <= rect.width()) {
        prefix = QStringLiteral("Tr") + QChar(0x00A0) + match.captured(1);
        // For "Tr 12  Gain" the match ends behind the 12, so the name keeps the two spaces that
        // part it from the number.
        name = text.mid(match.capturedLength(0));
    }
    // A rectangle 35 pixels high holds 2 lines of a font 15 high. The inner max guards the
    // division, the outer one allows a line even where the rectangle is lower than the font.
    const int lines = std::max(1, rect.height() / std::max(1, m.height()));
    // Wrapping wastes the ends of lines, so the elided length shrinks until the lines fit.
    QString s = prefix;
    // With 2 lines of 80 pixels and a prefix of 30, the name is first cut to 130 pixels. Each miss
    // takes off an average character, at least 1 pixel, so the loop ends.
    for (int room = rect.width() * lines - m.horizontalAdvance(prefix); room > 0;
         room -= std::max(1, m.averageCharWidth())) {
        s = prefix + m.elidedText(name, Qt::ElideRight, room);
        if (fits(s))
            return s;
        s = prefix;
    }
    // No cut of the name fitted: the number stands alone, or without one the whole text is cut to
    // a single line.
    return s.isEmpty() ? m.elidedText(text, Qt::ElideRight, rect.width()) : s;
}

TextSize CTraceNameLabel::CalcSize(int w, int, const QFont& font) {
    if (w <= kSquare || trace == nullptr) // no room beside the colour square
        return {kSquare, kSquare};
    text = trace->GetLabelText();
    const QFontMetrics m(font);
    // The height of 100000 is there to leave the text room to wrap as far as it needs; only the
    // width limits it.
    const QRect r = m.boundingRect(QRect(0, 0, w - kSquare, 100000), Qt::TextWordWrap,
                                   QString::fromStdString(text));
    // A word wider than the column is cut at its edge when drawn, not let over the ticks.
    return {std::min(w, r.width() + kSquare), std::max(kSquare, r.height())};
}

void CTraceNameLabel::Draw(QPainter& p, const QFont& font) {
    if (trace == nullptr || !trace->IsShown() || !IsPlaced())
        return;
    colour = trace->GetAttribute().colour;
    const QColor c = ToQColor(colour);
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    if (trace->IsActive())
        p.fillRect(r, QColor(220, 220, 220));
    // Painted after the grey of an active trace, which would otherwise cover the square.
    p.fillRect(QRect(rect.left, rect.top, kSquare, kSquare), c);
    p.setFont(font);
    p.setPen(c);
    const QRect textRect(rect.left + kSquare, rect.top, std::max(0, rect.Width() - kSquare),
                         rect.Height());
    const QString s = ShownTraceLabel(QFontMetrics(font), QString::fromStdString(text), textRect);
    // Without the save and restore the clip would stay on the painter and cut off the labels drawn
    // after this one.
    p.save();
    p.setClipRect(textRect);
    p.drawText(textRect, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, s);
    p.restore();
}

bool CTraceNameLabel::HitTest(int x, int y) const {
    return trace != nullptr && trace->IsShown() && CLabel::HitTest(x, y);
}

void CTraceNameLabel::OnDoubleClick(int x, int y, bool& handled, bool& redraw) {
    if (!HitTest(x, y))
        return;
    trace->SetShown(!trace->IsShown());
    handled = redraw = true;
}

// Reports a change only when the hit test answers differently from the last move, so moving within
// a label asks for no redraw. The flag starts as false, so a first move that misses the label
// counts as a change too.
void CTraceNameLabel::OnMouseMove(int x, int y, bool& handled, bool& redraw) {
    const bool outside = !HitTest(x, y);
    if (outside != pointerOutside) {
        pointerOutside = outside;
        handled = redraw = true;
    }
}

CTraceNameLabels::CTraceNameLabels(CNewPlot* c) : CLabels(c, 0, 1, 5) {}

QFont CTraceNameLabels::DrawingFont() const {
    return ChartFont("TraceNameFont");
}

void CTraceNameLabels::Draw(QPainter& p) {
    const QFont font = DrawingFont();
    Layout(font);
    for (auto& l : labels)
        l->Draw(p, font);
}

// The first active trace wins; -1 when no label has one.
int CTraceNameLabels::ActiveIndex() const {
    for (int i = 0; i < GetCount(); ++i) {
        auto* l = static_cast<CTraceNameLabel*>(labels[i].get());
        if (l->GetTrace() != nullptr && l->GetTrace()->IsActive())
            return i;
    }
    return -1;
}

void CTraceNameLabels::Layout(const QFont& font) {
    std::vector<int> heights;
    std::vector<int> widths;
    for (auto& l : labels) {
        const TextSize s = l->CalcSize(area.Width(), area.Height(), font);
        heights.push_back(s.height);
        widths.push_back(s.width);
    }
    // A name taller than its share of the column keeps whole lines of that share, so that a
    // few long names leave room for the ones after them.
    if (!heights.empty()) {
        const int n = static_cast<int>(heights.size());
        const int line = std::max(1, QFontMetrics(font).height());
        // Four labels in a column 200 high with gaps of 5 get (200 - 15) / 4 = 46 pixels each;
        // with lines of 15 the cap is 45, three whole lines. A share below one line is raised to
        // one line, and the colour square's height is kept in any case.
        const int share = (area.Height() - gap * (n - 1)) / n;
        const int cap = std::max(line, share / line * line);
        for (int& h : heights)
            h = std::min(h, std::max(CTraceNameLabel::kSquare, cap));
    }
    // The previous firstVisible goes in and the new one comes out, so the column scrolls on from
    // where it stood.
    const LabelColumnResult r =
        LayoutActiveColumn(heights, area.top, area.bottom, gap, ActiveIndex(), firstVisible);
    firstVisible = r.firstVisible;
    visibleCount = r.visibleCount;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Relies on one placement for each height passed in, in the same order.
        const LabelPlacement& pl = r.labels[i];
        if (pl.placed)
            labels[i]->Place(area.left, pl.top, area.left + widths[i], pl.top + pl.height);
        else
            labels[i]->Unplace();
    }
}

void CTraceNameLabels::OnDoubleClick(int x, int y, bool& handled, bool& redraw) {
    for (auto& l : labels) {
        l->OnDoubleClick(x, y, handled, redraw);
        if (handled)
            return;
    }
}

// The hit label is looked up before any trace changes, so a press beside the names leaves the
// active trace alone. A press on the name of the only active trace is handled but asks for no
// redraw.
void CTraceNameLabels::OnButtonDown(int x, int y, bool& handled, bool& redraw) {
    CTraceNameLabel* hit = nullptr;
    for (auto& l : labels) {
        if (l->HitTest(x, y)) {
            hit = static_cast<CTraceNameLabel*>(l.get());
            break;
        }
    }
    if (hit == nullptr)
        return;
    handled = true;
    for (auto& l : labels) {
        CNewTrace* t = static_cast<CTraceNameLabel*>(l.get())->GetTrace();
        if (t == nullptr)
            continue;
        const bool want = l.get() == hit;
        if (t->IsActive() != want) {
            t->SetActive(want);
            redraw = true;
        }
    }
}

void CTraceNameLabels::OnMouseMove(int x, int y, bool& handled, bool& redraw) {
    CLabels::OnMouseMove(x, y, handled, redraw);
    // The loop does not stop at the first label that handles the move: the label the pointer
    // leaves and the one it enters both have to update their flag.
    for (auto& l : labels)
        l->OnMouseMove(x, y, handled, redraw);
}

void CTraceNameLabels::ScrollUp() {
    const int active = ActiveIndex();
    if (active <= 0)
        return;
    auto* prev = static_cast<CTraceNameLabel*>(labels[active - 1].get());
    static_cast<CTraceNameLabel*>(labels[active].get())->GetTrace()->SetActive(false);
    prev->GetTrace()->SetActive(true);
    // Scrolls only when the new active name lies above the first visible one: from active 3 with
    // firstVisible 3 it goes to 2, from active 5 it stays at 3.
    SetFirstVisible(std::min(active - 1, firstVisible));
}

void CTraceNameLabels::ScrollDown() {
    const int active = ActiveIndex();
    if (active < 0 || active + 1 >= GetCount())
        return;
    static_cast<CTraceNameLabel*>(labels[active].get())->GetTrace()->SetActive(false);
    static_cast<CTraceNameLabel*>(labels[active + 1].get())->GetTrace()->SetActive(true);
    // With firstVisible 2 and visibleCount 4 the last visible index is 5: going from 5 to 6
    // scrolls by one, going from 4 to 5 only invalidates the traces and markers.
    if (active + 1 > firstVisible + visibleCount - 1)
        SetFirstVisible(firstVisible + 1);
    else if (host != nullptr) {
        host->InvalidateTraces();
        host->InvalidateMarkers();
    }
}

// Measured in the font, so the bound grows with its size.
int CTraceNameLabels::WideWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("DDDDDDDD")) + 10;
}

int CTraceNameLabels::NarrowWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("DDDD")) + 10;
}
