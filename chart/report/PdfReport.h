#pragma once
// The measurement report as a PDF file (libharu): one page model for the report by channel
// (settings, result pictures, data table) and by chart (settings, the chart's picture, marker
// and limit-test tables), A4 portrait in Liberation Serif (the metrics of Times), embedded
// so that the report looks the same wherever it is opened.

#include "chart/report/ChannelReportData.h"
#include "chart/report/ReportSettings.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace velloran::report {

// A logo as a finished JPEG file and its size in pixels.
struct LogoImage {
    std::vector<std::uint8_t> jpeg;
    int width = 0;
    int height = 0;
};

// Where the pictures the writer cannot make come from: the application decodes and encodes.
class LogoSource {
public:
    virtual ~LogoSource() = default;
    // The program's own logo; nullopt when it has none.
    virtual std::optional<LogoImage> BuiltIn() = 0;
    // A custom logo file; nullopt when it cannot be read as a picture.
    virtual std::optional<LogoImage> FromFile(const std::string& path) = 0;
};

struct PdfReportOptions {
    LogoSource* logo = nullptr; // null: no logo
    std::time_t now = 0;        // the report's date; 0: the current time
    // Where LiberationSerif-Regular.ttf and LiberationSerif-Bold.ttf are (Debian's
    // fonts-liberation). Without them the report falls back to the reader's own Times, not
    // embedded.
    std::string fontFolder = "/usr/share/fonts/truetype/liberation";
};

struct PdfReportResult {
    bool written = false;    // the file at the report path is the new report
    std::string error;       // why not, for the operator
    std::string logoWarning; // a custom logo was left out, for the operator
    int pages = 0;
};

// The file goes to the first record's report path, and replaces an earlier file there only
// once the whole document was made and saved; a list without records writes nothing.
PdfReportResult WritePdfReportByChannel(const CReportSettings& settings,
                                        const std::vector<const CChannelReportData*>& records,
                                        const PdfReportOptions& options = {});
PdfReportResult WritePdfReportByPlot(const CReportSettings& settings,
                                     const std::vector<const CChannelReportData*>& records,
                                     const PdfReportOptions& options = {});

} // namespace velloran::report
