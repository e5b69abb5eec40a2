/*
 * Paints the picture from fixed shapes, through a callback given to the About dialog's painter.
 */
#include "programs/vudo/VudoProductPicture.h"

#include "app/frame/ui/AboutDialog.h"

#include <QPainter>

namespace vudo {

namespace {
constexpr int kPictureSize = frame::AboutDialog::kPictureSize;
} // namespace

QPixmap ProductPicture() {
    return frame::AboutDialog::PaintPicture([](QPainter& p) {
        p.setPen(QPen(QColor(30, 50, 90), 3));
        p.setBrush(QColor(200, 210, 225));
        p.drawRoundedRect(6, 30, kPictureSize - 12, 36, 8, 8);
        p.setBrush(QColor(190, 120, 40));
        // For a size of 96 the block runs from 96 / 2 - 8 = 40 to 56, centred.
        p.drawRect(kPictureSize / 2 - 8, 30, 16, 36);
        p.setPen(QPen(QColor(30, 50, 90), 2));
        p.drawLine(0, 48, 6, 48);
        p.drawLine(kPictureSize - 6, 48, kPictureSize, 48);
    });
}

} // namespace vudo
