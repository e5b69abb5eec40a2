/*
 * Paints the frame title in white on a dark square without a border, and closes by its own timer,
 * so that it needs no click.
 */
#include "programs/vudo/SplashScreen.h"

#include "programs/vudo/VudoResources.h"

#include <QPainter>
#include <QTimer>

namespace vudo {

SplashScreen::SplashScreen(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    resize(kSize, kSize);
    // The time runs from construction, not from show(), and needs a running event loop.
    QTimer::singleShot(kMilliseconds, this, &QDialog::accept);
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1F, 0x3A, 0x5F));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(16);
    painter.setFont(font);
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(FrameTitle()));
}

} // namespace vudo
