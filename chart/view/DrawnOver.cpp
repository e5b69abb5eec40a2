#include "chart/view/DrawnOver.h"

#include <QImage>
#include <QPainter>
#include <optional>

namespace {

// The cache key of the image p paints untransformed and unclipped. It names the image's data
// (unique for the life of the program, unlike an address) and changes with each change to it:
// each detach, which a fill, a writable pointer to the pixels and a painter's beginning make.
std::optional<qint64> KeyOf(QPainter& p) {
    QPaintDevice* d = p.device();
    if (d == nullptr || d->devType() != QInternal::Image || p.hasClipping() ||
        !p.transform().isIdentity())
        return std::nullopt;
    return static_cast<QImage*>(d)->cacheKey();
}

} // namespace

QRegion CDrawnOver::ToRestore(QPainter& p, const QRect& c) const {
    const std::optional<qint64> now = KeyOf(p);
    // Untouched since, but for the beginning of the painter that draws it now.
    const bool untouched = now && (*now == key || *now == key + 1);
    if (!known || !untouched || c != chart)
        return QRegion(c);
    return over.intersected(c);
}

void CDrawnOver::Begin() {
    pending = QRegion();
}

void CDrawnOver::End(QPainter& p, const QRect& c) {
    const std::optional<qint64> now = KeyOf(p);
    known = now.has_value();
    if (!known)
        return;
    key = *now;
    chart = c;
    over = pending.intersected(c);
    pending = QRegion();
}
