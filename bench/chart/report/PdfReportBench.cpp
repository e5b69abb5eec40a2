// The PDF report of one channel with four chart pictures (1366 x 768 JPEG files, as the
// charts make them) and a 1,601-point data table.

#include "chart/report/PdfReport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

std::vector<std::uint8_t> ChartLikeJpeg(int shift) {
    QImage image(1366, 768, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::lightGray, 1));
    for (int x = 100; x < 1300; x += 120) {
        p.drawLine(x, 50, x, 700);
    }
    p.setPen(QPen(Qt::blue, 2));
    QPolygonF curve;
    for (int x = 100; x < 1300; ++x) {
        curve << QPointF(x, 400 + 200 * std::sin((x + shift * 50) / 90.0));
    }
    p.drawPolyline(curve);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return {bytes.begin(), bytes.end()};
}

void BM_PdfReportOneChannelFourCharts(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("velloran-report-bench-" + std::to_string(getpid()) + ".pdf");
    CReportSettings settings;
    CChannelReportData r;
    r.channelNumber = 1;
    r.reportPath = path.string();
    r.frequencyUnit = "GHz";
    r.settingsLabels = {"Instrument", "Frequency", "Number of Points"};
    r.settingsValues = {"Trekla T4428W", "8.20 GHz ~ 12.40 GHz", "1601"};
    for (int i = 0; i < 1601; ++i) {
        r.frequencies.push_back(8.2e9 + i * 4.2e9 / 1600);
        r.epsReal.push_back(2.5);
        r.epsImag.push_back(0.05);
        r.muReal.push_back(1.0);
        r.muImag.push_back(0.0);
    }
    for (int k = 0; k < 4; ++k) {
        r.images.push_back(ChartLikeJpeg(k));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(velloran::report::WritePdfReportByChannel(settings, {&r}));
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdfReportOneChannelFourCharts)->Unit(benchmark::kMillisecond);

} // namespace
