#pragma once
// The coaxial-probe application's product picture of its About window.

#include <QPixmap>

namespace vovur {

// 96 x 96 pixels: an open-ended coaxial probe standing on a sample, its cable leaving at
// the top.
QPixmap ProductPicture();

} // namespace vovur
