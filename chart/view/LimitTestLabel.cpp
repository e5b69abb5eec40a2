/*
 * Builds and draws a one-row label of three cells side by side: a mark for the active trace, the
 * trace's number and its limit result. The cells are sized from sample texts, not from the real
 * ones, so labels in one font are equally wide and the column's width can be worked out without a
 * label. Draw uses the cells that CalcSize left behind, so a label must be measured and placed
 * before it is drawn.
 */
#include "chart/view/LimitTestLabel.h"

#include "chart/view/ChartFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {
// Red goes into the lowest byte, so Rgb(220, 35, 35) is 0x2323DC.
constexpr std::int32_t Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

struct Widths {
    int marker, trace, result, height;
};

Widths Measure(const QFont& limitFont) {
    const QFontMetrics name(ChartFont("DefaultTraceNameFont"));
    const QFontMetrics limit(limitFont);
    return {name.horizontalAdvance(QStringLiteral(">")),
            name.horizontalAdvance(QStringLiteral("Tr 99: ")),
            limit.horizontalAdvance(QStringLiteral("Pass.")),
            std::max(name.height(), limit.height())};
}
} // namespace

CLimitTestLabel::CLimitTestLabel(int traceNumber, bool activeIn, int result,
                                 std::int32_t traceColour)
    : active(activeIn) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Tr %d: ", traceNumber);
    traceText = buf;
    colour = traceColour;
    switch (result) {
    case 0:
        resultText = "Pass";
        resultColour = Rgb(0, 153, 0);
        break;
    case 1:
        resultText = "Fail";
        resultColour = Rgb(220, 35, 35);
        break;
    default:
        resultText = "NA";
        resultColour = Rgb(192, 192, 192);
        break;
    }
}

TextSize CLimitTestLabel::CalcSize(int, int, const QFont& font) {
    const Widths w = Measure(font);
    // With widths of 8, 40 and 30 the cells run 0 to 8, 8 to 48 and 48 to 78, relative to the
    // label's corner; Draw adds the label's place.
    rects = {PixelRect{0, 0, w.marker, w.height},
             {w.marker, 0, w.marker + w.trace, w.height},
             {w.marker + w.trace, 0, w.marker + w.trace + w.result, w.height}};
    return {w.marker + w.trace + w.result, w.height};
}

void CLimitTestLabel::Draw(QPainter& p, const QFont& font) {
    if (!IsPlaced() || rect.IsEmpty())
        return;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    auto draw = [&](const PixelRect& r, const std::string& s, const QFont& f, std::int32_t c) {
        const QRect q(r.left + rect.left, r.top + rect.top, r.Width(), r.Height());
        p.setFont(f);
        p.setPen(ToQColor(c));
        p.drawText(
            q, flags,
            QFontMetrics(f).elidedText(QString::fromStdString(s), Qt::ElideRight, r.Width()));
    };
    const QFont nameFont = ChartFont("DefaultTraceNameFont");
    // The mark's cell stays blank for other traces, so the texts after it line up down the column.
    if (active)
        draw(rects[0], markerText, nameFont, colour);
    draw(rects[1], traceText, nameFont, colour);
    draw(rects[2], resultText, font, resultColour);
}

int LimitIndicatorColumnWidth(const QFont& limitFont) {
    const Widths w = Measure(limitFont);
    return w.marker + w.trace + w.result;
}
