/*
 * Loads a picture file with Qt and encodes it again as JPEG, giving no logo when either step
 * fails.
 */
#include "chart/report/ui/QtLogoSource.h"

#include "chart/view/JpegEncoder.h"

#include <QImage>
#include <QString>

namespace velloran::report {

std::optional<LogoImage> QtLogoSource::FromFile(const std::string& path) {
    QImage image;
    if (!image.load(QString::fromStdString(path)) || image.isNull())
        return std::nullopt;
    LogoImage logo;
    // JPEG holds no transparency, so the picture is first brought to a format without alpha.
    logo.jpeg = EncodeJpeg(image.convertToFormat(QImage::Format_RGB32));
    logo.width = image.width();
    logo.height = image.height();
    if (logo.jpeg.empty())
        return std::nullopt;
    return logo;
}

} // namespace velloran::report
