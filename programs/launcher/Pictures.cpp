/*
 * Paints the launcher's pictures in memory: one helper fills a pixmap corner to corner with a blue
 * gradient and centres the title on it, and the public functions choose the size and title height.
 * Pixmaps need a QGuiApplication, so create that first.
 */
#include "programs/launcher/Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace hubrane {

namespace {
QPixmap Titled(int width, int height, int titleSize) {
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0.0, QColor(0x10, 0x2a, 0x4c));
    sky.setColorAt(1.0, QColor(0x33, 0x99, 0xff));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(titleSize);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Corvane Velloran"));
    return picture;
}
} // namespace

QPixmap Banner() {
    return Titled(540, 250, 40);
}

QPixmap Splash() {
    return Titled(500, 500, 44);
}

QIcon Icon() {
    return QIcon(Titled(32, 32, 10));
}

} // namespace hubrane
