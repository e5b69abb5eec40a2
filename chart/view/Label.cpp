/*
 * Measures, draws and hit-tests a word-wrapped text label, which takes part in drawing and hits
 * only while it is placed.
 */
#include "chart/view/Label.h"

#include "chart/view/ChartFonts.h"

#include <QFontMetrics>
#include <QPainter>

TextSize CLabel::CalcSize(int width, int height, const QFont& font) {
    const QFontMetrics m(font);
    const QRect r =
        m.boundingRect(QRect(0, 0, width, height), Qt::TextWordWrap, QString::fromStdString(text));
    return {r.width(), r.height()};
}

void CLabel::Draw(QPainter& p, const QFont& font) {
    if (!IsPlaced())
        return;
    p.setFont(font);
    p.setPen(ToQColor(colour));
    // Without clipping, text too long for the rectangle runs on past it instead of being cut off.
    p.drawText(QRect(rect.left, rect.top, rect.Width(), rect.Height()),
               Qt::TextWordWrap | Qt::TextDontClip, QString::fromStdString(text));
}

// The default mouse handlers leave both flags as the caller set them.
void CLabel::OnDoubleClick(int, int, bool&, bool&) {}
void CLabel::OnButtonDown(int, int, bool&, bool&) {}
void CLabel::OnMouseMove(int, int, bool&, bool&) {}

bool CLabel::HitTest(int x, int y) const {
    return IsPlaced() && rect.Contains(x, y);
}
