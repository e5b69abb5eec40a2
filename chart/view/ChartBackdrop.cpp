#include "chart/view/ChartBackdrop.h"

#include <QPainter>
#include <utility>

void DrawChartTexts(QPainter& p, const std::vector<ChartText>& texts) {
    p.setPen(Qt::black);
    for (const ChartText& t : texts) {
        if (p.font() != t.font)
            p.setFont(t.font);
        p.drawText(t.rect, t.flags, t.text);
    }
}

QImage& CChartBackdrop::Renew(BackdropKey k) {
    key = std::move(k);
    const QSize size(key.chart.Width(), key.chart.Height());
    if (image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    held = true;
    return image;
}
