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

// The page as the print preview shows it, shrunk to the preview's size: the trace, a straight
// line across the chart, stays one unbroken line, as on the printed page.
TEST_F(ChartRegistries, PrintPreviewShowsTheTraceUnbroken) {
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

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&view](QPrinter* p) { view.PrintActiveChart(*p); });
    preview.resize(900, 700);
    preview.show();
    preview.fitToWidth();
    preview.updatePreview();
    QApplication::processEvents();
    const QImage shot = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    // The columns that hold a pixel of the trace's dark red, blended as a shrunk line is with
    // the white page: red above green and blue, which stay alike (the grid is grey, the other
    // trace orange); in the middle of the preview, where only the trace runs (the page fills
    // its width, the chart's grid the page's middle).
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
    ASSERT_GT(columns.size(), static_cast<std::size_t>(shot.width() / 5))
        << "the trace is not in the preview";
    std::vector<int> gaps;
    for (std::size_t i = 1; i < columns.size(); ++i)
        if (columns[i] - columns[i - 1] > 1)
            gaps.push_back(columns[i - 1] + 1);
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " breaks, the first after column "
                              << (gaps.empty() ? 0 : gaps.front());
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
