#pragma once
// "&About..." of a method application's window as the operator opens it from the Help menu:
// the About window's product picture, read back from its label, and the window closed.

#include "app/frame/ui/AboutDialog.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/core/Application.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace frametest {

// The picture the About window shows; null when About opened no About window.
inline QImage AboutPictureFromMenu(velloran::ui::MainFrame& frame) {
    QImage shown;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* about = dynamic_cast<frame::AboutDialog*>(modal);
        if (about == nullptr) {
            modal->close();
            return;
        }
        shown = about->Picture()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        about->CloseButton()->click();
    });
    frame.UpdateAll();
    QAction* entry = frame.MenuAction(velloran::ui::kAppAbout);
    EXPECT_NE(entry, nullptr);
    if (entry != nullptr)
        entry->trigger();
    return shown;
}

// How many of the picture's pixels stand out from its corner's, the background the picture
// is drawn on.
inline int PixelsOffBackground(const QImage& picture) {
    if (picture.isNull())
        return 0;
    const QRgb background = picture.pixel(0, 0);
    int off = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int d = std::max(
                {std::abs(qAlpha(p) - qAlpha(background)), std::abs(qRed(p) - qRed(background)),
                 std::abs(qGreen(p) - qGreen(background)), std::abs(qBlue(p) - qBlue(background))});
            if (d > 40)
                ++off;
        }
    }
    return off;
}

// About shows the application's own picture: 96 x 96 pixels with a drawing on a tenth of
// it at least, not a blank or missing one.
inline void ExpectAboutShowsAPicture(velloran::ui::MainFrame& frame) {
    const QImage picture = AboutPictureFromMenu(frame);
    ASSERT_FALSE(picture.isNull()) << "About showed no picture";
    EXPECT_EQ(picture.size(), QSize(96, 96));
    EXPECT_GT(PixelsOffBackground(picture), 96 * 96 / 10);
}

} // namespace frametest
