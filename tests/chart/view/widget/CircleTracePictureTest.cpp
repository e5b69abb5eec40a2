// Polar and Smith traces read back pixel by pixel: the chart draws exactly the one-pixel
// polyline through every point at the pixel the chart's closed form puts it (value times the
// factor, truncated to a logical unit, over the radius about the grid's centre, rounded),
// whether the points crowd into few pixels, jump from pixel to pixel, leave the circle or
// break at a point that is not a number.

#include "chart/view/ChartFonts.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace velloran::chart::test {
namespace circle_trace_picture {

// n points of a spiral from radius r0 to r1 over turns turns, with ripple of amplitude ripple
// from point to point; the point at index gap (if any) is not a number.
struct Spiral {
    std::vector<double> re, im;
};
Spiral MakeSpiral(int n, double r0, double r1, double turns, double ripple, int gap = -1) {
    Spiral s;
    for (int i = 0; i < n; ++i) {
        const double k = static_cast<double>(i) / (n - 1);
        const double r = r0 + (r1 - r0) * k + ripple * std::sin(i * 0.9);
        const double a = 2 * std::numbers::pi * turns * k;
        s.re.push_back(i == gap ? std::nan("") : r * std::cos(a));
        s.im.push_back(r * std::sin(a));
    }
    return s;
}

class CircleTracePicture : public ChartRegistries {
protected:
    void TearDown() override {
        view.reset();
        ChartRegistries::TearDown();
    }
    // A new view whose one chart holds t, active.
    void ShowOnly(std::unique_ptr<CNewTrace> t) {
        view = std::make_unique<CNewView>();
        view->resize(CNewView::kImageWidth, CNewView::kImageHeight);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        view->InsertTrace(0, -1, t, true);
    }
    // The grid where the chart's 1366 x 768 picture puts it.
    PixelRect ImageGrid() {
        CNewPlot* c = view->GetPlotView(0);
        const PixelRect saved = c->GetChartRect();
        c->SetChartRect(0, 0, CNewView::kImageWidth, CNewView::kImageHeight);
        const PixelRect g = c->GetGridRect();
        c->SetChartRect(saved.left, saved.top, saved.right, saved.bottom);
        return g;
    }
    std::unique_ptr<CNewView> view;
};

TEST_F(CircleTracePicture, EveryPointIsDrawnWhereTheClosedFormPutsIt) {
    // More than 6401 points: a one-pixel line even as the active trace.
    const int n = 20001;
    struct Case {
        const char* what;
        int format;
        Spiral points;
    } const cases[] = {
        {"smooth Smith spiral, many points a pixel", kPlotSmith,
         MakeSpiral(n, 0.95, 0.35, 6.4, 0.0)},
        {"rippled Smith spiral, a pixel or more apart", kPlotSmith,
         MakeSpiral(n, 0.95, 0.35, 6.4, 0.02)},
        {"polar spiral leaving the circle, broken once", kPlotPolar,
         MakeSpiral(n, 0.2, 1.6, 3, 0.01, n / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = MakeTrace(c.format, c.points.re, c.points.im, -1, 1, -1, 1);
        const CNewTrace* t = made.get();
        ShowOnly(std::move(made));
        const QColor colour = ToQColor(t->GetAttribute().colour);
        const QImage chart = view->RenderActiveChart();
        ASSERT_FALSE(chart.isNull());

        // A unit chart: 1000 logical units to the radius; every value held within -1 ... 1.
        const PixelRect g = ImageGrid();
        const int r = std::min(g.Width() / 2, g.Height() / 2);
        const int cx = g.left + g.Width() / 2;
        const int cy = g.top + g.Height() / 2;
        auto pixel = [&](double v, int centre, int sign) {
            const double logical = std::trunc(std::clamp(v, -1.0, 1.0) * 1000);
            return static_cast<int>(std::lround(centre + sign * logical * r / 1000));
        };
        QImage expected(chart.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            QPen pen(colour, 0);
            pen.setCosmetic(true);
            p.setPen(pen);
            QPolygon run;
            auto flush = [&] {
                if (!run.isEmpty())
                    p.drawPolyline(run);
                run.clear();
            };
            for (std::size_t i = 0; i < c.points.re.size(); ++i) {
                if (std::isnan(c.points.re[i])) {
                    flush();
                    continue;
                }
                // Qt's one-pixel polyline leaves out its first pixel after a repeat of it.
                const QPoint d(pixel(c.points.re[i], cx, 1), pixel(c.points.im[i], cy, -1));
                if (run.isEmpty() || run.back() != d)
                    run << d;
            }
            flush();
        }
        // Inside the grid, the trace's colour where the closed form's polyline is, and only
        // there (the grid's own lines lie beneath it).
        int drawn = 0, differ = 0;
        for (int y = g.top; y < g.bottom; ++y)
            for (int x = g.left; x < g.right; ++x) {
                const bool want = QColor(expected.pixel(x, y)) == colour;
                const bool got = QColor(chart.pixel(x, y)) == colour;
                drawn += want;
                differ += want != got;
            }
        EXPECT_GT(drawn, 2000);
        EXPECT_EQ(differ, 0);
    }
}

} // namespace circle_trace_picture
} // namespace velloran::chart::test
