// The trace layer's pictures read back: a jagged active trace of a few hundred to a thousand
// points keeps the two-pixel look whichever way the chart is painted, and a redraw after a
// change paints what a new view of the changed chart paints, or the same view with its layers
// made anew, even where the change leaves less drawn than before.

#include "chart/view/ChartFonts.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QPainter>
#include <algorithm>
#include <functional>
#include <map>

namespace velloran::chart::test {
namespace {

const QColor kGridLine(192, 192, 192);
const QColor kGridFrame(208, 208, 208);

// n points over 1-2 GHz, every other one 12 dB up: on a -50..50 dB grid of about 620 pixels
// each segment rises or falls some 75 pixels over one to three columns.
std::vector<double> Frequencies(int n) {
    return Linspace(1e9, 2e9, n);
}
std::vector<double> Jagged(int n, double offset) {
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        y[static_cast<std::size_t>(i)] = offset + 5 * std::sin(i * 0.01) + (i % 2 ? 12 : 0);
    return y;
}

class TraceLayerPicture : public ChartRegistries {
protected:
    void TearDown() override {
        views.clear();
        ChartRegistries::TearDown();
    }
    CNewView& NewView() {
        views.push_back(std::make_unique<CNewView>());
        CNewView& v = *views.back();
        v.resize(CNewView::kImageWidth, CNewView::kImageHeight);
        v.show();
        QApplication::processEvents();
        v.OnInitialUpdate();
        return v;
    }
    static CNewTrace* Insert(CNewView& v, std::unique_ptr<CNewTrace> t) {
        CNewTrace* raw = t.get();
        v.InsertTrace(0, -1, t, true);
        return raw;
    }
    std::vector<std::unique_ptr<CNewView>> views;
};

// Of a picture's grid, what the trace of colour c drew (within tolerance of c).
struct TracePixels {
    const QImage& image;
    QRect grid; // inside the frame
    QColor colour;
    int tolerance;
    bool At(int x, int y) const { return ColourDistance(image.pixel(x, y), colour) <= tolerance; }
};

// The two-pixel look of a steep jagged trace: every column holds some of it and touches the
// next (no gap), every row's stretches of it are at least two pixels long, it has no more
// pixels than most, and inside the grid there is nothing but white, the grid lines and the
// trace's colour.
void ExpectTwoPixelLook(const TracePixels& t, int most) {
    int columnsWithout = 0, gaps = 0;
    bool any = false;
    int beforeLo = 0, beforeHi = 0;
    for (int x = t.grid.left() + 3; x <= t.grid.right() - 3; ++x) {
        int lo = -1, hi = -1;
        for (int y = t.grid.top(); y <= t.grid.bottom(); ++y)
            if (t.At(x, y)) {
                lo = lo < 0 ? y : lo;
                hi = y;
            }
        if (lo < 0) {
            ++columnsWithout;
            any = false;
            continue;
        }
        if (any && (lo > beforeHi + 1 || hi < beforeLo - 1))
            ++gaps;
        any = true;
        beforeLo = lo;
        beforeHi = hi;
    }
    EXPECT_EQ(columnsWithout, 0);
    EXPECT_EQ(gaps, 0);

    // Stretches that end inside the grid's frame, in every row.
    std::map<int, int> runs; // length: how many
    for (int y = t.grid.top(); y <= t.grid.bottom(); ++y) {
        int start = -1;
        for (int x = t.grid.left(); x <= t.grid.right() + 1; ++x) {
            const bool on = x <= t.grid.right() && t.At(x, y);
            if (on && start < 0)
                start = x;
            if (on || start < 0)
                continue;
            if (start > t.grid.left() && x <= t.grid.right()) {
                ++runs[x - start];
            }
            start = -1;
        }
    }
    ASSERT_FALSE(runs.empty());
    EXPECT_GE(runs.begin()->first, 2) << "a stretch one pixel wide";

    // Not wider: two pixels a step along each segment's longer side at most.
    int drawn = 0;
    for (int y = t.grid.top(); y <= t.grid.bottom(); ++y)
        for (int x = t.grid.left(); x <= t.grid.right(); ++x)
            drawn += t.At(x, y);
    EXPECT_LE(drawn, most);

    int foreign = 0;
    for (int y = t.grid.top(); y <= t.grid.bottom(); ++y)
        for (int x = t.grid.left(); x <= t.grid.right(); ++x) {
            const QRgb p = t.image.pixel(x, y);
            if (!t.At(x, y) && ColourDistance(p, Qt::white) > t.tolerance &&
                ColourDistance(p, kGridLine) > t.tolerance &&
                ColourDistance(p, kGridFrame) > t.tolerance)
                ++foreign;
        }
    EXPECT_EQ(foreign, 0) << "blended or other colours inside the grid";
}

// Twice the steps of the one-pixel path through the points on grid g (1-2 GHz, -50..50 dB,
// rounded to whole pixels as the chart does): a steep segment takes a pixel a row, a flat one a
// pixel a column.
int TwiceTheSteps(const std::vector<double>& f, const std::vector<double>& y, const PixelRect& g) {
    int steps = 0;
    long px = 0, py = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const long x = std::lround(g.left + (f[i] - 1e9) / 1e9 * g.Width());
        const long v = std::lround(g.bottom - (y[i] + 50) / 100 * g.Height());
        if (i > 0)
            steps += static_cast<int>(std::max(std::labs(x - px), std::labs(v - py))) + 1;
        px = x;
        py = v;
    }
    return 2 * steps;
}

QRect Inside(const PixelRect& g) {
    return QRect(g.left + 1, g.top + 1, g.Width() - 2, g.Height() - 2);
}

TEST_F(TraceLayerPicture, AJaggedActiveTraceIsTwoPixelsWideAndWholeHoweverPainted) {
    for (int n : {300, 1000}) {
        SCOPED_TRACE(n);
        CNewView& v = NewView();
        const std::vector<double> f = Frequencies(n), y = Jagged(n, -20);
        CNewTrace* t = Insert(v, MakeTrace(kPlotLogMag, f, y, 1e9, 2e9, -50, 50));
        const QColor colour = ToQColor(t->GetAttribute().colour);
        CNewPlot* chart = v.GetPlotView(0);
        {
            SCOPED_TRACE("the window's layers");
            v.Compose();
            ExpectTwoPixelLook({v.GetComposedImage(), Inside(chart->GetGridRect()), colour, 0},
                               TwiceTheSteps(f, y, chart->GetGridRect()));
        }
        const PixelRect whole{0, 0, CNewView::kImageWidth, CNewView::kImageHeight};
        // The grid where the whole-picture drawing puts it.
        const PixelRect saved = chart->GetChartRect();
        chart->SetChartRect(whole.left, whole.top, whole.right, whole.bottom);
        const PixelRect g = chart->GetGridRect();
        const QRect grid = Inside(g);
        chart->SetChartRect(saved.left, saved.top, saved.right, saved.bottom);
        {
            SCOPED_TRACE("a picture of the chart");
            ExpectTwoPixelLook({v.RenderActiveChart(), grid, colour, 0}, TwiceTheSteps(f, y, g));
        }
        {
            // 16-bit pixels: the painter draws the lines itself.
            SCOPED_TRACE("a painter's own lines");
            QImage image(CNewView::kImageWidth, CNewView::kImageHeight, QImage::Format_RGB16);
            image.fill(Qt::white);
            QPainter p(&image);
            chart->DrawAll(p, whole);
            p.end();
            ExpectTwoPixelLook({image, grid, colour, 8}, TwiceTheSteps(f, y, g));
        }
    }
}

TEST_F(TraceLayerPicture, ARedrawAfterAChangePaintsWhatANewViewPaints) {
    const int n = 1000;
    const std::vector<double> f = Frequencies(n);
    CNewView& shown = NewView();
    CNewTrace* t = Insert(shown, MakeTrace(kPlotLogMag, f, Jagged(n, -20), 1e9, 2e9, -50, 50));
    shown.Compose();
    struct Change {
        const char* name;
        std::vector<double> y;
        double yMin, yMax;
    } const changes[] = {
        {"new values", Jagged(n, 10), -50, 50},
        {"another scale", Jagged(n, 10), -40, 60},
        {"back", Jagged(n, -20), -50, 50},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        t->SetValues(f, f, c.y);
        SetScale(*t, 1e9, 2e9, c.yMin, c.yMax);
        shown.GetPlotView(0)->InvalidateTraces();
        shown.Compose();
        CNewView& fresh = NewView();
        auto same = MakeTrace(kPlotLogMag, f, c.y, 1e9, 2e9, c.yMin, c.yMax);
        same->SetAttribute(t->GetAttribute());
        Insert(fresh, std::move(same));
        fresh.Compose();
        const QImage a = shown.GetComposedImage();
        const QImage b = fresh.GetComposedImage();
        ASSERT_EQ(a.size(), b.size());
        // All but the trace-name column, where the new trace's number differs.
        const PixelRect names = shown.GetPlotView(0)->GetTraceNameRect();
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differ += !names.Contains(x, y) && a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differ, 0);
        views.pop_back();
    }
}

// Pixels of a and b that differ, in all of them or within r only.
int Differing(const QImage& a, const QImage& b, const QRect& r = {}) {
    EXPECT_EQ(a.size(), b.size());
    const QRect in = r.isNull() ? a.rect() : r & a.rect();
    int differ = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

TEST_F(TraceLayerPicture, ARedrawWhereLessIsDrawnLeavesNothingOfTheLastOne) {
    const int n = 1000;
    const std::vector<double> f = Frequencies(n);
    CNewView& v = NewView();
    CNewTrace* b = Insert(v, MakeTrace(kPlotLogMag, f, Jagged(n, -35), 1e9, 2e9, -50, 50));
    b->SetName("a long name that wraps over a few lines of the column");
    CNewTrace* a = Insert(v, MakeTrace(kPlotLogMag, f, Jagged(n, -20), 1e9, 2e9, -50, 50));
    CPlotModel& model = v.GetPlotView(0)->GetModel();
    CLimitTestMgr& limits = *model.GetLimitTestSettings();
    limits.SetTestOn(a->GetChannel(), true);
    v.Compose();
    const int bId = b->GetId();
    std::unique_ptr<CNewTrace> removed;
    struct Change {
        const char* name;
        std::function<void()> apply;
    } const changes[] = {
        {"values in a smaller range",
         [&] { a->SetValues(f, f, std::vector<double>(static_cast<std::size_t>(n), -20.0)); }},
        {"values moved up", [&] { a->SetValues(f, f, Jagged(n, 25)); }},
        {"fewer points",
         [&] {
             const std::vector<double> f3 = Linspace(1.2e9, 1.4e9, 3);
             a->SetValues(f3, f3, {-10, 0, -5});
         }},
        {"a shorter name", [&] { b->SetName("b"); }},
        {"no limit test", [&] { limits.SetTestOn(a->GetChannel(), false); }},
        {"a hidden trace", [&] { b->SetShown(false); }},
        {"a removed trace", [&] { removed = v.RemoveTrace(0, bId, nullptr); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        v.GetPlotView(0)->InvalidateTraces();
        v.Compose();
        const QImage redrawn = v.GetComposedImage().copy();
        // Layers made anew hold nothing of an earlier drawing.
        v.resize(v.width() + 1, v.height());
        v.resize(v.width() - 1, v.height());
        v.Compose();
        EXPECT_EQ(Differing(redrawn, v.GetComposedImage()), 0);
    }
    ASSERT_NE(removed, nullptr);
}

TEST_F(TraceLayerPicture, TheLayerDrawnIntoAnotherOrAChangedImageIsWhole) {
    CNewView& v = NewView();
    const std::vector<double> f = Frequencies(1000);
    Insert(v, MakeTrace(kPlotLogMag, f, Jagged(1000, -20), 1e9, 2e9, -50, 50));
    CNewPlot* chart = v.GetPlotView(0);
    const PixelRect c = chart->GetChartRect();
    const QRect area(c.left, c.top, c.Width(), c.Height());
    const QSize size(v.width(), v.height());
    auto draw = [&](QImage& image) {
        chart->InvalidateTraces();
        QPainter p(&image);
        chart->DrawLayer(2, p);
    };
    QImage first(size, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::transparent);
    draw(first);
    const QImage whole = first.copy();
    {
        SCOPED_TRACE("the same image, untouched");
        draw(first);
        EXPECT_EQ(Differing(first, whole, area), 0);
    }
    {
        SCOPED_TRACE("the same image, filled");
        first.fill(Qt::red);
        draw(first);
        EXPECT_EQ(Differing(first, whole, area), 0);
    }
    {
        SCOPED_TRACE("the same image, painted over by another painter");
        {
            QPainter p(&first);
            p.fillRect(area, Qt::blue);
        }
        draw(first);
        EXPECT_EQ(Differing(first, whole, area), 0);
    }
    {
        SCOPED_TRACE("the same image, its pixels written");
        std::fill_n(reinterpret_cast<QRgb*>(first.bits()), first.width() * first.height(),
                    qRgb(0, 255, 0));
        draw(first);
        EXPECT_EQ(Differing(first, whole, area), 0);
    }
    {
        // Possibly where the first one was.
        SCOPED_TRACE("a new image");
        first = QImage();
        QImage second(size, QImage::Format_ARGB32_Premultiplied);
        second.fill(Qt::red);
        draw(second);
        EXPECT_EQ(Differing(second, whole, area), 0);
    }
    {
        SCOPED_TRACE("a copy of it");
        QImage third(size, QImage::Format_ARGB32_Premultiplied);
        third.fill(Qt::red);
        draw(third);
        QImage copy = third;
        copy.fill(Qt::blue);
        draw(copy);
        EXPECT_EQ(Differing(copy, whole, area), 0);
    }
}

} // namespace
} // namespace velloran::chart::test
