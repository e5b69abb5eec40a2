/*
 * Applies the choices made in the report dialog to the settings and the records. shown_ is the
 * index of the record whose comments are on display, and methods that take comment boxes save that
 * text through StoreComments. Generate gives its consent only after ChooseReportPath has set a
 * path and the limits of HTML reports are met.
 */
#include "chart/report/ReportOptions.h"

#include <algorithm>
#include <cctype>

namespace velloran::report {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) {
        // The cast matters for bytes above 127: toupper is undefined for negative values, which a
        // plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// The file's extension without the dot, as typed; empty when it has none.
std::string Extension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/data.old/run" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot + 1);
}

// Letter case is ignored, so with "pdf" the path "run.PDF" stays as it is, while "run.txt" becomes
// "run.txt.pdf".
std::string WithExtension(const std::string& path, const std::string& extension) {
    return Upper(Extension(path)) == Upper(extension) ? path : path + "." + extension;
}

// Returns a reference, so callers can both test and set a column by number. Any k outside 0 to 2
// means the last column.
int32_t& Column(CReportSettings& s, int k) {
    switch (k) {
    case 0:
        return s.columnEpsReal;
    case 1:
        return s.columnEpsImag;
    case 2:
        return s.columnMuReal;
    default:
        return s.columnMuImag;
    }
}

// Copies each text along with its list of lines; the PDF report draws the lines, so the caller
// must pass boxes where both agree.
void Put(CChannelReportData& r, const CommentBoxes& b) {
    r.equipment = b.equipment;
    r.sample = b.sample;
    r.other = b.other;
    r.equipmentLines = b.equipmentLines;
    r.sampleLines = b.sampleLines;
    r.otherLines = b.otherLines;
}

} // namespace

ReportOptions::ReportOptions(CReportSettings& settings, std::vector<CChannelReportData*>& records,
                             const std::string& title)
    : settings_(settings), records_(records) {
    settings_.title = title;
    // -1 means no record is shown; ShownComments and StoreComments test for it.
    shown_ = records_.empty() ? -1 : 0;
}

// One entry per record in the same order, so an entry's position is the index SelectRecord
// expects.
std::vector<std::string> ReportOptions::CommentListEntries() const {
    std::vector<std::string> entries;
    for (const CChannelReportData* r : records_) {
        entries.push_back("Ch " + std::to_string(r->channelNumber));
    }
    return entries;
}

CommentBoxes ReportOptions::ShownComments() const {
    CommentBoxes b;
    if (shown_ < 0 || shown_ >= static_cast<int>(records_.size())) {
        return b;
    }
    const CChannelReportData& r = *records_[static_cast<std::size_t>(shown_)];
    b.equipment = r.equipment;
    b.sample = r.sample;
    b.other = r.other;
    b.equipmentLines = r.equipmentLines;
    b.sampleLines = r.sampleLines;
    b.otherLines = r.otherLines;
    return b;
}

void ReportOptions::SetOrganisation(int organisation) {
    settings_.organisation = organisation == 0 ? 0 : 1;
}

// Returns the state the check box must take, which differs from checked when the last selected
// column is cleared: that column is set again, message explains why, and the result is true.
bool ReportOptions::ClickColumn(int k, bool checked, std::optional<ReportMessage>& message) {
    message.reset();
    Column(settings_, k) = checked ? 1 : 0;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        any = any || Column(settings_, i) != 0;
    }
    if (!any) {
        message = ReportMessage{"At least one column should be selected!"};
        Column(settings_, k) = 1;
        return true;
    }
    return checked;
}

// With common comments the text goes to every record, otherwise just to the one shown.
void ReportOptions::StoreComments(const CommentBoxes& boxes) {
    if (settings_.commonComments != 0) {
        for (CChannelReportData* r : records_) {
            Put(*r, boxes);
        }
    } else if (shown_ >= 0 && shown_ < static_cast<int>(records_.size())) {
        Put(*records_[static_cast<std::size_t>(shown_)], boxes);
    }
}

void ReportOptions::SelectRecord(int index, const CommentBoxes& boxes) {
    // Must come before shown_ changes, or the old record's text would land in the new one. It is
    // stored even when index is out of range and the selection stays.
    StoreComments(boxes);
    if (index >= 0 && index < static_cast<int>(records_.size())) {
        shown_ = index;
    }
}

void ReportOptions::SetCommonComments(bool on, const CommentBoxes& boxes) {
    // The flag is set first, because StoreComments reads it to decide whether all records get the
    // text. Switching it off leaves the records with the copies they have.
    settings_.commonComments = on ? 1 : 0;
    if (on) {
        StoreComments(boxes);
    }
}

// ChooseReportPath takes a position in this list as fileType, so HTML has to stay at 1.
std::vector<std::string> ReportOptions::ReportFileTypes() const {
    if (settings_.organisation == 0) {
        return {"PDF (*.pdf)", "HTML (*.html)"};
    }
    return {"PDF (*.pdf)"};
}

std::string ReportOptions::ChooseReportPath(const std::string& path, int fileType) {
    if (records_.empty()) {
        return path;
    }
    CChannelReportData& first = *records_.front();
    // HTML counts only in a report by channel; otherwise the choice falls back to PDF. There
    // "out/run" with type 1 becomes "out/run.html".
    const bool html = fileType == 1 && settings_.organisation == 0;
    first.fileType = html ? ".html" : ".pdf";
    first.reportPath = WithExtension(path, html ? "html" : "pdf");
    pathChosen_ = true;
    return first.reportPath;
}

std::vector<std::string> ReportOptions::LogoFileTypes() {
    return {"BMP (*.bmp)", "JPEG (*.jpg)", "PNG (*.png)"};
}

std::string ReportOptions::ChooseLogo(const std::string& path, int fileType) {
    static const char* const extensions[] = {"bmp", "jpg", "png"};
    // The clamp keeps the index inside the array: -1 gives "bmp", 7 gives "png".
    settings_.logo = WithExtension(path, extensions[std::clamp(fileType, 0, 2)]);
    return settings_.logo;
}

// Comments and unit are stored before the checks, so they are kept even when the answer is false.
// False without a message means there are no records or no path was chosen.
bool ReportOptions::Generate(const CommentBoxes& boxes, int unit,
                             std::optional<ReportMessage>& message) {
    message.reset();
    StoreComments(boxes);
    if (records_.empty()) {
        return false;
    }
    CChannelReportData& first = *records_.front();
    first.frequencyUnit = kUnits[std::clamp(unit, 0, 3)];
    if (Upper(first.reportPath).find(".HTML") != std::string::npos) {
        if (settings_.organisation != 0) {
            message = ReportMessage{"Report organized by plot doesn't support HTML format!"};
            return false;
        }
        for (int k = 0; k < 4; ++k) {
            if (Column(settings_, k) == 0) {
                message =
                    ReportMessage{"All data columns must be selected for HTML format report!"};
                return false;
            }
        }
    }
    return pathChosen_;
}

void ReportOptions::Cancel(const CommentBoxes& boxes) {
    // Cancelling gives up the report, not the comments typed so far.
    StoreComments(boxes);
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    // The added line break closes the last line, which would otherwise be lost. "\r\n" ends a line
    // twice, and the empty second one is dropped.
    for (char c : text + "\n") {
        if (c == '\n' || c == '\r') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

} // namespace velloran::report
