// The clipboard of a real X display (the program runs under xvfb): the active chart's
// picture arrives there and reads back from another clipboard call.

#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QClipboard>
#include <QMimeData>

namespace velloran::chart::test {
namespace {

class Clipboard : public ChartRegistries {};

TEST_F(Clipboard, ReceivesTheActiveChartsPicture) {
    // Other Qt platforms, such as offscreen, keep the clipboard inside the process. Without xcb
    // the test could pass and say nothing about the X display.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CNewView view;
    view.resize(640, 480);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    auto t =
        MakeTrace(kPlotLogMag, Linspace(1e9, 2e9, 11), Linspace(-30, 30, 11), 1e9, 2e9, -50, 50);
    view.InsertTrace(0, -1, t, true);
    const QImage expected = view.RenderActiveChart();
    view.CopyToClipboard();
    QApplication::processEvents();
    const QImage pasted = QGuiApplication::clipboard()->image();
    // The picture has a fixed size of 1366 x 768, whatever the view's own 640 x 480.
    ASSERT_EQ(pasted.size(), QSize(1366, 768));
    int differing = 0;
    // A sample of every seventh pixel in both directions keeps the comparison short. The mask
    // drops the alpha byte, so the colours alone have to agree.
    for (int y = 0; y < expected.height(); y += 7)
        for (int x = 0; x < expected.width(); x += 7)
            differing += (expected.pixel(x, y) & 0xFFFFFF) != (pasted.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}

// The view gets no trace and no initial update, so there is nothing to copy. The text placed
// beforehand must survive, which shows that the clipboard is not cleared either.
TEST_F(Clipboard, NoActiveChartCopiesNothing) {
    QGuiApplication::clipboard()->setText("before");
    QApplication::processEvents();
    CNewView view;
    view.CopyToClipboard();
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

} // namespace
} // namespace velloran::chart::test
