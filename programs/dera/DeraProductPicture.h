#pragma once
// The arch reflectivity application's product picture of its About window.

#include <QPixmap>

namespace dera {

// 96 x 96 pixels: an arch over a plate with two horns on it, both aimed at the plate's middle.
QPixmap ProductPicture();

} // namespace dera
