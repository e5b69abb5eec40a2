// Drawing speed of the chart view, off screen at 1366 x 768 on one core: the trace layer of a
// chart holding a 100,001-point trace next to a bare QPainter polyline of the same points
// into an image of the same size, for a linear frequency axis, a logarithmic one and a Smith
// chart; the active trace of the active chart (its two-pixel look) at 1,000, 6,401, 10,000 and
// 100,000 points next to a bare one-pixel polyline of the same points; a frame of a window
// being resized (the view's resize and its paint) and the view's paint of the traces after a
// paint of the markers, next to the same bare polylines; and a full repaint of a 4 x 3 view of
// twelve charts.

#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewView.h"
#include "chart/view/geometry/TraceMapping.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"

#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QResizeEvent>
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

// The same sweep on a logarithmic frequency axis.
std::unique_ptr<CNewTrace> MakeLogTrace(const Sweep& s) {
    auto t = MakeTrace(s);
    t->GetDisplayFormat()->SetLogX(true);
    return t;
}

// A spiral inside the unit circle, with ripple (or smooth, as a dense measurement of a
// low-noise device is), as reflection coefficients on a Smith chart.
std::unique_ptr<CNewTrace> MakeSmithTrace(const Sweep& s, double ripple = 0.02) {
    const std::size_t n = s.f.size();
    std::vector<double> re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double k = static_cast<double>(i) / static_cast<double>(n - 1);
        const double r = 0.95 - 0.6 * k + ripple * std::sin(i * 0.9);
        re[i] = r * std::cos(40 * k);
        im[i] = r * std::sin(40 * k);
    }
    auto t = std::make_unique<CNewTrace>();
    t->SetName("S11");
    t->SetDataKind(CNewTrace::kKindNetwork);
    t->SetPlotFormat(kPlotSmith);
    t->SetValues(s.f, re, im);
    CScale* sc = t->GetDisplayFormat()->GetScale();
    sc->xMax = 1;
    sc->yMax = 1;
    t->SetShown(true);
    return t;
}

// The trace layer of one chart holding trace, redrawn.
void RedrawTraceLayer(benchmark::State& state, std::unique_ptr<CNewTrace> t) {
    CNewView view;
    view.resize(1366, 768);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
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

// A bare polyline of points (device pixels, whole or not) into an image of the chart's size.
template <typename Polygon> void DrawBarePolyline(benchmark::State& state, const Polygon& points) {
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

// The chart's grid in device pixels, where the bare polylines map their points.
const PixelRect kGrid{200, 80, 1100, 700};

// The sweep's points on a linear 1-2 GHz, -50 to 10 dB kGrid.
QPolygonF LinearPolyline(const Sweep& s) {
    QPolygonF points;
    points.reserve(static_cast<int>(s.f.size()));
    for (std::size_t i = 0; i < s.f.size(); ++i)
        points.append(QPointF(kGrid.left + (s.f[i] - 1e9) / 1e9 * kGrid.Width(),
                              kGrid.bottom - (s.y[i] + 50) / 60 * kGrid.Height()));
    return points;
}

// The trace's points on the unit circle inscribed in the kGrid.
QPolygonF SmithPolyline(const CNewTrace& t) {
    const double r = std::min(kGrid.Width(), kGrid.Height()) / 2.0;
    const double cx = kGrid.left + kGrid.Width() / 2.0, cy = kGrid.top + kGrid.Height() / 2.0;
    QPolygonF points;
    points.reserve(static_cast<int>(t.GetXValues().size()));
    for (std::size_t i = 0; i < t.GetXValues().size(); ++i)
        points.append(QPointF(cx + t.GetXValues()[i] * r, cy - t.GetYValues()[i] * r));
    return points;
}

void TraceLayerLog100k(benchmark::State& state) {
    App();
    RedrawTraceLayer(state, MakeLogTrace(MakeSweep(100001)));
}
BENCHMARK(TraceLayerLog100k)->Unit(benchmark::kMillisecond);

void BarePolylineLog100k(benchmark::State& state) {
    App();
    const Sweep s = MakeSweep(100001);
    const double x0 = std::log10(1e9), x1 = std::log10(2e9);
    QPolygonF points;
    points.reserve(static_cast<int>(s.f.size()));
    for (std::size_t i = 0; i < s.f.size(); ++i)
        points.append(QPointF(kGrid.left + (std::log10(s.f[i]) - x0) / (x1 - x0) * kGrid.Width(),
                              kGrid.bottom - (s.y[i] + 50) / 60 * kGrid.Height()));
    DrawBarePolyline(state, points);
}
BENCHMARK(BarePolylineLog100k)->Unit(benchmark::kMillisecond);

void TraceLayerSmith100k(benchmark::State& state) {
    App();
    RedrawTraceLayer(state, MakeSmithTrace(MakeSweep(100001)));
}
BENCHMARK(TraceLayerSmith100k)->Unit(benchmark::kMillisecond);

void BarePolylineSmith100k(benchmark::State& state) {
    App();
    DrawBarePolyline(state, SmithPolyline(*MakeSmithTrace(MakeSweep(100001))));
}
BENCHMARK(BarePolylineSmith100k)->Unit(benchmark::kMillisecond);

void TraceLayerSmoothSmith100k(benchmark::State& state) {
    App();
    RedrawTraceLayer(state, MakeSmithTrace(MakeSweep(100001), 0.0));
}
BENCHMARK(TraceLayerSmoothSmith100k)->Unit(benchmark::kMillisecond);

void BarePolylineSmoothSmith100k(benchmark::State& state) {
    App();
    DrawBarePolyline(state, SmithPolyline(*MakeSmithTrace(MakeSweep(100001), 0.0)));
}
BENCHMARK(BarePolylineSmoothSmith100k)->Unit(benchmark::kMillisecond);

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
    DrawBarePolyline(state, LinearPolyline(MakeSweep(100001)));
}
BENCHMARK(BarePolyline100k)->Unit(benchmark::kMillisecond);

// The same points rounded to whole pixels, as the chart's mapping delivers them.
void BarePolylineWholePixels100k(benchmark::State& state) {
    App();
    const Sweep s = MakeSweep(100001);
    QPolygon points;
    points.reserve(static_cast<int>(s.f.size()));
    for (std::size_t i = 0; i < s.f.size(); ++i)
        points.append(QPoint(
            static_cast<int>(std::lround(kGrid.left + (s.f[i] - 1e9) / 1e9 * kGrid.Width())),
            static_cast<int>(std::lround(kGrid.bottom - (s.y[i] + 50) / 60 * kGrid.Height()))));
    DrawBarePolyline(state, points);
}
BENCHMARK(BarePolylineWholePixels100k)->Unit(benchmark::kMillisecond);

// The active trace of the active chart, jagged as a noisy measurement, at state.range(0) points.
void ActiveTraceLayer(benchmark::State& state) {
    App();
    RedrawTraceLayer(state, MakeTrace(MakeSweep(static_cast<int>(state.range(0)))));
}
BENCHMARK(ActiveTraceLayer)
    ->Arg(2)
    ->Arg(1000)
    ->Arg(6401)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Its peer: a bare one-pixel polyline of the same points, mapped as the chart maps them.
void ActiveTraceBarePolyline(benchmark::State& state) {
    App();
    DrawBarePolyline(state, LinearPolyline(MakeSweep(static_cast<int>(state.range(0)))));
}
BENCHMARK(ActiveTraceBarePolyline)
    ->Arg(1000)
    ->Arg(6401)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(100001)
    ->Unit(benchmark::kMillisecond);

// A view of one chart whose active trace has n points, laid out and painted once.
struct OneChartView {
    explicit OneChartView(int n) {
        view.resize(1366, 768);
        view.show();
        QApplication::processEvents();
        view.OnInitialUpdate();
        auto t = MakeTrace(MakeSweep(n));
        view.InsertTrace(0, -1, t, true);
        view.Compose();
    }
    ~OneChartView() { GetScreenTraceMgr()->RemoveAll(); }
    CNewView view;
};

// One frame of a window dragged to another size: the view's resize, then its paint (the
// relayout redraws every layer of the chart). It alternates between two sizes a few pixels
// apart, as a drag's steps are.
void ResizeFrame(benchmark::State& state) {
    App();
    OneChartView v(static_cast<int>(state.range(0)));
    const QSize sizes[] = {QSize(1366, 768), QSize(1358, 762)};
    int k = 0;
    for (auto _ : state) {
        QResizeEvent resize(sizes[(k + 1) % 2], sizes[k % 2]);
        ++k;
        QApplication::sendEvent(&v.view, &resize);
        v.view.Compose();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ResizeFrame)->Arg(6401)->Arg(100001)->Unit(benchmark::kMillisecond);

// The paint that redraws the traces after another paint (a marker's), timed alone.
void TraceRepaintAfterOtherPaint(benchmark::State& state) {
    App();
    OneChartView v(static_cast<int>(state.range(0)));
    CNewPlot* chart = v.view.GetPlotView(0);
    for (auto _ : state) {
        state.PauseTiming();
        chart->InvalidateMarkers();
        v.view.Compose();
        state.ResumeTiming();
        chart->InvalidateTraces();
        v.view.Compose();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TraceRepaintAfterOtherPaint)->Arg(1000)->Unit(benchmark::kMillisecond);

// The paint of the view's layers alone, nothing to redraw: what every paint costs besides.
void ComposeOnly(benchmark::State& state) {
    App();
    OneChartView v(1000);
    for (auto _ : state) {
        v.view.Compose();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ComposeOnly)->Unit(benchmark::kMillisecond);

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
