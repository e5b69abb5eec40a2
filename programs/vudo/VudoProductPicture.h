#pragma once
// The transmission-line application's product picture of its About window.

#include <QPixmap>

namespace vudo {

// 96 x 96 pixels: a transmission line with a sample in it.
QPixmap ProductPicture();

} // namespace vudo
