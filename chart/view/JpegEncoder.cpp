/*
 * Encodes an image as JPEG into a memory buffer.
 */
#include "chart/view/JpegEncoder.h"

#include <QBuffer>
#include <QByteArray>

std::vector<std::uint8_t> EncodeJpeg(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    // JPEG holds no transparency, so the pixels are first converted to an opaque format.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 100))
        return {};
    return {bytes.begin(), bytes.end()};
}
