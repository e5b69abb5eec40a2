#pragma once
// The launcher's pictures, drawn at start: the banner (bitmap 129, 540 x 250), the splash
// (bitmap 130, 500 x 500) and the icon (128).

#include <QIcon>
#include <QPixmap>

namespace hubrane {

QPixmap Banner();
QPixmap Splash();
QIcon Icon();

} // namespace hubrane
