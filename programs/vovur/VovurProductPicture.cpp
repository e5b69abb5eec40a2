#include "programs/vovur/VovurProductPicture.h"

#include "app/frame/ui/AboutDialog.h"

#include <QPainter>
#include <QPainterPath>

namespace vovur {

namespace {
constexpr int kPictureSize = frame::AboutDialog::kPictureSize;
} // namespace

QPixmap ProductPicture() {
    return frame::AboutDialog::PaintPicture([](QPainter& p) {
        const QColor outline(30, 50, 90);

        // The sample: a slab the probe's flange presses on.
        p.setPen(QPen(outline, 2));
        p.setBrush(QColor(120, 170, 110));
        p.drawRoundedRect(8, 74, kPictureSize - 16, 16, 4, 4);

        // The cable, bent away from the probe's top.
        QPainterPath cable;
        cable.moveTo(48, 22);
        cable.cubicTo(48, 8, 64, 4, 84, 8);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(cable);

        // The outer conductor, widening to the flange at the open end.
        p.setPen(QPen(outline, 2));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(38, 20, 20, 46);
        p.drawRect(28, 64, 40, 10);
        // The inner conductor, seen through the dielectric at the open end.
        p.setBrush(QColor(235, 235, 225));
        p.drawRect(43, 64, 10, 10);
        p.setPen(QPen(QColor(190, 120, 40), 3));
        p.drawLine(48, 20, 48, 74);
    });
}

} // namespace vovur
