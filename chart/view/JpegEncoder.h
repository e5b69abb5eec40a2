#pragma once
// Chart pictures as JPEG files in memory, at quality 100.

#include <QImage>
#include <cstdint>
#include <vector>

// Empty for a null image or when the encoder fails.
std::vector<std::uint8_t> EncodeJpeg(const QImage& image);
