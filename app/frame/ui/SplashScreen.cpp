/*
 * Paints a centred title on a dark blue square of fixed size, and the constructor starts the
 * one-shot timer that ends the dialog.
 */
#include "app/frame/ui/SplashScreen.h"

#include <QPainter>
#include <QTimer>

namespace frame {

SplashScreen::SplashScreen(QString title, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), title_(std::move(title)) {
    resize(kSize, kSize);
    // With the dialog as context object, the timer's call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(kMilliseconds, this, &QDialog::accept);
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1F, 0x3A, 0x5F));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(16);
    painter.setFont(font);
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, title_);
}

} // namespace frame
