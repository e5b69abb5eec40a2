// The tool bars' pictures at the size the bars show them: each one of its own, and drawn over
// most of its square, not as a word too small to read (the loss tangents and SWR were text
// about 4 pixels high).
#include "platform/ui/ToolPictures.h"

#include "tests/platform/ui/QtTestSupport.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using velloran::ui::ToolPicture;

TEST(ToolPictures, EachFillsMostOfItsSquareAndNoTwoAreAlike) {
    velloran::ui::test::QtApp();
    const int size = velloran::ui::kToolPictureSize;
    std::vector<QImage> seen;
    for (int k = static_cast<int>(ToolPicture::OpenSetup);
         k <= static_cast<int>(ToolPicture::About); ++k) {
        SCOPED_TRACE(k);
        const QImage image = velloran::ui::ToolIcon(static_cast<ToolPicture>(k), QString())
                                 .pixmap(size, size)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.width(), size);
        // The box of the pixels drawn at least half opaque.
        int left = size, right = -1, top = size, bottom = -1;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (qAlpha(image.pixel(x, y)) >= 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // A word of 6 or 7 pixel letters ("tan e", "SWR") stands 5 pixels high.
        EXPECT_GE(right - left + 1, 7);
        EXPECT_GE(bottom - top + 1, 7);
        for (const QImage& other : seen)
            EXPECT_NE(other, image) << "two pictures alike";
        seen.push_back(image);
    }
}

} // namespace
