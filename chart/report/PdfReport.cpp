/*
 * Draws the records of a measurement report onto PDF pages and saves them as one file. Both public
 * functions pass a lambda to Write, which creates one Writer, runs the lambda for each non-null
 * record and hands over to Finish. The page functions share the Writer's cursor f, which they
 * lower as they draw; NewPage leaves f alone, so it must be set again after each new page. Frame,
 * title, logo and page numbers are added last, when the page count is known. Drawing errors
 * collect inside the libharu document and are tested once, in Save.
 */
#include "chart/report/PdfReport.h"

#include "model/format/PlotFormat.h"
#include "platform/file/AtomicWriter.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <hpdf.h>
#include <limits>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace velloran::report {

namespace {

// Names of standard PDF fonts that libharu knows without a font file; they serve as a pair when
// either Liberation face is unavailable.
constexpr const char* kRegular = "Times-Roman";
constexpr const char* kBold = "Times-Bold";
constexpr double kBottom = 0.08; // rows stop above this fraction of the page height
constexpr double kFrame = 20;    // pt from the page's edges to its frame

// printf's "%f" of value, but in the C locale's form whatever the process locale (Qt sets it
// from the environment) and without a format to parse for each of a data table's thousands of
// cells; never cut, however many digits.
std::string Fixed(double value) {
    // With a sign, the point and six decimals the longest text is 317 characters, so to_chars
    // cannot run out of room and its error code needs no test.
    char buffer[400]; // the largest double has 309 digits before the point
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // to_chars writes no terminating null, so the string's length has to come from end.ptr.
    return std::string(buffer, end.ptr);
}

// The format must hold exactly one conversion, for an int; a result longer than 63 characters
// would be cut.
std::string Format(const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// One document and the page being written: positions as fractions f of the page height.
class Writer {
public:
    // Without an error handler libharu only records a failure in the document, and the record
    // stays until HPDF_ResetError. Construction may therefore fail quietly, and Ready() has to be
    // asked before the first page is made.
    explicit Writer(const PdfReportOptions& options) : options_(options) {
        pdf_ = HPDF_New(nullptr, nullptr);
        if (pdf_ == nullptr) {
            return;
        }
        HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
        regular_ = EmbeddedFont("LiberationSerif-Regular.ttf");
        bold_ = EmbeddedFont("LiberationSerif-Bold.ttf");
        // Both faces are replaced even if just one is missing, so a report does not mix Liberation
        // with Times.
        if (regular_ == nullptr || bold_ == nullptr) {
            regular_ = HPDF_GetFont(pdf_, kRegular, nullptr);
            bold_ = HPDF_GetFont(pdf_, kBold, nullptr);
        }
    }
    ~Writer() {
        // Pages, fonts and images belong to the document and go with it, so their handles are not
        // released one by one.
        if (pdf_ != nullptr) {
            HPDF_Free(pdf_);
        }
    }
    // A copy would free the same document a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The TrueType font of that file in the font folder, embedded; null when it cannot be
    // loaded.
    HPDF_Font EmbeddedFont(const std::string& file) {
        const std::string path = options_.fontFolder + "/" + file;
        // Testing for the file first keeps an absent font from leaving an error in the document.
        if (options_.fontFolder.empty() || access(path.c_str(), R_OK) != 0) {
            return nullptr;
        }
        // Loading returns the name under which the document now knows the font, and HPDF_GetFont
        // needs that name, not the file's.
        const char* name = HPDF_LoadTTFontFromFile(pdf_, path.c_str(), HPDF_TRUE);
        HPDF_Font font = name != nullptr ? HPDF_GetFont(pdf_, name, nullptr) : nullptr;
        if (font == nullptr) {
            // An error left here would make Save refuse a report that the fallback fonts can still
            // produce.
            HPDF_ResetError(pdf_);
        }
        return font;
    }

    bool Ready() const { return pdf_ != nullptr && regular_ != nullptr && bold_ != nullptr; }

    // The open text object is closed while page_ still means the old page. A new page starts with
    // solid lines and without a font, so Font must be called before text is measured or written on
    // it.
    void NewPage() {
        EndText();
        page_ = HPDF_AddPage(pdf_);
        HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        // Width 0 is PDF's thinnest line the output device can draw.
        HPDF_Page_SetLineWidth(page_, 0);
        pages_.push_back(page_);
        w_ = HPDF_Page_GetWidth(page_);
        h_ = HPDF_Page_GetHeight(page_);
    }

    // The font is a setting of the current page, not of the document. Both line heights are
    // measured again here, so WO() and WM() change with each call, and a distance computed from
    // them depends on which Font call came before.
    void Font(bool bold, double size) {
        HPDF_Page_SetFontAndSize(page_, bold ? bold_ : regular_, static_cast<HPDF_REAL>(size));
        wo_ = Width("O");
        wm_ = Width("M");
    }
    // Widths of "O" and "M" in the font in use: the line heights.
    double WO() const { return wo_; }
    double WM() const { return wm_; }
    // In points, measured with the font set on the current page; call Font first.
    double Width(const std::string& text) const { return HPDF_Page_TextWidth(page_, text.c_str()); }

    // Consecutive texts share one text object, closed by the next drawing: a data table's
    // thousands of cells then cost one positioning and one show each, not a text object each
    // (which doubled the page content to compress).
    void Text(double x, double y, const std::string& text) {
        if (!inText_) {
            HPDF_Page_BeginText(page_);
            inText_ = true;
        }
        HPDF_Page_TextOut(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                          text.c_str());
    }
    // PDF allows no path or image drawing inside a text object, so Line, Image and Decorate call
    // this first. With no text object open it does nothing, which also makes it harmless before
    // the first page exists.
    void EndText() {
        if (inText_) {
            HPDF_Page_EndText(page_);
            inText_ = false;
        }
    }
    // The origin is the lower left corner of the page: f = 0.5 on A4, 842 pt high, puts the
    // baseline 421 pt above the bottom edge.
    void TextAt(double x, const std::string& text) { Text(x, f * h_, text); }
    void RightAligned(double right, double y, const std::string& text) {
        Text(right - Width(text), y, text);
    }

    // The pattern means 3 pt drawn and 3 pt left out. It stays in force on the page until it is
    // switched off, so whoever turns it on must also turn it off before solid lines are wanted. A
    // dash setting is permitted inside a text object, hence no EndText.
    void Dashed(bool on) {
        if (on) {
            static const HPDF_UINT16 pattern[] = {3};
            HPDF_Page_SetDash(page_, pattern, 1, 1);
        } else {
            HPDF_Page_SetDash(page_, nullptr, 0, 0);
        }
    }
    void Line(double x0, double y0, double x1, double y1) {
        EndText();
        HPDF_Page_MoveTo(page_, static_cast<HPDF_REAL>(x0), static_cast<HPDF_REAL>(y0));
        HPDF_Page_LineTo(page_, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1));
        HPDF_Page_Stroke(page_);
    }
    void Rule(double x0, double x1) { Line(x0, f * h_, x1, f * h_); }

    // x and y are the picture's lower left corner, and the picture is stretched to width and
    // height; keeping its proportions is up to the caller.
    void Image(const std::vector<std::uint8_t>& jpeg, double x, double y, double width,
               double height) {
        if (jpeg.empty()) {
            return;
        }
        EndText();
        HPDF_Image image =
            HPDF_LoadJpegImageFromMem(pdf_, jpeg.data(), static_cast<HPDF_UINT>(jpeg.size()));
        if (image == nullptr) {
            HPDF_ResetError(pdf_); // a picture that is not a JPEG file is left out
            return;
        }
        HPDF_Page_DrawImage(page_, image, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                            static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height));
    }

    double W() const { return w_; }
    double H() const { return h_; }

    // ---- Page parts ----
    void AddressBlock(const CReportSettings& s) {
        // The company takes the top line even when it is empty, while an empty address or phone
        // line is skipped without leaving a gap.
        Font(false, 11);
        const double right = 0.935 * w_;
        f = 0.94 - 2 * WO() / h_;
        RightAligned(right, f * h_, s.company);
        for (const std::string* line : {&s.address1, &s.address2, &s.address3, &s.phone}) {
            if (!line->empty()) {
                f -= 2 * WO() / h_;
                RightAligned(right, f * h_, *line);
            }
        }
    }

    // Puts the baseline one O width below the given fraction, then leaves f another 4 pt lower,
    // where RowTable draws its first line.
    void Heading(const std::string& text, double fraction) {
        Font(true, 12);
        f = fraction - WO() / h_;
        TextAt(0.13 * w_, text);
        f -= 4 / h_;
    }

    // Expects solid lines on entry and leaves them solid. The line above the first row is solid
    // and full width; those after it are dashed and start 5 pt further in. Values are matched to
    // labels by position, and a label without a value gets an empty cell.
    void RowTable(const std::vector<std::string>& labels, const std::vector<std::string>& values,
                  const std::vector<std::string>& lines) {
        const double left = 0.13 * w_;
        const double right = 0.87 * w_;
        double start = left;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            Line(start, f * h_, right, f * h_);
            Font(true, 11);
            f -= 1.5 * WO() / h_;
            TextAt(left + 5, labels[i]);
            Font(false, 11);
            TextAt(0.4 * w_, i < values.size() ? values[i] : std::string());
            Dashed(true);
            f -= 0.5 * WO() / h_;
            start = left + 5;
        }
        // Separates the rows from the comment lines. Without comment lines f does not move, and
        // the solid rule below is drawn over this dashed line; without labels this is the table's
        // solid top edge.
        Line(start, f * h_, right, f * h_);
        CommentLines(lines);
        Dashed(false);
        Rule(left, right);
    }

    // For n lines f drops by 0.5 + 1.5 n + 1 O widths, so three lines take 6. An empty list leaves
    // f where it was.
    void CommentLines(const std::vector<std::string>& lines) {
        if (lines.empty()) {
            return;
        }
        Font(false, 11);
        f -= 0.5 * WO() / h_;
        for (const std::string& line : lines) {
            f -= 1.5 * WO() / h_;
            TextAt(0.13 * w_ + 5, line);
        }
        f -= WO() / h_;
    }

    // Leaves f on the rule under the title. Since f is computed from fraction and not from its old
    // value, this also restarts the cursor after NewPage.
    void TableHeading(const std::string& text, double fraction) {
        Font(true, 12);
        f = fraction - 2.5 * WM() / h_;
        TextAt(0.065 * w_, text);
        f -= 5 / h_;
        Rule(0.065 * w_, 0.935 * w_);
    }

    // Goes over the finished pages a second time, because "1 of 3" can be written only once all
    // three exist. The logo is fetched once, before the loop, and a failure sets a warning for a
    // custom logo only; the report is made either way.
    void Decorate(const CReportSettings& s) {
        std::optional<LogoImage> logo;
        if (options_.logo != nullptr) {
            if (s.logo == CReportSettings::kBuiltInLogo) {
                logo = options_.logo->BuiltIn();
            } else {
                logo = options_.logo->FromFile(s.logo);
                if (!logo) {
                    logoWarning = "The custom logo \"" + s.logo +
                                  "\" could not be read: the report was made without a logo.";
                }
            }
        }
        const int count = static_cast<int>(pages_.size());
        for (int k = 0; k < count; ++k) {
            // Must come before page_ changes: the text still open belongs to the page drawn last,
            // which on later rounds is the one that just got its number.
            EndText();
            page_ = pages_[static_cast<std::size_t>(k)];
            // The dash state is whatever the page's last table left, and the frame has to be
            // solid.
            Dashed(false);
            // The rectangle starts 20 pt up and is h - 20 - 0.06 h high, so its top edge lies at
            // 0.94 h, the fraction the table headings are placed from.
            HPDF_Page_Rectangle(page_, kFrame, kFrame, static_cast<HPDF_REAL>(w_ - 2 * kFrame),
                                static_cast<HPDF_REAL>(h_ - kFrame - 0.06 * h_));
            HPDF_Page_Stroke(page_);
            Font(true, 14);
            Text(w_ / 2 - 0.6 * Width(s.title), 0.97 * h_ - 0.5 * WO(), s.title);
            if (logo) {
                if (s.logo == CReportSettings::kBuiltInLogo) {
                    // 114.3 is 0.9 of the width 127, the same share by which a custom logo is set
                    // to the left of 0.935 of the page width.
                    Image(logo->jpeg, 0.935 * w_ - 114.3, 0.97 * h_ - 18, 127, 24);
                } else {
                    double width = logo->width;
                    // Scales the width along with the height: a logo of 200 by 48 pixels is drawn
                    // 100 by 24. The test also keeps a height of 0 out of the division.
                    if (logo->height > 24) {
                        width = width * 24 / logo->height;
                    }
                    Image(logo->jpeg, 0.935 * w_ - 0.9 * width, 0.97 * h_ - 18, width, 24);
                }
            }
            HPDF_Page_SetRGBStroke(page_, 0, 0, 0);
            HPDF_Page_SetRGBFill(page_, 0, 0, 0);
            Font(false, 9);
            RightAligned(0.935 * w_, 0.04 * h_ - 0.5 * WO(),
                         std::to_string(k + 1) + " of " + std::to_string(count));
        }
    }

    // Writes the document into `file`'s temporary: libharu writes a file through stdio far
    // faster than into its own memory stream, which copies byte by byte, twice. False with
    // `why` set when libharu failed anywhere.
    bool Save(file::AtomicWriter& file, std::string& why) {
        EndText();
        // One test covers all the drawing before it, since none of those calls had its result
        // looked at.
        if (HPDF_GetError(pdf_) != HPDF_OK) {
            why = "the PDF library reported error " + std::to_string(HPDF_GetError(pdf_));
            return false;
        }
        const std::filesystem::path name = file.fillName();
        if (name.empty()) {
            return true; // the writer's own failure is what commit() answers
        }
        if (HPDF_SaveToFile(pdf_, name.c_str()) != HPDF_OK) {
            why = "the PDF library could not finish the document";
            return false;
        }
        // libharu does not check its last flush (fclose): a file cut short by a full disk
        // would pass for a report. Its trailer is the last thing written.
        if (!EndsWithTrailer(name)) {
            why = "the document could not be written whole (is the disk full?)";
            return false;
        }
        return true;
    }

    static bool EndsWithTrailer(const std::filesystem::path& name) {
        static constexpr std::string_view kTrailer = "%%EOF\n";
        std::ifstream in(name, std::ios::binary | std::ios::ate);
        // The stream was opened at its end, so tellg is the file's size. A file shorter than the
        // trailer is refused before the seek back could pass its start.
        if (!in || in.tellg() < static_cast<std::streamoff>(kTrailer.size())) {
            return false;
        }
        std::string tail(kTrailer.size(), '\0');
        in.seekg(-static_cast<std::streamoff>(kTrailer.size()), std::ios::end);
        return static_cast<bool>(in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) &&
               tail == kTrailer;
    }

    int PageCount() const { return static_cast<int>(pages_.size()); }

    // The write position: 1 is the top edge of the page and 0 the bottom. The page functions read
    // and lower it directly, and it carries over from one table to the next.
    double f = 1.0;
    // Stays empty unless Decorate could not read a custom logo.
    std::string logoWarning;

private:
    // Held by reference, so the options must outlive the Writer.
    const PdfReportOptions& options_;
    HPDF_Doc pdf_ = nullptr;
    HPDF_Font regular_ = nullptr;
    HPDF_Font bold_ = nullptr;
    HPDF_Page page_ = nullptr;
    bool inText_ = false; // a text object is open on page_
    double wo_ = 0.0;     // WO() and WM() of the font set last
    double wm_ = 0.0;
    // In page order, for the second pass in Decorate; the handles belong to the document.
    std::vector<HPDF_Page> pages_;
    // Page size in points, taken by NewPage. It holds for all pages, as they are all A4 portrait.
    double w_ = 0.0;
    double h_ = 0.0;
};

// The settings page of a record: address block (first only), heading, tables, name and date.
void ChannelPage(Writer& w, const CReportSettings& s, const CChannelReportData& r, bool first,
                 const std::string& heading, std::time_t now) {
    w.NewPage();
    if (first) {
        w.AddressBlock(s);
    }
    // Set before the heading is measured: both its centring and its height above the table use
    // this font's widths.
    w.Font(true, 12);
    w.Text(w.W() / 2 - w.Width(heading) / 2, 0.75 * w.H() + 3 * w.WO(), heading);
    w.Heading("Equipment and Settings", 0.75);
    w.RowTable(r.settingsLabels, r.settingsValues, r.equipmentLines);
    // Either labels or comment lines are enough for the table. It follows the previous one at a
    // gap of 0.035 of the page height, so its position depends on how long that one was.
    if (!r.sampleLabels.empty() || !r.sampleLines.empty()) {
        w.Heading("Sample Description", w.f - 0.035);
        w.RowTable(r.sampleLabels, r.sampleValues, r.sampleLines);
    }
    if (!r.otherLines.empty()) {
        w.Heading("Comments", w.f - 0.035);
        w.Rule(0.13 * w.W(), 0.87 * w.W());
        w.Font(false, 11);
        w.f -= 0.5 * w.WO() / w.H();
        for (const std::string& line : r.otherLines) {
            w.f -= 1.5 * w.WO() / w.H();
            w.TextAt(0.13 * w.W() + 5, line);
        }
        w.f -= w.WO() / w.H();
        w.Dashed(false);
        w.Rule(0.13 * w.W(), 0.87 * w.W());
    }
    if (first) {
        w.Font(false, 11);
        // Name and date have a fixed place near the foot of the page, whatever height the tables
        // above reached.
        w.f = 0.2 - 1.5 * w.WO() / w.H();
        w.TextAt(2 * w.W() / 3, "Name: " + s.user);
        char date[64];
        std::tm local{};
        // The reentrant form fills a local struct, where localtime would use one shared by the
        // whole process.
        localtime_r(&now, &local);
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
        w.f -= 1.5 * w.WO() / w.H();
        w.TextAt(2 * w.W() / 3, std::string("Date: ") + date);
    }
}

// The first four pictures correspond by index to the four data columns, and a picture is drawn
// only if its column is selected.
void ImagePagesByChannel(Writer& w, const CReportSettings& s, const CChannelReportData& r) {
    const bool columns[4] = {s.columnEpsReal != 0, s.columnEpsImag != 0, s.columnMuReal != 0,
                             s.columnMuImag != 0};
    std::size_t i = 0;
    while (i < r.images.size()) {
        w.NewPage();
        w.TableHeading("Measurement Data Traces", 0.94);
        int placed = 0;
        while (i < r.images.size() && placed < 2) {
            // A skipped picture does not count as placed, so the next selected one moves up into
            // its position on the page.
            if (i < 4 && columns[i]) {
                // Inside the page frame (20 pt from the edges) with a margin of its own.
                const double width = w.W() - 2 * (kFrame + 10);
                const double height = width * 320 / 600;
                // On A4 a picture is about 535 by 285 pt and takes about 0.36 of the page height
                // with its gap. Starting near 0.9, two fit and a third would not.
                w.f -= height / w.H() + 0.02;
                w.Image(r.images[i], (w.W() - width) / 2, w.f * w.H(), width, height);
                ++placed;
            }
            ++i;
        }
    }
}

void DataTable(Writer& w, const CReportSettings& s, const CChannelReportData& r,
               const std::string& unit, double factor) {
    const std::size_t n = r.frequencies.size();
    // Fewer than two frequencies give no table and no page.
    if (n < 2) {
        return;
    }
    const std::vector<double>* columns[4] = {&r.epsReal, &r.epsImag, &r.muReal, &r.muImag};
    const bool shown[4] = {s.columnEpsReal != 0, s.columnEpsImag != 0, s.columnMuReal != 0,
                           s.columnMuImag != 0};
    const std::array<std::string, 4>& names = r.columnNames;
    std::size_t j = 0;
    // Each round makes one page. TableHeading sets f near the top again, so the inner loop writes
    // at least one row and j advances.
    while (j < n) {
        w.NewPage();
        w.TableHeading("Measurement Data Table", 0.94);
        w.Font(false, 9);
        w.f = w.f - w.WM() / w.H() - 0.01;
        w.TextAt(0.065 * w.W(), "Frequency(" + unit + ")");
        // k counts only the columns shown, so hidden ones leave no gap: with the first and third
        // selected, they stand at 0.239 and 0.413 of the width. The row loop below must count the
        // same way to stay under these headers.
        for (int c = 0, k = 1; c < 4; ++c) {
            if (shown[c]) {
                w.TextAt((0.065 + 0.174 * k++) * w.W(), names[c]);
            }
        }
        while (j < n && w.f - w.WM() / w.H() > kBottom) {
            w.f -= 1.5 * w.WM() / w.H();
            w.TextAt(0.065 * w.W(), Fixed(r.frequencies[j] / factor));
            for (int c = 0, k = 1; c < 4; ++c) {
                if (shown[c]) {
                    const std::vector<double>& v = *columns[c];
                    // A column with fewer values than there are frequencies is filled up with
                    // zeros.
                    w.TextAt((0.065 + 0.174 * k++) * w.W(), Fixed(j < v.size() ? v[j] : 0.0));
                }
            }
            ++j;
        }
    }
}

// Rows of groups continued over pages, each stretch under its heading and header.
template <typename Group, typename Header, typename Row>
void GroupedTable(Writer& w, const std::vector<const Group*>& groups, const std::string& title,
                  Header header, Row row) {
    // Set by the first row, not by the first group, so a table whose groups are all empty leaves
    // no heading behind.
    bool open = false;
    // Starts a stretch of the table below whatever is on the page, or on a new page if no room is
    // left. The header callback runs with f on the header line and the 9 pt font set.
    auto start = [&] {
        w.Font(true, 12);
        if (w.f - w.WM() / w.H() <= kBottom) {
            w.NewPage();
            // From 1.0 the 0.06 taken off below gives 0.94, so the title stands level with those
            // set by TableHeading.
            w.f = 1.0;
        }
        w.Font(true, 12);
        w.f = w.f - 0.06 - 2.5 * w.WM() / w.H();
        w.TextAt(0.065 * w.W(), title);
        w.f -= 5 / w.H();
        w.Rule(0.065 * w.W(), 0.935 * w.W());
        w.Font(false, 9);
        w.f = w.f - w.WM() / w.H() - 0.01;
        header();
        open = true;
    };
    for (const Group* g : groups) {
        for (std::size_t r = 0; r < g->size(); ++r) {
            if (!open) {
                start();
            }
            // The room left is measured in M widths, so the row font has to be set before the
            // test; start() has used the larger heading font.
            w.Font(false, 9);
            if (!(w.f - w.WM() / w.H() > kBottom)) {
                w.NewPage(); // the page is full: the table continues on a new one
                w.f = 1.0;
                // f is 1.0 again, so start() finds room and does not add a second page.
                start();
            }
            w.Font(false, 9);
            w.f -= 1.5 * w.WM() / w.H();
            // The flag lets the callback print a group's label once; it is not raised again when a
            // group continues on a new page.
            row((*g)[r], r == 0);
        }
    }
}

void MarkerTable(Writer& w, const CChannelReportData& r, const std::string& unit, double factor) {
    // Divides the width between the page margins into 19 steps: C(0) is 0.065 and C(19) would be
    // 0.935 of the page width.
    auto C = [&](int k) { return (0.065 + 0.87 * k / 19) * w.W(); };
    std::vector<const std::vector<ReportMarkerRow>*> groups;
    for (const auto& g : r.markers) {
        groups.push_back(&g);
    }
    // Consecutive groups with the same marker number share one label, printed at the first of
    // them.
    int lastGroupShown = -1;
    GroupedTable(
        w, groups, "Marker Data Table",
        [&] {
            w.TextAt(C(0), "Marker ID");
            w.TextAt(C(2), "Trace Name");
            w.TextAt(C(6), "Format");
            w.TextAt(C(9), "Frequency(" + unit + ")");
            w.TextAt(C(13), "Readouts");
        },
        [&](const ReportMarkerRow& m, bool firstOfGroup) {
            if (firstOfGroup && m.markerNumber != lastGroupShown) {
                w.TextAt(C(0), Format("Marker %d", m.markerNumber));
                lastGroupShown = m.markerNumber;
            }
            w.TextAt(C(2), m.traceLabel);
            w.TextAt(C(6), m.formatName);
            w.TextAt(C(9), Fixed(m.stimulus / factor));
            w.TextAt(C(13), m.firstReadout);
            if (m.twoReadouts) {
                w.TextAt(C(16), m.secondReadout);
            }
        });
}

void LimitTable(Writer& w, const CChannelReportData& r, const std::string& unit, double factor) {
    // The same margins as in the marker table, divided into 22 steps.
    auto D = [&](int k) { return (0.065 + 0.87 * k / 22) * w.W(); };
    std::vector<const std::vector<ReportLimitRow>*> groups;
    for (const auto& g : r.limits) {
        groups.push_back(&g);
    }
    GroupedTable(
        w, groups, "Limit Test Data Table",
        [&] {
            w.TextAt(D(0), "Trace Name");
            w.TextAt(D(3), "Format");
            w.TextAt(D(5), "Frequency(" + unit + ")");
            w.TextAt(D(9), "Value");
            w.TextAt(D(12), "Limit Test");
            w.TextAt(D(14), "[min, max]");
        },
        [&](const ReportLimitRow& l, bool) {
            w.TextAt(D(0), l.traceLabel);
            w.TextAt(D(3), l.formatName);
            w.TextAt(D(5), Fixed(l.stimulus / factor));
            w.TextAt(D(9), Fixed(l.response));
            w.TextAt(D(12), l.fail != 0 ? "Fail" : "Pass");
            // The extreme double values stand for a missing bound: no lower bound and an upper one
            // of 3 print as "[NA, 3.000000]". Through Fixed such a value would print 309 digits
            // before the point.
            const std::string low = l.lower == std::numeric_limits<double>::lowest()
                                        ? std::string("[NA, ")
                                        : "[" + Fixed(l.lower) + ", ";
            const std::string high = l.upper == std::numeric_limits<double>::max()
                                         ? std::string("NA]")
                                         : Fixed(l.upper) + "]";
            w.TextAt(D(14), low + high);
        });
}

// Decorate has to run before Save, as it still draws on every page. The page count and logo
// warning are filled in before anything can fail, so they are reported along with an error too.
PdfReportResult Finish(Writer& w, const CReportSettings& settings, const std::string& path) {
    PdfReportResult result;
    w.Decorate(settings);
    result.logoWarning = w.logoWarning;
    result.pages = w.PageCount();
    std::string why;
    file::AtomicWriter file(path);
    if (!w.Save(file, why)) {
        result.error = "The report could not be made: " + why + ".";
        return result;
    }
    // Reached only after Save has found the temporary complete, so a failed document never gets as
    // far as the report path.
    const file::WriteResult written = file.commit();
    if (!written.ok()) {
        result.error = "The report could not be saved as " + path + ": " + written.what + ".";
        return result;
    }
    result.written = true;
    return result;
}

// The first record decides for the whole report: its path is the target, and its frequency unit
// applies to the tables of all records. An empty list or a null first record returns a result with
// neither written nor error set.
template <typename Body>
PdfReportResult Write(const CReportSettings& settings,
                      const std::vector<const CChannelReportData*>& records,
                      const PdfReportOptions& options, Body body) {
    PdfReportResult result;
    if (records.empty() || records.front() == nullptr) {
        return result;
    }
    Writer w(options);
    if (!w.Ready()) {
        result.error = "The report could not be made: the PDF library could not start.";
        return result;
    }
    const std::time_t now = options.now != 0 ? options.now : std::time(nullptr);
    const CChannelReportData& first = *records.front();
    const std::string unit = first.frequencyUnit;
    const double factor = GetFrequencyUnitFactor(unit);
    // A null record is skipped but keeps its index. With the second of three missing, the report
    // by plot shows PLOT 1 and PLOT 3.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] != nullptr) {
            body(w, *records[i], i, now, unit, factor);
        }
    }
    return Finish(w, settings, first.reportPath);
}

} // namespace

PdfReportResult WritePdfReportByChannel(const CReportSettings& settings,
                                        const std::vector<const CChannelReportData*>& records,
                                        const PdfReportOptions& options) {
    return Write(settings, records, options,
                 [&](Writer& w, const CChannelReportData& r, std::size_t i, std::time_t now,
                     const std::string& unit, double factor) {
                     ChannelPage(w, settings, r, i == 0, Format("CHANNEL %d", r.channelNumber),
                                 now);
                     ImagePagesByChannel(w, settings, r);
                     DataTable(w, settings, r, unit, factor);
                 });
}

PdfReportResult WritePdfReportByPlot(const CReportSettings& settings,
                                     const std::vector<const CChannelReportData*>& records,
                                     const PdfReportOptions& options) {
    return Write(settings, records, options,
                 [&](Writer& w, const CChannelReportData& r, std::size_t i, std::time_t now,
                     const std::string& unit, double factor) {
                     // Numbered by position in the list, starting at 1; the channel number is not
                     // used here.
                     ChannelPage(w, settings, r, i == 0, Format("PLOT %d", static_cast<int>(i) + 1),
                                 now);
                     // Two pictures to a page, so five need three pages. At the end f lies under
                     // the last picture, and the marker table continues from there if there is
                     // room.
                     for (std::size_t k = 0; k < r.images.size(); k += 2) {
                         w.NewPage();
                         w.TableHeading("Measurement Data Traces", 0.94);
                         for (std::size_t m = k; m < k + 2 && m < r.images.size(); ++m) {
                             w.f -= 288 / w.H() + 0.02;
                             w.Image(r.images[m], 27, w.f * w.H(), 540, 288);
                         }
                     }
                     MarkerTable(w, r, unit, factor);
                     LimitTable(w, r, unit, factor);
                 });
}

} // namespace velloran::report
