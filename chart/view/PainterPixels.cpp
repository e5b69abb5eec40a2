/*
 * Gives direct access to the pixels of the image a painter draws on, with the painter's offset and
 * clip in image coordinates. It returns nothing when plain pixel writes could not follow the
 * painter's state, so callers need another way to draw. The pointer is usable only while the image
 * keeps its buffer.
 */
#include "chart/view/PainterPixels.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <utility>

std::optional<PainterPixels> PainterPixels::Of(QPainter& p) {
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = p.device();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || device == nullptr ||
        device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32)
        return std::nullopt;
    if (!image->isDetached() || image->devicePixelRatio() != 1.0)
        return std::nullopt;
    const QTransform t = p.deviceTransform();
    // Only whole-pixel shifts pass: 12.0 does, 12.5 does not. The limit keeps the casts to int in
    // range.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) ||
        t.dy() != std::trunc(t.dy()) || std::fabs(t.dx()) > 1e6 || std::fabs(t.dy()) > 1e6)
        return std::nullopt;
    PainterPixels r;
    r.dx = static_cast<int>(t.dx());
    r.dy = static_cast<int>(t.dy());
    r.clip = image->rect();
    if (p.hasClipping()) {
        const QRegion region = p.clipRegion();
        if (region.rectCount() > 1)
            return std::nullopt;
        // The clip region is in logical coordinates; with dx 100, a clip starting at 5 starts at
        // image column 105.
        r.clip &= region.boundingRect().translated(r.dx, r.dy);
    }
    // Detached already: writing through the constant pointer changes no copy, and unlike the
    // writable one it leaves the image's cache key, which tells a redraw it was not changed.
    r.bits = const_cast<unsigned char*>(std::as_const(*image).constBits());
    r.bytesPerLine = image->bytesPerLine();
    return r;
}
