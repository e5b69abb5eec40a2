#pragma once
// The two-pixel look of a solid, opaque trace written straight into the pixels of the image a
// painter paints: each segment a pixel line and beside it the same line moved one pixel across
// its main direction (up for a flatter one, left for a steeper one). Qt strokes a wide pen as a
// filled outline and draws each one-pixel line on its own; writing both pixels of a step at
// once costs about what one one-pixel line does.

#include "chart/view/PainterPixels.h"
#include "chart/view/geometry/ColumnDecimator.h"

#include <QRgb>
#include <optional>
#include <vector>

class QColor;
class QPainter;

class CTwoPixelRaster {
public:
    // A raster for the painter's present pen colour, clip and translation; none when the
    // painter does not paint a 32-bit image of its own pixel for pixel with an opaque solid
    // pen (a printer, a transform, a clip that is not one rectangle): draw with the painter.
    static std::optional<CTwoPixelRaster> For(QPainter& p, const QColor& colour);

    // The polyline through points (painter coordinates); a single point is drawn as itself
    // and the pixel above it. False, drawing nothing, for a point farther than 2^24 pixels
    // from the origin: draw those with the painter.
    bool DrawPolyline(const std::vector<DevicePoint>& points) const;

private:
    CTwoPixelRaster() = default;
    void DrawSegment(DevicePoint a, DevicePoint b) const;
    void Put(long long x, long long y) const;

    PainterPixels pixels;
    QRgb rgb = 0;
};
