// The limit label a chart draws per tested trace, painted into an image and read back: the
// active marker only for the active trace, the trace text in the trace's colour and the
// result in its own colour, side by side.
#include "chart/view/LimitTestLabel.h"

#include "chart/view/ChartFonts.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QFontMetrics>
#include <QPainter>

namespace velloran::chart::test {
namespace {

// Pixels within tolerance of a colour in the columns [left, right) of the image.
int InkCount(const QImage& image, int left, int right, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
            if (ColourDistance(image.pixel(x, y), colour) <= 40)
                ++count;
    return count;
}

TEST(LimitTestLabelPicture, MarkerTraceTextAndResultInTheirColours) {
    QtApp();
    const QFont limitFont = ChartFont("LimitIndicatorFont");
    const QFontMetrics name(ChartFont("DefaultTraceNameFont"));
    const int markerRight = name.horizontalAdvance(">");
    const int traceRight = markerRight + name.horizontalAdvance("Tr 99: ");
    const QColor traceColour(0, 0, 255);
    struct Case {
        bool active;
        int result;
        QColor resultColour;
        const char* word;
    } const cases[] = {{true, 1, QColor(220, 35, 35), "Fail"},
                       {false, 1, QColor(220, 35, 35), "Fail"},
                       {true, 0, QColor(0, 153, 0), "Pass"},
                       {false, 2, QColor(192, 192, 192), "NA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word + std::string(c.active ? " active" : " inactive"));
        CLimitTestLabel label(3, c.active, c.result, 0xFF0000); // 0x00BBGGRR: blue
        const TextSize size = label.CalcSize(400, 100, limitFont);
        label.Place(0, 0, size.width, size.height);
        QImage image(size.width + 40, size.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            label.Draw(p, limitFont);
        }
        EXPECT_EQ(InkCount(image, 0, markerRight, traceColour) > 0, c.active);
        EXPECT_GT(InkCount(image, markerRight, traceRight, traceColour), 0);
        EXPECT_EQ(InkCount(image, traceRight, image.width(), traceColour), 0);
        EXPECT_EQ(InkCount(image, 0, traceRight, c.resultColour), 0);
        // The result's ink is as wide as its word in the limit-indicator font.
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = traceRight; x < image.width(); ++x)
                if (ColourDistance(image.pixel(x, y), c.resultColour) <= 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        EXPECT_NEAR(right - left + 1, QFontMetrics(limitFont).tightBoundingRect(c.word).width(), 3);
    }
}

TEST(LimitTestLabelPicture, AnUnplacedLabelDrawsNothing) {
    QtApp();
    CLimitTestLabel label(1, true, 1, 0);
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        label.Draw(p, ChartFont("LimitIndicatorFont"));
        label.Place(10, 10, 10, 30); // empty
        label.Draw(p, ChartFont("LimitIndicatorFont"));
    }
    EXPECT_EQ(InkCount(image, 0, 200, Qt::white), 200 * 60);
}

} // namespace
} // namespace velloran::chart::test
