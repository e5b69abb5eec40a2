// Real pictures: charts of known traces rendered off screen and read back pixel by pixel.

#include "chart/view/ChartFonts.h"
#include "chart/view/JpegEncoder.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QPainter>

namespace velloran::chart::test {
namespace {

const QColor kGridLine(192, 192, 192);
const QColor kWhite(255, 255, 255);

class ChartPicture : public ChartRegistries {
protected:
    void SetUp() override {
        ChartRegistries::SetUp();
        view = std::make_unique<CNewView>();
        view->resize(CNewView::kImageWidth, CNewView::kImageHeight);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
    }
    void TearDown() override {
        view.reset();
        ChartRegistries::TearDown();
    }
    // Inserts into chart 0 and makes it active; returns the trace.
    CNewTrace* Insert(std::unique_ptr<CNewTrace> t) {
        CNewTrace* raw = t.get();
        view->InsertTrace(0, -1, t, true);
        return raw;
    }
    // The chart's grid where its 1366 x 768 picture puts it.
    PixelRect ImageGrid() {
        CNewPlot* c = view->GetPlotView(0);
        const PixelRect saved = c->GetChartRect();
        c->SetChartRect(0, 0, CNewView::kImageWidth, CNewView::kImageHeight);
        const PixelRect g = c->GetGridRect();
        c->SetChartRect(saved.left, saved.top, saved.right, saved.bottom);
        return g;
    }
    QImage ReportPicture() {
        std::vector<std::vector<std::uint8_t>> images;
        std::vector<int> sizes;
        view->GetPlotImage(0, images, sizes);
        EXPECT_EQ(images.size(), 1u);
        EXPECT_EQ(sizes.size(), 1u);
        if (images.empty())
            return {};
        EXPECT_EQ(sizes[0], static_cast<int>(images[0].size()));
        QImage decoded;
        EXPECT_TRUE(
            decoded.loadFromData(images[0].data(), static_cast<int>(images[0].size()), "JPG"));
        return decoded;
    }
    std::unique_ptr<CNewView> view;
};

TEST_F(ChartPicture, ReportJpegShowsTheTraceWhereTheMappingPutsIt) {
    // A straight line from (1 GHz, -40 dB) to (2 GHz, 40 dB) on a 1-2 GHz, -50..50 dB chart.
    CNewTrace* t = Insert(
        MakeTrace(kPlotLogMag, Linspace(1e9, 2e9, 201), Linspace(-40, 40, 201), 1e9, 2e9, -50, 50));
    const QColor colour = ToQColor(t->GetAttribute().colour);
    const QImage image = ReportPicture();
    ASSERT_EQ(image.width(), 1366);
    ASSERT_EQ(image.height(), 768);
    const PixelRect g = ImageGrid();
    // At a fraction u of the grid's width the line is at -40 + 80 u dB, that is a fraction
    // (10 + 80 u) / 100 of the grid's height above its bottom.
    for (double u : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        SCOPED_TRACE(u);
        const int x = g.left + static_cast<int>(u * g.Width());
        const double y = g.bottom - (10 + 80 * u) / 100 * g.Height();
        int best = 255;
        for (int dy = -2; dy <= 2; ++dy)
            best = std::min(best, ColourDistance(image.pixel(x, static_cast<int>(y) + dy), colour));
        EXPECT_LT(best, 60);
        // Well away from the line the grid is white.
        EXPECT_LT(ColourDistance(image.pixel(x + 3, static_cast<int>(y) - 40), kWhite), 40);
    }
}

TEST_F(ChartPicture, GridLinesLieAtTenthsOfTheGrid) {
    Insert(MakeTrace(kPlotLogMag, {1e9, 2e9}, {100, 100}, 1e9, 2e9, -50, 50));
    const QImage image = ReportPicture();
    const PixelRect g = ImageGrid();
    for (int k = 1; k < 10; ++k) {
        SCOPED_TRACE(k);
        const int x = g.left + k * g.Width() / 10;
        const int y = g.top + k * g.Height() / 10;
        // A vertical line, read between two horizontal ones.
        const int yMid = g.top + g.Height() / 20 + (k - 1) * g.Height() / 10;
        EXPECT_LT(ColourDistance(image.pixel(x, yMid), kGridLine), 40);
        const int xMid = g.left + g.Width() / 20 + (k - 1) * g.Width() / 10;
        EXPECT_LT(ColourDistance(image.pixel(xMid, y), kGridLine), 40);
        // Half a division off both lines: white.
        EXPECT_LT(ColourDistance(image.pixel(xMid, yMid), kWhite), 30);
    }
}

TEST_F(ChartPicture, PointsThatAreNotFiniteBreakThePolyline) {
    std::vector<double> x = Linspace(0, 10, 11);
    std::vector<double> y(11, 0.0);
    y[5] = std::nan("");
    y[6] = std::numeric_limits<double>::infinity();
    CNewTrace* t = Insert(MakeTrace(kPlotReal, x, y, 0, 10, -1, 1));
    const QColor colour = ToQColor(t->GetAttribute().colour);
    const QImage image = view->RenderActiveChart();
    ASSERT_FALSE(image.isNull());
    const PixelRect g = ImageGrid();
    const int row = g.top + g.Height() / 2;
    auto on = [&](double value) {
        const int col = g.left + static_cast<int>(value / 10 * g.Width());
        int best = 255;
        for (int dy = -2; dy <= 2; ++dy)
            best = std::min(best, ColourDistance(image.pixel(col, row + dy), colour));
        return best < 30;
    };
    EXPECT_TRUE(on(2.0));
    EXPECT_TRUE(on(8.5));
    // Between the points 4 and 7 nothing joins the two runs.
    EXPECT_FALSE(on(5.5));
    EXPECT_FALSE(on(4.6));
}

TEST_F(ChartPicture, EmptyViewAndEmptyCellHaveTheirColours) {
    CNewView empty;
    empty.resize(300, 200);
    empty.show();
    QApplication::processEvents();
    empty.Compose();
    const QImage& picture = empty.GetComposedImage();
    ASSERT_EQ(picture.size(), QSize(300, 200));
    for (QPoint p : {QPoint(0, 0), QPoint(150, 100), QPoint(299, 199)})
        EXPECT_EQ(QColor(picture.pixel(p)), CNewView::kNoChartColour);

    view->AddNewPlot();
    view->AddNewPlot();
    ASSERT_EQ(view->GetPlotCount(), 3);
    view->Compose();
    const PixelRect cell = view->GetEmptyCellRect();
    EXPECT_EQ(cell, (PixelRect{683, 384, 1366, 768}));
    const QImage& composed = view->GetComposedImage();
    EXPECT_EQ(QColor(composed.pixel(1000, 600)), CNewView::kEmptyCellColour);
    // The charts' own background beside it.
    EXPECT_EQ(QColor(composed.pixel(5, 5)), QColor(240, 240, 240));
}

TEST_F(ChartPicture, SmithAndLogMagTracesShowTheCircleAndTheRectangle) {
    Insert(MakeTrace(kPlotLogMag, {1e9, 2e9}, {100, 100}, 1e9, 2e9, -50, 50));
    Insert(MakeTrace(kPlotSmith, {0.0}, {0.0}, -1, 1, -1, 1));
    const QImage image = view->RenderActiveChart();
    const PixelRect g = ImageGrid();
    const int cx = g.left + g.Width() / 2;
    const int cy = g.top + g.Height() / 2;
    const int r = std::min(g.Width() / 2, g.Height() / 2);
    auto near = [&](int x, int y, const QColor& c) {
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::min(best, ColourDistance(image.pixel(x + dx, y + dy), c));
        return best < 20;
    };
    // The rectangle's frame, the circle's top and the Smith chart's horizontal axis.
    EXPECT_TRUE(near(g.left, cy + 7, QColor(208, 208, 208)));
    EXPECT_TRUE(near(cx, cy - r, kGridLine));
    EXPECT_TRUE(near(cx - r / 2, cy, kGridLine));
    // The rectangular grid's tenth lines run outside the circle too.
    EXPECT_TRUE(near(g.left + g.Width() / 10, g.top + 3, kGridLine));
}

TEST_F(ChartPicture, EmptyChartDrawsTheLogGridOfItsDefaultFormat) {
    CNewPlot* c = view->GetPlotView(0);
    CDisplayFormat* f = c->GetModel().GetDisplayFormat();
    f->SetLogX(true);
    f->GetScale()->xMin = 1e6;
    f->GetScale()->xMax = 1e9;
    f->GetScale()->yMin = 0;
    f->GetScale()->yMax = 1;
    const QImage image = view->RenderActiveChart();
    const PixelRect g = ImageGrid();
    const int row = g.top + g.Height() / 20; // between two horizontal lines
    auto lineNear = [&](double value) {
        const int x = g.left + static_cast<int>((std::log10(value) - 6) / 3 * g.Width());
        int best = 255;
        for (int dx = -1; dx <= 1; ++dx)
            best = std::min(best, ColourDistance(image.pixel(x + dx, row), kGridLine));
        return best < 20;
    };
    // Lines at i x 10^j: 2 MHz, 5 MHz, 10 MHz, 30 MHz, 100 MHz, 700 MHz.
    for (double v : {2e6, 5e6, 1e7, 3e7, 1e8, 7e8})
        EXPECT_TRUE(lineNear(v)) << v;
    // Halfway between 1 and 2 MHz on the log axis there is none.
    EXPECT_FALSE(lineNear(std::sqrt(2.0) * 1e6));
    // Without an active trace no axis texts: the tick column stays background.
    int dark = 0;
    const PixelRect ticks = c->GetLayout().ToDevice(c->GetLayout().yTicks);
    for (int y = ticks.top; y < ticks.bottom; ++y)
        for (int x = ticks.left; x < ticks.right; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0);
}

TEST_F(ChartPicture, OnlyDirtyLayersAreRedrawn) {
    CNewTrace* t = Insert(MakeTrace(kPlotLogMag, {1e9, 2e9}, {0, 0}, 1e9, 2e9, -50, 50));
    view->Compose();
    CPlotModel* c = view->GetPlot(0);
    EXPECT_EQ(c->GetDirtyLayers(), 0u);
    c->TurnMarkerOn(t->GetId(), 1, 1.5e9, false, false);
    EXPECT_EQ(c->GetDirtyLayers(), static_cast<unsigned>(CPlotModel::kLayer3));
    view->Compose();
    EXPECT_EQ(c->GetDirtyLayers(), 0u);
}

// The active trace of the active chart has the look of a two-pixel pen on its flat, steep and
// slanted parts alike; another trace keeps one pixel.
TEST_F(ChartPicture, TheActiveTraceIsTwoPixelsWideWhateverItsSlope) {
    // Flat at 0 dB to 1.4 GHz, up to 40 dB at once, flat again to 1.6 GHz, then down along a
    // slant to -40 dB at 2 GHz; the chart is 1-2 GHz, -50..50 dB.
    const std::vector<double> f{1e9, 1.4e9, 1.4e9, 1.6e9, 2e9};
    const std::vector<double> y{0, 0, 40, 40, -40};
    CNewTrace* active = Insert(MakeTrace(kPlotLogMag, f, y, 1e9, 2e9, -50, 50));
    const QColor colour = ToQColor(active->GetAttribute().colour);
    const PixelRect g = ImageGrid();
    const auto px = [&](double hz) { return g.left + (hz - 1e9) / 1e9 * g.Width(); };
    const auto py = [&](double db) { return g.bottom - (db + 50) / 100 * g.Height(); };
    // Of the pixels along a line through (x, y) in steps of (dx, dy), those of the trace.
    const auto across = [&](const QImage& image, int x, int y, int dx, int dy) {
        int n = 0;
        for (int k = -6; k <= 6; ++k)
            n += ColourDistance(image.pixel(x + k * dx, y + k * dy), colour) < 40;
        return n;
    };
    struct Part {
        const char* name;
        double hz, db; // a point of the part
        int dx, dy;    // the line across it
    } const parts[] = {
        {"flat", 1.2e9, 0, 0, 1},
        {"steep", 1.4e9, 20, 1, 0},
        {"slanted", 1.8e9, 0, 1, 0},
    };
    const QImage shown = view->RenderActiveChart();
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        const int x = static_cast<int>(std::lround(px(part.hz)));
        const int y = static_cast<int>(std::lround(py(part.db)));
        // Two pixels across; a slant may touch a third where its steps meet.
        EXPECT_GE(across(shown, x, y, part.dx, part.dy), 2);
        EXPECT_LE(across(shown, x, y, part.dx, part.dy), 3);
    }
    // A second trace made active takes the look; the first goes back to one pixel.
    Insert(MakeTrace(kPlotLogMag, {1e9, 2e9}, {-45, -45}, 1e9, 2e9, -50, 50));
    const QImage after = view->RenderActiveChart();
    EXPECT_EQ(across(after, static_cast<int>(std::lround(px(1.2e9))),
                     static_cast<int>(std::lround(py(0))), 0, 1),
              1);
}

TEST(TracePen, WidthFollowsActivityAndPointCount) {
    struct Case {
        int width;
        bool active;
        int points;
        int expected;
    } const cases[] = {{1, false, 100, 1},  {1, true, 100, 2},  {0, true, 100, 2},
                       {3, true, 6401, 6},  {3, true, 6402, 0}, {2, false, 6401, 2},
                       {2, false, 6402, 0}, {0, false, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TracePenWidth(c.width, c.active, c.points), c.expected)
            << c.width << " " << c.active << " " << c.points;
}

TEST(Jpeg, EncodesAtFullQualityAndRejectsANullImage) {
    QtApp();
    EXPECT_TRUE(EncodeJpeg(QImage()).empty());
    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(QColor(200, 10, 10));
    const auto bytes = EncodeJpeg(red);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPG"));
    EXPECT_LT(ColourDistance(back.pixel(10, 10), QColor(200, 10, 10)), 4);
}

} // namespace
} // namespace velloran::chart::test
