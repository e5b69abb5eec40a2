#include "programs/dera/DeraProductPicture.h"

#include "app/frame/ui/AboutDialog.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace dera {

namespace {

constexpr int kPictureSize = frame::AboutDialog::kPictureSize;
constexpr QPointF kPlateMiddle{48, 80};
constexpr double kArchRadius = 40;

// A horn on the arch at angle degrees from the top, its mouth towards the plate's middle.
void DrawHorn(QPainter& p, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    p.save();
    p.translate(kPlateMiddle + QPointF(kArchRadius * std::sin(a), -kArchRadius * std::cos(a)));
    p.rotate(degrees);
    // Drawn pointing down: the feed at the arch, the mouth 18 pixels towards the plate.
    const QPolygonF horn{{-3, -2}, {3, -2}, {10, 16}, {-10, 16}};
    p.drawPolygon(horn);
    p.restore();
}

} // namespace

QPixmap ProductPicture() {
    return frame::AboutDialog::PaintPicture([](QPainter& p) {
        const QColor outline(30, 50, 90);

        // The arch: a half circle about the plate's middle.
        p.setPen(QPen(outline, 4, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const QRectF circle(kPlateMiddle.x() - kArchRadius, kPlateMiddle.y() - kArchRadius,
                            2 * kArchRadius, 2 * kArchRadius);
        p.drawArc(circle, 0, 180 * 16);

        // The plate under test.
        p.setPen(QPen(outline, 2));
        p.setBrush(QColor(170, 175, 185));
        p.drawRect(QRectF(4, kPlateMiddle.y(), kPictureSize - 8, 8));

        // The wave from one horn to the other by way of the plate.
        p.setPen(QPen(QColor(200, 60, 50), 1.5, Qt::DashLine));
        for (const double degrees : {-35.0, 35.0}) {
            const double a = degrees * std::numbers::pi / 180.0;
            p.drawLine(kPlateMiddle, kPlateMiddle + QPointF((kArchRadius - 18) * std::sin(a),
                                                            -(kArchRadius - 18) * std::cos(a)));
        }

        // The transmitting and the receiving horn, symmetric about the top.
        p.setPen(QPen(outline, 2));
        p.setBrush(QColor(190, 120, 40));
        DrawHorn(p, -35);
        DrawHorn(p, 35);
    });
}

} // namespace dera
