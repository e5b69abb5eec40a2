// Traces on logarithmic axes, rendered off screen: where a logarithmic axis puts each point
// against a linear axis of the logarithms, and a redraw after the values changed in place.

#include "chart/view/ChartFonts.h"
#include "chart/view/NewView.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

namespace velloran::chart::test {
namespace {

// A dense, rippled sweep over three decades, log-spaced.
struct Sweep {
    std::vector<double> f, y;
};

Sweep MakeSweep(int n, double phase) {
    Sweep s;
    for (int i = 0; i < n; ++i) {
        s.f.push_back(std::pow(10.0, 6.0 + 3.0 * i / (n - 1)));
        s.y.push_back(1.0 + 0.9 * std::sin(i * 0.37 + phase) * std::cos(i * 0.011));
    }
    return s;
}

std::vector<double> Log10Of(const std::vector<double>& v) {
    std::vector<double> out;
    for (double x : v)
        out.push_back(std::log10(x));
    return out;
}

class ChartLogAxis : public ChartRegistries {
protected:
    // The trace's own pixels inside the grid of a fresh view drawing only trace: a mask
    // of where its colour is.
    std::vector<bool> TracePixels(std::unique_ptr<CNewTrace> trace) {
        CNewView view;
        view.resize(CNewView::kImageWidth, CNewView::kImageHeight);
        view.show();
        QApplication::processEvents();
        view.OnInitialUpdate();
        CNewTrace* t = trace.get();
        view.InsertTrace(0, -1, trace, true);
        return Mask(view, *t);
    }
    // Inside the grid only: the trace's name elsewhere is drawn in its colour too.
    static std::vector<bool> Mask(CNewView& view, const CNewTrace& t) {
        const QImage image = view.RenderActiveChart();
        EXPECT_FALSE(image.isNull());
        CNewPlot* c = view.GetPlotView(0);
        const PixelRect saved = c->GetChartRect();
        c->SetChartRect(0, 0, image.width(), image.height());
        const PixelRect g = c->GetGridRect();
        c->SetChartRect(saved.left, saved.top, saved.right, saved.bottom);
        const QRgb colour = ToQColor(t.GetAttribute().colour).rgb();
        std::vector<bool> mask;
        std::size_t count = 0;
        for (int y = g.top - 1; y <= g.bottom + 1; ++y)
            for (int x = g.left; x <= g.right; ++x) {
                const bool on = (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
                mask.push_back(on);
                count += on ? 1 : 0;
            }
        EXPECT_GT(count, 500u) << "the trace drew next to nothing";
        return mask;
    }
};

struct LogCase {
    const char* what;
    bool logX, logY;
};

// A logarithmic axis draws each point where a linear axis over the logarithms of the limits
// draws the logarithm of the point: the same pixels, on x, on y and on both.
TEST_F(ChartLogAxis, LogarithmicAxesDrawWhereLinearAxesOfTheLogarithmsDo) {
    const LogCase cases[] = {{"log x", true, false}, {"log y", false, true}, {"both", true, true}};
    const Sweep s = MakeSweep(20001, 0.0);
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.what);
        const double yMin = 0.05, yMax = 2.5;
        auto logTrace = MakeTrace(kPlotReal, s.f, s.y, 1e6, 1e9, yMin, yMax);
        logTrace->GetDisplayFormat()->SetLogX(c.logX);
        logTrace->GetDisplayFormat()->SetLogY(c.logY);
        const std::vector<double> x = c.logX ? Log10Of(s.f) : s.f;
        const std::vector<double> y = c.logY ? Log10Of(s.y) : s.y;
        auto linear = MakeTrace(kPlotReal, x, y, c.logX ? std::log10(1e6) : 1e6,
                                c.logX ? std::log10(1e9) : 1e9,
                                c.logY ? std::log10(yMin) : yMin, c.logY ? std::log10(yMax) : yMax);
        EXPECT_TRUE(TracePixels(std::move(logTrace)) == TracePixels(std::move(linear)));
    }
}

// Values changed in place (same count, same lists' storage) are drawn anew on the next
// redraw, as a fresh chart of the new values draws them.
TEST_F(ChartLogAxis, ValuesChangedInPlaceAreDrawnAnew) {
    const Sweep before = MakeSweep(5001, 0.0);
    const Sweep after = MakeSweep(5001, 1.3);
    CNewView view;
    view.resize(CNewView::kImageWidth, CNewView::kImageHeight);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    auto trace = MakeTrace(kPlotReal, before.f, before.y, 1e6, 1e9, 0.05, 2.5);
    trace->GetDisplayFormat()->SetLogX(true);
    trace->GetDisplayFormat()->SetLogY(true);
    CNewTrace* t = trace.get();
    view.InsertTrace(0, -1, trace, true);
    const std::vector<bool> first = Mask(view, *t);

    std::vector<double> shifted = after.f;
    for (double& f : shifted)
        f *= 1.7; // other frequencies, same count
    ASSERT_TRUE(t->SetValues(shifted, shifted, after.y));
    view.InvalidateAllPlots();
    const std::vector<bool> redrawn = Mask(view, *t);

    auto fresh = MakeTrace(kPlotReal, shifted, after.y, 1e6, 1e9, 0.05, 2.5);
    fresh->GetDisplayFormat()->SetLogX(true);
    fresh->GetDisplayFormat()->SetLogY(true);
    EXPECT_FALSE(redrawn == first);
    EXPECT_TRUE(redrawn == TracePixels(std::move(fresh)));
}

} // namespace
} // namespace velloran::chart::test
