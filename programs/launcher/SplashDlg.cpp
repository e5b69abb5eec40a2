/*
 * Builds a borderless dialog around the splash picture; the timer starts in the constructor and
 * needs an event loop, such as exec(), to close it.
 */
#include "programs/launcher/SplashDlg.h"

#include "programs/launcher/Pictures.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace hubrane {

SplashDlg::SplashDlg(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(Splash());
    layout->addWidget(picture);
    QTimer::singleShot(1250, this, &QDialog::accept);
}

} // namespace hubrane
