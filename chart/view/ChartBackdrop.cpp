#include "chart/view/ChartBackdrop.h"

#include <utility>

QImage& CChartBackdrop::Renew(BackdropKey k) {
    key = std::move(k);
    const QSize size(key.chart.Width(), key.chart.Height());
    if (image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    held = true;
    return image;
}
