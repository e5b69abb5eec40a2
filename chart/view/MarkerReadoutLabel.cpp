/*
 * Arranges up to four texts in one of three ways, chosen by the width on offer, and draws them.
 * CalcSize measures sample texts instead of the real ones, so the labels of a column share the
 * same cell edges, and stores the mode and the cells. Draw merely shifts those cells to the
 * label's place, so it relies on CalcSize having run first.
 */
#include "chart/view/MarkerReadoutLabel.h"

#include "chart/view/ChartFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
TextSize LineSize(const QFontMetrics& m, const char* text) {
    return {m.horizontalAdvance(QString::fromLatin1(text)), m.height()};
}
QRect ToQRect(const PixelRect& r, int dx, int dy) {
    return QRect(r.left + dx, r.top + dy, r.Width(), r.Height());
}
} // namespace

CMarkerReadoutLabel::CMarkerReadoutLabel(std::wstring t1, std::string t2, std::string t3,
                                         std::string t4, std::int32_t c)
    : text1(std::move(t1)), text2(std::move(t2)), text3(std::move(t3)), text4(std::move(t4)) {
    colour = c;
}

TextSize CMarkerReadoutLabel::CalcSize(int a, int, const QFont& font) {
    const QFontMetrics m(font);
    const TextSize s1 = LineSize(m, kNameSample);
    const TextSize s2 = LineSize(m, kValueSample);
    const TextSize s3 = s2;
    const bool hasFourth = !text4.empty();
    // The name alone fills the column, so it gets the whole width and the other texts are left
    // out.
    if (s1.width >= a) {
        mode = 1;
        rects = {PixelRect{0, 0, a, s1.height}, {}, {}, {}};
        return {a, s1.height};
    }
    if (s1.width + s2.width + s3.width <= a) {
        mode = 2;
        const int H = std::max({s1.height, s2.height, s3.height});
        // The spare width is split into two gaps: cells of 30, 80 and 80 in 200 leave 5 each, so
        // the values start at 35 and 120. An odd spare pixel is dropped from the returned width.
        const int s = (a - s1.width - s2.width - s3.width) / 2;
        const int x2 = s1.width + s;
        const int x3 = x2 + s2.width + s;
        rects = {
            PixelRect{0, 0, s1.width, H}, {x2, 0, x2 + s2.width, H}, {x3, 0, x3 + s3.width, H}, {}};
        if (hasFourth)
            rects[3] = {x3, H, x3 + s3.width, 2 * H};
        return {x3 + s3.width, hasFourth ? 2 * H : H};
    }
    // The name stands at the left and the values are stacked in the rest of the width, one row
    // each.
    mode = 3;
    const int H = std::max(s1.height, s2.height);
    rects = {PixelRect{0, 0, s1.width, H}, {s1.width, 0, a, H}, {s1.width, H, a, 2 * H}, {}};
    if (hasFourth)
        rects[3] = {s1.width, 2 * H, a, 3 * H};
    return {a, hasFourth ? 3 * H : 2 * H};
}

void CMarkerReadoutLabel::Draw(QPainter& p, const QFont& font) {
    if (!IsPlaced())
        return;
    p.setFont(font);
    p.setPen(ToQColor(colour));
    const QFontMetrics m(font);
    const int dx = rect.left;
    const int dy = rect.top;
    const int flags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    auto draw = [&](const PixelRect& r, const QString& s, bool ellipsis) {
        const QString shown = ellipsis ? m.elidedText(s, Qt::ElideRight, r.Width()) : s;
        p.drawText(ToQRect(r, dx, dy), flags, shown);
    };
    const QString t1 = QString::fromStdWString(text1);
    if (mode == 1) {
        draw(rects[0], t1, true);
        return;
    }
    draw(rects[0], t1, false);
    draw(rects[1], QString::fromStdString(text2), true);
    draw(rects[2], QString::fromStdString(text3), true);
    if (!text4.empty())
        draw(rects[3], QString::fromStdString(text4), true);
}

// At exactly this width CalcSize still picks the single row, with gaps of 0.
int MarkerReadoutColumnWidth(const QFont& font) {
    const QFontMetrics m(font);
    return m.horizontalAdvance(QString::fromLatin1(CMarkerReadoutLabel::kNameSample)) +
           2 * m.horizontalAdvance(QString::fromLatin1(CMarkerReadoutLabel::kValueSample));
}
