// The PDF report as other programs read it: poppler's pdftotext, pdfinfo and pdfimages.

#include "chart/report/PdfReport.h"

#include "tests/chart/support/Shell.h"
#include "tests/platform/file/SmallDisk.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velloran::report;

using charttest::Shell;

// Writes real PDF reports into a temporary folder and checks them from outside, through the output
// of the poppler tools. The fixture holds one settings object and one channel record; the record's
// reportPath tells both the writer and the shell commands which file to use, so a report must be
// written before it is read. Pictures are plain JPEGs made in memory, each of one colour, so that
// size and place can be recognised in the result. The last tests make saving fail and check that
// the earlier file survives.
std::vector<std::uint8_t> Jpeg(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return {bytes.begin(), bytes.end()};
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Supplies logos without any installed files. The built-in one is drawn at 127 by 24 pixels, and a
// file is loaded and encoded again as JPEG whatever its format was. A file that does not load
// gives nullopt, which the writer reports as a warning.
class Logos : public LogoSource {
public:
    std::optional<LogoImage> BuiltIn() override {
        return LogoImage{Jpeg(127, 24, Qt::blue), 127, 24};
    }
    std::optional<LogoImage> FromFile(const std::string& path) override {
        QImage image(QString::fromStdString(path));
        if (image.isNull()) {
            return std::nullopt;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 100);
        return LogoImage{{bytes.begin(), bytes.end()}, image.width(), image.height()};
    }
};

class PdfReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep runs and tests that go on at the same time
        // out of each other's folders.
        dir = fs::temp_directory_path() /
              ("velloran-report-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process number may have left, since two tests
        // count or search the files in this folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
        settings.title = "Q7360R Permivo Report";
        settings.company = "Acme Materials";
        settings.user = "Ann Lee";
        settings.address1 = "1 Main Street";
        settings.phone = "555-0100";
        first.channelNumber = 3;
        first.reportPath = (dir / "report.pdf").string();
        first.fileType = ".pdf";
        first.frequencyUnit = "GHz";
        first.settingsLabels = {"Instrument", "Number of Points"};
        first.settingsValues = {"Trekla T4428W", "5"};
        first.sampleLabels = {"Sample Thickness"};
        first.sampleValues = {"2.000000 mm"};
        first.otherLines = {"Measured at 23 C"};
        // The moment is noon in UTC, so a local time zone can move it to the next day. The date
        // check therefore leaves off the last digit of the day.
        options.now = 1765800000; // 2025-12-15 in UTC
        options.logo = &logos;
    }
    void TearDown() override {
        // Set KEEP_REPORT in the environment to keep the folder and look at the reports by eye.
        if (std::getenv("KEEP_REPORT") == nullptr) {
            fs::remove_all(dir);
        }
    }

    // Runs the tool anew on each call, so it shows the report as last written. The layout option
    // keeps a table row's cells on one line, and the final dash sends the text to standard output.
    std::string Text() { return Shell("pdftotext -layout '" + first.reportPath + "' -"); }

    fs::path dir;
    CReportSettings settings;
    CChannelReportData first;
    PdfReportOptions options;
    Logos logos;
};

TEST_F(PdfReport, ByChannelPagesTablesAndImagesAsTheReadersSeeThem) {
    // The sweep runs from 2 GHz in steps of 10 MHz, so the last row is 2.99 GHz with 2.5 + 0.099 =
    // 2.599. The text is searched for both "2.990000" and "2.599000", which shows that the table
    // reaches its end.
    for (int i = 0; i < 100; ++i) {
        first.frequencies.push_back(2e9 + i * 1e7);
        first.epsReal.push_back(2.5 + 0.001 * i);
        first.epsImag.push_back(0.05);
        first.muReal.push_back(1.0);
        first.muImag.push_back(0.0);
    }
    // One picture for each of the four quantities, in the order of the columns.
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::gray)}) {
        first.images.push_back(Jpeg(1366, 768, c));
    }
    // Switching off these two columns must drop their pictures as well as their table columns.
    settings.columnMuReal = 0;
    settings.columnMuImag = 0;
    const PdfReportResult r = WritePdfReportByChannel(settings, {&first}, options);
    ASSERT_TRUE(r.written) << r.error;
    const std::string info = Shell("pdfinfo '" + first.reportPath + "'");
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    const std::string text = Text();
    // Address block, heading, tables, comments, name and date.
    for (const char* expected :
         {"Acme Materials", "1 Main Street", "555-0100", "CHANNEL 3", "Equipment and Settings",
          "Trekla T4428W", "Sample Description", "2.000000 mm", "Comments", "Measured at 23 C",
          "Name: Ann Lee", "Date: 2025-12-1", "Measurement Data Table", "Frequency(GHz)",
          "2.000000", "2.990000", "2.599000"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    // e' and e'' shown, u' and u'' not: two pictures, then a page holding only its heading.
    EXPECT_EQ(Count(text, "Measurement Data Traces"), 2);
    const std::string images = Shell("pdfimages -list '" + first.reportPath + "'");
    // The spaces are part of the search text and follow the padding of the tool's width and height
    // columns. Two hits out of four pictures show that the others were not stored in the file at
    // all.
    EXPECT_EQ(Count(images, " 1366   768 "), 2) << images;
    EXPECT_GE(Count(images, "jpeg"), 2);
    // 100 points do not fit one page: the table continues under its heading.
    const int tablePages = Count(text, "Measurement Data Table");
    EXPECT_GE(tablePages, 2);
    // One page for the channel's description, two with the traces heading, and the table pages.
    // The count is checked against the writer's result, the printed page numbers and pdfinfo.
    const int pages = 1 + 2 + tablePages;
    EXPECT_EQ(r.pages, pages);
    EXPECT_NE(text.find("3 of " + std::to_string(pages)), std::string::npos);
    std::istringstream lines(info);
    std::string key;
    int infoPages = 0;
    // Reads pdfinfo word by word; the number follows the word "Pages:". Should that word be
    // missing, infoPages stays 0 and the check fails.
    while (lines >> key) {
        if (key == "Pages:") {
            lines >> infoPages;
        }
    }
    EXPECT_EQ(infoPages, pages);
    EXPECT_EQ(Count(text, "u''"), 0);
}

// The fonts travel with the report: pdffonts lists every font embedded, and they are the
// Liberation Serif faces the set-up installs. Without them the report is still made.
TEST_F(PdfReport, FontsAreEmbedded) {
    // Adds a value with a minus sign, to check below that it can still be read from the text when
    // the fonts are embedded.
    first.settingsLabels.push_back("Power");
    first.settingsValues.push_back("-10.00 dBm");
    ASSERT_TRUE(WritePdfReportByChannel(settings, {&first}, options).written);
    // The tool prints two heading lines, and tail starts at the third so that only font rows
    // remain.
    const std::string fonts = Shell("pdffonts '" + first.reportPath + "' | tail -n +3");
    ASSERT_FALSE(fonts.empty());
    std::istringstream rows(fonts);
    std::string row;
    int faces = 0;
    while (std::getline(rows, row)) {
        SCOPED_TRACE(row);
        std::istringstream cells(row);
        std::string name, cell;
        std::vector<std::string> rest;
        cells >> name;
        while (cells >> cell) {
            rest.push_back(cell);
        }
        // The cells are counted from the end because the type and encoding can take several words.
        // Fewer than five would make the index below wrap round.
        ASSERT_GE(rest.size(), 5u);
        // name type [encoding words] emb sub uni object generation
        EXPECT_EQ(rest[rest.size() - 5], "yes") << "embedded";
        // An embedded subset has a tag in front of its font name, so the name is searched for and
        // not compared as a whole.
        EXPECT_NE(name.find("LiberationSerif"), std::string::npos);
        ++faces;
    }
    EXPECT_EQ(faces, 2) << fonts; // regular and bold
    EXPECT_NE(Text().find("-10.00 dBm"), std::string::npos);

    // A folder that does not exist makes the writer fall back to the standard Times faces. The
    // report is written over the first one, so pdffonts then sees only the second.
    options.fontFolder = (dir / "no fonts here").string();
    ASSERT_TRUE(WritePdfReportByChannel(settings, {&first}, options).written);
    EXPECT_NE(Shell("pdffonts '" + first.reportPath + "'").find("Times-Roman"), std::string::npos);
}

// The result pictures lie inside the page frame, 20 pt from every edge: rendered at 72 dpi,
// the columns outside the frame stay white while the picture fills the middle.
TEST_F(PdfReport, PicturesLieInsideThePageFrame) {
    first.frequencies = {1e9, 2e9};
    first.epsReal = first.epsImag = first.muReal = first.muImag = {1, 1};
    for (int k = 0; k < 4; ++k) {
        first.images.push_back(Jpeg(1366, 768, Qt::red));
    }
    ASSERT_TRUE(WritePdfReportByChannel(settings, {&first}, options).written);
    const fs::path png = dir / "page";
    // Renders page 2 alone, the first with pictures. At 72 dpi one pixel is one point, so
    // positions on the page can be used as pixel columns.
    Shell("pdftoppm -r 72 -f 2 -l 2 -png '" + first.reportPath + "' '" + png.string() + "'");
    QImage page;
    // The tool adds the page number and extension to the name it is given, so the picture is found
    // by its extension.
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".png") {
            page.load(QString::fromStdString(e.path().string()));
        }
    }
    ASSERT_FALSE(page.isNull()) << "pdftoppm gave no page";
    const double pixelsPerPoint = page.width() / 595.276;
    ASSERT_NEAR(pixelsPerPoint, 1.0, 0.01);
    // Takes x in points but y in pixels, which is close enough because the scale was just checked
    // to be within 1 % of one. The limits leave room for the small colour changes of JPEG and
    // rendering.
    auto red = [&](double xPoints, int y) {
        const QColor c = page.pixelColor(static_cast<int>(xPoints * pixelsPerPoint), y);
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    int redRows = 0;
    for (int y = 0; y < page.height(); ++y) {
        // Column 297 is the middle of the page. Rows that are not red there, such as the gap
        // between the pictures, are passed over.
        if (!red(297, y)) {
            continue;
        }
        ++redRows;
        // The frame runs from 20 to 595.276 - 20 = 575.276 points, so three of these positions lie
        // left of it and three right of it.
        for (double x : {0.0, 10.0, 19.0, 576.5, 585.0, 594.5}) {
            EXPECT_FALSE(red(x, y)) << x << ", " << y;
        }
        EXPECT_TRUE(red(40, y) && red(555, y)) << "row " << y << " spans the frame's width";
    }
    // One picture alone gives about 285 rows, so more than 400 needs both on this page.
    EXPECT_GT(redRows, 400) << "two pictures of about 285 pt each";
}

TEST_F(PdfReport, ByChartMarkerAndLimitTables) {
    first.images.push_back(Jpeg(1366, 768, Qt::white));
    first.frequencyUnit = "MHz";
    for (int n = 0; n < 60; ++n) { // more rows than a page holds: marker 1 continues
        // The index is one less than the marker number: markers[0] holds marker 1 and markers[9]
        // holds marker 10.
        first.markers[0].push_back(
            {1, "Data", "Permittivity Real", 1.5e9 + n * 1e6, "2.5012", false, ""});
    }
    first.markers[9].push_back({10, "Data", "Smith Chart", 2e9, "50 Ohm", true, "0 Ohm"});
    // The last two values of a row are the upper and the lower limit, printed as [lower, upper].
    // The largest and lowest double stand for no limit and are printed as NA, so the first row
    // gives [NA, 2.600000] and the second [NA, NA]. The fifth value, 0 or 1, is the test's result.
    first.limits.push_back(
        {{"Data", "Permittivity Real", 1e9, 2.5, 0, 2.6, std::numeric_limits<double>::lowest()},
         {"Data", "Permittivity Real", 2e9, 2.7, 1, std::numeric_limits<double>::max(),
          std::numeric_limits<double>::lowest()}});
    const PdfReportResult r = WritePdfReportByPlot(settings, {&first}, options);
    ASSERT_TRUE(r.written) << r.error;
    const std::string text = Text();
    EXPECT_NE(text.find("PLOT 1"), std::string::npos);
    // The space at the end keeps "Marker 10" out of the count.
    EXPECT_EQ(Count(text, "Marker 1 "), 1); // the continued group shows its label once
    EXPECT_NE(text.find("Marker 10"), std::string::npos);
    EXPECT_GE(Count(text, "Marker Data Table"), 2);
    EXPECT_NE(text.find("Frequency(MHz)"), std::string::npos);
    // The first marker is at 1.5e9 Hz, which is 1500 in the record's unit MHz.
    EXPECT_NE(text.find("1500.000000"), std::string::npos);
    EXPECT_NE(text.find("Limit Test Data Table"), std::string::npos);
    EXPECT_NE(text.find("[NA, 2.600000]"), std::string::npos);
    EXPECT_NE(text.find("[NA, NA]"), std::string::npos);
    EXPECT_NE(text.find("Fail"), std::string::npos);
    EXPECT_NE(text.find("Pass"), std::string::npos);
    EXPECT_EQ(Count(text, "Measurement Data Table"), 0);
}

TEST_F(PdfReport, AddressClosesUpAndAnUnreadableLogoIsLeftOutWithAWord) {
    settings.logo = (dir / "missing.png").string();
    // An unreadable logo does not stop the report: it is still written, and the file's name comes
    // back in logoWarning.
    const PdfReportResult r = WritePdfReportByChannel(settings, {&first}, options);
    ASSERT_TRUE(r.written) << r.error;
    EXPECT_NE(r.logoWarning.find("missing.png"), std::string::npos);
    const std::string text = Text();
    const auto company = text.find("Acme Materials");
    const auto street = text.find("1 Main Street");
    const auto phone = text.find("555-0100");
    ASSERT_NE(phone, std::string::npos);
    // The address lines between street and phone are empty here, and the filled ones must still
    // come out in their order.
    EXPECT_LT(company, street);
    EXPECT_LT(street, phone);
    // The record has no pictures, so a logo would be the only image. After the two heading lines
    // are cut off, no rows may remain.
    EXPECT_EQ(Shell("pdfimages -list '" + first.reportPath + "' | tail -n +3 | wc -l"), "0\n");

    // A readable custom logo is embedded.
    QImage logo(200, 48, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    // The file must exist before the report is written, since the logo is loaded from its path.
    ASSERT_TRUE(logo.save(QString::fromStdString((dir / "logo.png").string())));
    settings.logo = (dir / "logo.png").string();
    ASSERT_TRUE(WritePdfReportByChannel(settings, {&first}, options).written);
    EXPECT_NE(Shell("pdfimages -list '" + first.reportPath + "'").find(" 200    48 "),
              std::string::npos);
}

TEST_F(PdfReport, AFailedSaveKeepsWhatWasThereAndSaysWhy) {
    // The target is a folder: the rename cannot replace it.
    fs::create_directories(first.reportPath);
    // With a file inside, the folder is not empty, and the check below can tell whether it was
    // touched.
    std::ofstream(fs::path(first.reportPath) / "kept.txt") << "x";
    const PdfReportResult r = WritePdfReportByChannel(settings, {&first}, options);
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.error.find("could not be saved"), std::string::npos) << r.error;
    EXPECT_TRUE(fs::exists(fs::path(first.reportPath) / "kept.txt"));
    // Nothing is written for no records, and an existing report is replaced whole.
    EXPECT_FALSE(WritePdfReportByChannel(settings, {}, options).written);
    // The folder has to go before a plain file can take the same name.
    fs::remove_all(first.reportPath);
    std::ofstream(first.reportPath) << "old";
    ASSERT_TRUE(WritePdfReportByChannel(settings, {&first}, options).written);
    EXPECT_NE(Text().find("CHANNEL 3"), std::string::npos);
    // Only the report itself may be in the folder, so a temporary file left over from either save
    // would be counted here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A report larger than the free space is not written: the old report stays whole, nothing is
// left beside it, and the operator is told why. The disk holds the old report's page of 4 KiB
// and the new one's whole pages, so that no write fails but the last flush, which libharu does
// not check; on a 16 KiB disk an earlier write fails.
TEST_F(PdfReport, ADiskFullBeforeTheEndKeepsTheOldReport) {
    for (int i = 0; i < 3000; ++i) {
        first.frequencies.push_back(1e9 + i * 1e6);
        first.epsReal.push_back(2.0 + i * 1e-4);
        first.epsImag.push_back(0.01 * i);
        first.muReal.push_back(1.0 + i * 3e-5);
        first.muImag.push_back(-0.001 * i);
    }
    // Written first where there is room, only to learn how large the finished report is.
    ASSERT_TRUE(WritePdfReportByChannel(settings, {&first}, options).written);
    const std::size_t size = fs::file_size(first.reportPath);
    // The sizes below rely on a last page that is partly filled. With an exact multiple of 4096
    // the division would leave room for the whole new report beside the old one.
    ASSERT_NE(size % 4096, 0u);
    fs::create_directories(dir / "disk");
    first.reportPath = (dir / "disk" / "report.pdf").string();
    // For a report of 10000 bytes the first disk has 10000 / 4096 + 1 = 3 pages. The old report
    // takes one, the two whole pages of the new one fit, and its last 1808 bytes do not.
    for (const std::size_t disk : {(size / 4096 + 1) * 4096, std::size_t{16 * 1024}}) {
        SCOPED_TRACE(disk);
        const int code = velloran::testing::onSmallDisk(dir / "disk", disk, [&] {
            // Written inside the body, so that the old report lies on the small disk and takes up
            // its page there.
            std::ofstream(first.reportPath) << "old report";
            const PdfReportResult r = WritePdfReportByChannel(settings, {&first}, options);
            // The body reports through its return value: 3 if the save was not refused with a
            // reason, 4 if the old report changed, 5 if the folder holds anything but that report,
            // and 0 if all is well.
            if (r.written || r.error.empty())
                return 3;
            std::ifstream in(first.reportPath);
            const std::string kept((std::istreambuf_iterator<char>(in)), {});
            if (kept != "old report")
                return 4;
            return std::distance(fs::directory_iterator(dir / "disk"), fs::directory_iterator()) ==
                           1
                       ? 0
                       : 5;
        });
        // A machine that cannot provide the small disk gives its own code, which keeps this case
        // apart from a fault in the writer.
        ASSERT_NE(code, velloran::testing::kNoSmallDisk) << "no mount namespace for a small tmpfs";
        EXPECT_EQ(code, 0);
    }
}

} // namespace
