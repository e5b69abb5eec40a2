#include "chart/view/ChartBackdrop.h"

#include <QPainter>
#include <algorithm>
#include <utility>

void DrawChartTexts(QPainter& p, const std::vector<ChartText>& texts) {
    p.setPen(Qt::black);
    for (const ChartText& t : texts) {
        if (p.font() != t.font)
            p.setFont(t.font);
        p.drawText(t.rect, t.flags, t.text);
    }
}

QSize GrownImageSize(const QSize& current, const QSize& wanted) {
    if (current.width() >= wanted.width() && current.height() >= wanted.height())
        return current;
    if (current.isEmpty())
        return wanted;
    // An eighth more than wanted where it grows: a drag's next steps fit. Not rounded to a
    // power of two, whose row strides make the rows compete for the same cache lines.
    const auto grown = [](int have, int want) { return have >= want ? have : want + want / 8; };
    return {grown(current.width(), wanted.width()), grown(current.height(), wanted.height())};
}

QImage& CChartBackdrop::Renew(BackdropKey k) {
    key = std::move(k);
    const QSize size(std::max(1, key.chart.Width()), std::max(1, key.chart.Height()));
    const QSize grown = GrownImageSize(image.isNull() ? QSize(0, 0) : image.size(), size);
    if (image.size() != grown)
        image = QImage(grown, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter clear(&image);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
    }
    held = true;
    return image;
}
