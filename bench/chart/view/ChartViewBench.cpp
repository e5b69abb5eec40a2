// Drawing speed of the chart view, off screen at 1366 x 768 on one core: the trace layer of a
// chart holding a 100,001-point trace next to a bare QPainter polyline of the same points
// into an image of the same size, and a full repaint of a 4 x 3 view of twelve charts.

#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewView.h"
#include "chart/view/geometry/TraceMapping.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"

#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "velloran-chart-view-bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct Sweep {
    std::vector<double> f, y;
};

Sweep MakeSweep(int n) {
    Sweep s;
    s.f.resize(n);
    s.y.resize(n);
    for (int i = 0; i < n; ++i) {
        s.f[i] = 1e9 + 1e9 * i / (n - 1);
        // A resonance-like curve with ripple, so that neighbouring points differ.
        s.y[i] = -20 + 15 * std::sin(i * 0.0007) + 3 * std::sin(i * 0.9);
    }
    return s;
}

std::unique_ptr<CNewTrace> MakeTrace(const Sweep& s) {
    auto t = std::make_unique<CNewTrace>();
    t->SetName("S21");
    t->SetDataKind(CNewTrace::kKindNetwork);
    t->SetPlotFormat(kPlotLogMag);
    t->SetValues(s.f, s.f, s.y);
    CScale* sc = t->GetDisplayFormat()->GetScale();
    sc->xMin = 1e9;
    sc->xMax = 2e9;
    sc->yMin = -50;
    sc->yMax = 10;
    t->SetShown(true);
    return t;
}

void TraceLayer100k(benchmark::State& state) {
    App();
    const Sweep s = MakeSweep(100001);
    CNewView view;
    view.resize(1366, 768);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    auto t = MakeTrace(s);
    view.InsertTrace(0, -1, t, true);
    CNewPlot* chart = view.GetPlotView(0);
    QImage layer(1366, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart->InvalidateTraces();
        QPainter p(&layer);
        chart->DrawLayer(2, p);
        benchmark::ClobberMemory();
    }
    GetScreenTraceMgr()->RemoveAll();
}
BENCHMARK(TraceLayer100k)->Unit(benchmark::kMillisecond);

void BarePolyline100k(benchmark::State& state) {
    App();
    const Sweep s = MakeSweep(100001);
    const PixelRect grid{200, 80, 1100, 700};
    QPolygonF points;
    points.reserve(static_cast<int>(s.f.size()));
    for (std::size_t i = 0; i < s.f.size(); ++i)
        points.append(QPointF(grid.left + (s.f[i] - 1e9) / 1e9 * grid.Width(),
                              grid.bottom - (s.y[i] + 50) / 60 * grid.Height()));
    QImage image(1366, 768, QImage::Format_ARGB32_Premultiplied);
    QPen pen(QColor(128, 0, 0), 0);
    pen.setCosmetic(true);
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(pen);
        p.drawPolyline(points.constData(), static_cast<int>(points.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BarePolyline100k)->Unit(benchmark::kMillisecond);

// The same points rounded to whole pixels, as the chart's mapping delivers them.
void BarePolylineWholePixels100k(benchmark::State& state) {
    App();
    const Sweep s = MakeSweep(100001);
    const PixelRect grid{200, 80, 1100, 700};
    QPolygon points;
    points.reserve(static_cast<int>(s.f.size()));
    for (std::size_t i = 0; i < s.f.size(); ++i)
        points.append(QPoint(
            static_cast<int>(std::lround(grid.left + (s.f[i] - 1e9) / 1e9 * grid.Width())),
            static_cast<int>(std::lround(grid.bottom - (s.y[i] + 50) / 60 * grid.Height()))));
    QImage image(1366, 768, QImage::Format_ARGB32_Premultiplied);
    QPen pen(QColor(128, 0, 0), 0);
    pen.setCosmetic(true);
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(pen);
        p.drawPolyline(points.constData(), static_cast<int>(points.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BarePolylineWholePixels100k)->Unit(benchmark::kMillisecond);

void FullRepaint4x3(benchmark::State& state) {
    App();
    const Sweep s = MakeSweep(1601);
    CNewView view;
    view.resize(1366, 768);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    for (int i = 1; i < 12; ++i)
        view.AddNewPlot();
    for (int i = 0; i < 12; ++i) {
        auto t = MakeTrace(s);
        view.InsertTrace(i, -1, t, true);
    }
    for (auto _ : state) {
        view.InvalidateAllPlots();
        view.Compose();
        benchmark::ClobberMemory();
    }
    GetScreenTraceMgr()->RemoveAll();
}
BENCHMARK(FullRepaint4x3)->Unit(benchmark::kMillisecond);

} // namespace
