// The PDF report of one channel with four chart pictures (1366 x 768 JPEG files, as the
// charts make them) and a 1,601-point data table.

#include "chart/report/PdfReport.h"

#include <hpdf.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

// Measures the time to write a one-channel PDF report and, as a yardstick, the time to draw a
// similar document straight through libharu. Both benchmarks build the same record before timing
// starts, with pictures drawn and JPEG-encoded in memory, so that cost stays out of the results.
// Each iteration then writes a complete document to a temporary path that is removed after the
// loop. Both report their page count as a counter, which shows whether the two outputs are
// comparable.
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
    // The curve has 1,200 points and swings between y = 200 and 600, inside the grid lines. Each
    // step of shift moves the phase by 50/90, about 0.56 radians, so the four pictures differ.
    for (int x = 100; x < 1300; ++x) {
        curve << QPointF(x, 400 + 200 * std::sin((x + shift * 50) / 90.0));
    }
    p.drawPolyline(curve);
    // Painting must end before the image is saved, since the painter is still active on it until
    // then.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return {bytes.begin(), bytes.end()};
}

// The record both benchmarks write.
CChannelReportData Record(const std::filesystem::path& path) {
    CChannelReportData r;
    r.channelNumber = 1;
    r.reportPath = path.string();
    r.frequencyUnit = "GHz";
    r.settingsLabels = {"Instrument", "Frequency", "Number of Points"};
    r.settingsValues = {"Trekla T4428W", "8.20 GHz ~ 12.40 GHz", "1601"};
    // 1,601 points make 1,600 steps of 2.625 MHz: i = 0 gives 8.2 GHz and i = 1600 gives 12.4 GHz.
    // The five vectors must stay equally long, because the plain writer indexes the columns by the
    // frequency's position.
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
    return r;
}

std::filesystem::path BenchPath(const char* name) {
    // The process id keeps benchmark processes running side by side from sharing a file.
    return std::filesystem::temp_directory_path() /
           (std::string(name) + std::to_string(getpid()) + ".pdf");
}

void BM_PdfReportOneChannelFourCharts(benchmark::State& state) {
    const auto path = BenchPath("velloran-report-bench-");
    CReportSettings settings;
    const CChannelReportData r = Record(path);
    int pages = 0;
    for (auto _ : state) {
        const auto result = velloran::report::WritePdfReportByChannel(settings, {&r});
        pages = result.pages;
        benchmark::DoNotOptimize(result);
    }
    state.counters["pages"] = pages;
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdfReportOneChannelFourCharts)->Unit(benchmark::kMillisecond);

// The peer: the same pages written the way a plain libharu program writes them, with the same
// embedded fonts, pictures, rules and table cells (one text object a page, each cell placed
// with TextOut), saved to a file. What the report costs above this is its own.
std::string Number(double value) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // to_chars writes no terminating zero, so the string's length comes from end.ptr. With six
    // decimals 12.4 becomes "12.400000", far below the 64 characters available.
    return std::string(buffer, end.ptr);
}

void BM_PlainLibharuSamePages(benchmark::State& state) {
    const auto path = BenchPath("velloran-plain-libharu-");
    const CChannelReportData r = Record(path);
    const std::string fonts = "/usr/share/fonts/truetype/liberation/";
    int pages = 0;
    for (auto _ : state) {
        // Fonts, pages and images belong to their document, so each iteration loads them again and
        // HPDF_Free releases them together.
        HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
        HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
        HPDF_Font regular = HPDF_GetFont(
            pdf, HPDF_LoadTTFontFromFile(pdf, (fonts + "LiberationSerif-Regular.ttf").c_str(),
                                         HPDF_TRUE),
            nullptr);
        HPDF_Font bold = HPDF_GetFont(
            pdf, HPDF_LoadTTFontFromFile(pdf, (fonts + "LiberationSerif-Bold.ttf").c_str(),
                                         HPDF_TRUE),
            nullptr);
        // Pages are kept so that the last pass can return to them once their number is known.
        std::vector<HPDF_Page> all;
        auto page = [&] {
            HPDF_Page p = HPDF_AddPage(pdf);
            HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
            all.push_back(p);
            return p;
        };
        // Path drawing is not allowed inside a text object, so rule must be called outside
        // BeginText and EndText, while text must be called between them.
        auto rule = [](HPDF_Page p, double x0, double x1, double y) {
            HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(x0), static_cast<HPDF_REAL>(y));
            HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y));
            HPDF_Page_Stroke(p);
        };
        auto text = [](HPDF_Page p, double x, double y, const std::string& t) {
            HPDF_Page_TextOut(p, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), t.c_str());
        };
        // The settings page.
        HPDF_Page p = page();
        const double w = HPDF_Page_GetWidth(p);
        const double h = HPDF_Page_GetHeight(p);
        double y = 0.75 * h;
        for (std::size_t i = 0; i < r.settingsLabels.size(); ++i) {
            rule(p, 0.13 * w, 0.87 * w, y);
            // PDF coordinates grow upwards from the bottom of the page, so moving down subtracts.
            // A settings row takes 16 + 6 = 22 points.
            y -= 16;
            HPDF_Page_BeginText(p);
            HPDF_Page_SetFontAndSize(p, bold, 11);
            text(p, 0.13 * w + 5, y, r.settingsLabels[i]);
            HPDF_Page_SetFontAndSize(p, regular, 11);
            text(p, 0.4 * w, y, r.settingsValues[i]);
            HPDF_Page_EndText(p);
            y -= 6;
        }
        // Two pictures a page.
        for (std::size_t i = 0; i < r.images.size(); ++i) {
            // Even indexes start a page: pictures 0 and 1 share one, 2 and 3 the next.
            if (i % 2 == 0) {
                p = page();
                y = 0.9 * h;
            }
            HPDF_Image image = HPDF_LoadJpegImageFromMem(
                pdf, r.images[i].data(), static_cast<HPDF_UINT>(r.images[i].size()));
            const double width = w - 60;
            const double height = width * 320 / 600;
            // DrawImage takes the lower left corner, so y drops by the picture's height and a gap
            // before drawing. On A4 that is about 285 + 17 points, and two pictures fit below 0.9
            // of the page height.
            y -= height + 0.02 * h;
            HPDF_Page_DrawImage(p, image, 30, static_cast<HPDF_REAL>(y),
                                static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height));
        }
        // The data table, as many rows a page as the report puts there.
        std::size_t j = 0;
        const std::vector<double>* columns[4] = {&r.epsReal, &r.epsImag, &r.muReal, &r.muImag};
        while (j < r.frequencies.size()) {
            p = page();
            HPDF_Page_BeginText(p);
            HPDF_Page_SetFontAndSize(p, regular, 9);
            // The width of "M" serves as the unit for row spacing, and it depends on the font and
            // size set just before.
            HPDF_REAL m = HPDF_Page_TextWidth(p, "M");
            y = 0.94 * h - 2.5 * m - 5 - m - 0.01 * h;
            text(p, 0.065 * w, y, "Frequency(GHz)");
            // The room is tested before y moves down for the row. j carries over between pages, so
            // the next page continues where this one stopped.
            while (j < r.frequencies.size() && y - m > 0.08 * h) {
                y -= 1.5 * m;
                text(p, 0.065 * w, y, Number(r.frequencies[j] / 1e9));
                for (int c = 0; c < 4; ++c) {
                    // Column 0 starts at 0.239 of the width and column 3 at 0.761, after the
                    // frequency at 0.065.
                    text(p, (0.065 + 0.174 * (c + 1)) * w, y, Number((*columns[c])[j]));
                }
                ++j;
            }
            HPDF_Page_EndText(p);
        }
        // Frame, title and page number on every page.
        for (std::size_t k = 0; k < all.size(); ++k) {
            HPDF_Page q = all[k];
            // The frame starts 20 points from the bottom and its top edge lies at 0.94 of the
            // height, which leaves the title at 0.97 above it.
            HPDF_Page_Rectangle(q, 20, 20, static_cast<HPDF_REAL>(w - 40),
                                static_cast<HPDF_REAL>(h - 20 - 0.06 * h));
            HPDF_Page_Stroke(q);
            HPDF_Page_BeginText(q);
            HPDF_Page_SetFontAndSize(q, bold, 14);
            text(q, w / 2 - 60, 0.97 * h, "Measurement Report");
            HPDF_Page_SetFontAndSize(q, regular, 9);
            text(q, 0.9 * w, 0.04 * h,
                 std::to_string(k + 1) + " of " + std::to_string(all.size()));
            HPDF_Page_EndText(q);
        }
        pages = static_cast<int>(all.size());
        HPDF_SaveToFile(pdf, path.string().c_str());
        HPDF_Free(pdf);
    }
    state.counters["pages"] = pages;
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlainLibharuSamePages)->Unit(benchmark::kMillisecond);

} // namespace
