// Printing the active chart into a PDF file, checked with poppler's tools.

#include "chart/view/ChartFonts.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace velloran::chart::test {
namespace {

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Page size:      841.89 x 595.276 pts (A4)" -> width and height in points.
QSizeF PageSize(const QString& info) {
    for (const QString& line : info.split('\n')) {
        if (!line.startsWith("Page size:"))
            continue;
        const QStringList parts = line.mid(10).simplified().split(' ');
        if (parts.size() >= 3)
            return {parts[0].toDouble(), parts[2].toDouble()};
    }
    return {};
}

struct PageCase {
    const char* what;
    QPageLayout::Orientation orientation;
    double pointsWide, pointsHigh;
};

class ChartPrint : public ChartRegistries, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ChartPrint, ActiveChartFillsThePageWidthAtMostGoldenHigh) {
    const PageCase& c = GetParam();
    CNewView view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    auto t =
        MakeTrace(kPlotLogMag, Linspace(1e9, 2e9, 11), Linspace(-10, 10, 11), 1e9, 2e9, -50, 50);
    view.InsertTrace(0, -1, t, true);

    QTemporaryDir dir;
    const QString path = dir.filePath("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(c.orientation);
    ASSERT_TRUE(view.PrintActiveChart(printer));

    const QSizeF page = PageSize(RunTool("pdfinfo", {path}));
    EXPECT_NEAR(page.width(), c.pointsWide, 1.0);
    EXPECT_NEAR(page.height(), c.pointsHigh, 1.0);
    // One picture of the chart, 1366 x 768 pixels.
    const QStringList rows = RunTool("pdfimages", {"-list", path}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString(); // two header lines, one image
    const QStringList cols = rows[2].simplified().split(' ');
    ASSERT_GE(cols.size(), 5);
    EXPECT_EQ(cols[3].toInt(), 1366);
    EXPECT_EQ(cols[4].toInt(), 768);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ChartPrint,
    ::testing::Values(PageCase{"landscape", QPageLayout::Landscape, 841.89, 595.28},
                      PageCase{"portrait", QPageLayout::Portrait, 595.28, 841.89}));

// A light grey pixel of a grid line, neither the white page nor a trace's colour.
bool IsGrey(QRgb px) {
    const int r = qRed(px), g = qGreen(px), b = qBlue(px);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 10 && r >= 140 && r <= 228;
}
bool IsWhite(QRgb px) {
    return qRed(px) > 245 && qGreen(px) > 245 && qBlue(px) > 245;
}

// The vertical grid lines of a picture of the page: along each row of the middle fifth of the
// page's white area, the narrow grey runs with white on both sides; the most on one row (a row
// on a horizontal grid line has none).
int VerticalGridLines(const QImage& image) {
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsWhite(image.pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    int most = 0;
    for (int y = top + (bottom - top) * 2 / 5; y <= top + (bottom - top) * 3 / 5; ++y) {
        int lines = 0;
        for (int x = left + 1; x < right; ++x) {
            if (!IsGrey(image.pixel(x, y)) || !IsWhite(image.pixel(x - 1, y)))
                continue;
            int end = x;
            while (end < right && IsGrey(image.pixel(end, y)))
                ++end;
            if (end - x <= 3 && IsWhite(image.pixel(end, y)))
                ++lines;
            x = end;
        }
        most = std::max(most, lines);
    }
    return most;
}

// The page as the print preview shows it at its opening zoom (the whole page) and fitted to
// its width: the trace, a straight line across the chart, stays one unbroken line, and every
// vertical grid line of the printed page shows, as on the printed page.
TEST_F(ChartRegistries, PrintPreviewShowsThePageAsItPrints) {
    CNewView view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    auto t =
        MakeTrace(kPlotLogMag, Linspace(1e9, 2e9, 201), Linspace(-40, 40, 201), 1e9, 2e9, -50, 50);
    CNewTrace* line = t.get();
    view.InsertTrace(0, -1, t, true);
    const QColor colour = ToQColor(line->GetAttribute().colour);
    // Another trace made active: the first is drawn one pixel wide, the thinnest there is.
    auto other = MakeTrace(kPlotLogMag, {1e9, 2e9}, {-45, -45}, 1e9, 2e9, -50, 50);
    view.InsertTrace(0, -1, other, true);
    const int printedLines = VerticalGridLines(view.RenderActiveChart());
    ASSERT_GE(printedLines, 9); // the grid's lines between its frame's sides

    for (const bool wholePage : {true, false}) {
        SCOPED_TRACE(wholePage ? "the whole page" : "fitted to the width");
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&view](QPrinter* p) { view.PrintActiveChart(*p); });
        // The whole page in a small preview shrinks the printed picture the most.
        preview.resize(wholePage ? QSize(520, 420) : QSize(900, 700));
        preview.show();
        if (wholePage)
            preview.fitInView();
        else
            preview.fitToWidth();
        preview.updatePreview();
        QApplication::processEvents();
        const QImage shot = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(VerticalGridLines(shot), printedLines);
        // The columns that hold a pixel of the trace's dark red, blended as a shrunk line is
        // with the white page: red above green and blue, which stay alike (the grid is grey,
        // the other trace orange); in the middle of the preview, where only the trace runs.
        ASSERT_GT(colour.red(), colour.green() + 100);
        ASSERT_EQ(colour.green(), colour.blue());
        std::vector<int> columns;
        for (int x = shot.width() * 3 / 10; x < shot.width() * 7 / 10; ++x)
            for (int y = 0; y < shot.height(); ++y) {
                const QColor c(shot.pixel(x, y));
                if (c.red() > c.green() + 16 && std::abs(c.green() - c.blue()) < 12) {
                    columns.push_back(x);
                    break;
                }
            }
        ASSERT_GT(columns.size(), static_cast<std::size_t>(shot.width() / 10))
            << "the trace is not in the preview";
        std::vector<int> gaps;
        for (std::size_t i = 1; i < columns.size(); ++i)
            if (columns[i] - columns[i - 1] > 1)
                gaps.push_back(columns[i - 1] + 1);
        EXPECT_TRUE(gaps.empty()) << gaps.size() << " breaks, the first after column "
                                  << (gaps.empty() ? 0 : gaps.front());
    }
}

TEST_F(ChartRegistries, NothingIsPrintedWithoutAnActiveChart) {
    CNewView view;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir dir;
    printer.setOutputFileName(dir.filePath("none.pdf"));
    EXPECT_FALSE(view.PrintActiveChart(printer));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
}

} // namespace
} // namespace velloran::chart::test
