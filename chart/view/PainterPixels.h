#pragma once
// The pixels of the image a painter paints, for drawing that writes them itself: only where
// the painter paints a 32-bit image of its own one pixel for one, shifted by whole pixels at
// most, clipped to one rectangle or not at all.

#include <QRect>
#include <QRgb>
#include <optional>

class QPainter;

struct PainterPixels {
    unsigned char* bits = nullptr;
    long long bytesPerLine = 0;
    QRect clip; // where the painter may paint, in image pixels
    int dx = 0; // painter coordinates to image pixels
    int dy = 0;

    // None for a printer, a picture, a widget, a scaled or rotated painter, a clip of more
    // than one rectangle or an image shared with a copy (writing it would change the copy).
    static std::optional<PainterPixels> Of(QPainter& p);

    QRgb* Row(long long y) const { return reinterpret_cast<QRgb*>(bits + y * bytesPerLine); }
};
