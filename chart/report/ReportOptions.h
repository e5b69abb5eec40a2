#pragma once
// The rules of the "Measurement Report" options dialog: what it shows, what each control
// does to the report options and the channel records, and the checks before "Generate". The
// dialog's widgets call these; tests drive them without a display.

#include "chart/report/ChannelReportData.h"
#include "chart/report/ReportSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace velloran::report {

// The three comment boxes as the dialog shows them: each box's text as typed and its lines as
// the box wraps them.
struct CommentBoxes {
    std::string equipment, sample, other;
    std::vector<std::string> equipmentLines, sampleLines, otherLines;
};

// A message box the dialog shows: text and caption (a stop icon, OK).
struct ReportMessage {
    std::string text;
    std::string caption = "Error";
};

class ReportOptions {
public:
    static constexpr const char* kTitle = "Q7360R Permivo Report";
    static constexpr const char* kUnits[4] = {"GHz", "MHz", "kHz", "Hz"};

    // Opening: the title replaces the report title, the first record is shown, the unit is
    // "Hz", no report path yet.
    ReportOptions(CReportSettings& settings, std::vector<CChannelReportData*>& records,
                  const std::string& title = kTitle);

    // "Ch %d" per record, in record order.
    std::vector<std::string> CommentListEntries() const;
    int ShownRecord() const { return shown_; }
    // The comments of the record shown.
    CommentBoxes ShownComments() const;

    // Organise by channel (0) or by chart (1): by channel the column boxes show, by chart the note.
    void SetOrganisation(int organisation);
    bool ColumnsVisible() const { return settings_.organisation == 0; }
    bool NoteVisible() const { return settings_.organisation != 0; }

    // Column k (0 e', 1 e'', 2 u', 3 u''): a click that leaves none checked is refused with the
    // message and the box checked again. Returns the box's state after the click.
    bool ClickColumn(int k, bool checked, std::optional<ReportMessage>& message);

    // The boxes into every record when common comments are on, else into the record shown.
    void StoreComments(const CommentBoxes& boxes);
    // Another record chosen in the comment list: the boxes are stored first.
    void SelectRecord(int index, const CommentBoxes& boxes);
    void SetCommonComments(bool on, const CommentBoxes& boxes);

    // The file types the report path offers: "PDF (*.pdf)", and "HTML (*.html)" by channel.
    std::vector<std::string> ReportFileTypes() const;
    // A path chosen with file type index 0 (PDF) or 1 (HTML): the extension appended when it is
    // not the type's; into the first record; "Generate" becomes possible. Returns the path shown.
    std::string ChooseReportPath(const std::string& path, int fileType);
    bool GenerateEnabled() const { return pathChosen_; }

    static std::vector<std::string> LogoFileTypes();
    // A logo chosen with file type 0 BMP, 1 JPEG, 2 PNG: the extension appended when it is not
    // the type's. Returns the logo value shown.
    std::string ChooseLogo(const std::string& path, int fileType);

    // "Generate" with the unit chosen (0-3): false with the message when the choices do not go
    // together (the dialog stays open); true: close with the report to be made.
    bool Generate(const CommentBoxes& boxes, int unit, std::optional<ReportMessage>& message);
    // Cancel keeps the edits made.
    void Cancel(const CommentBoxes& boxes);

private:
    CReportSettings& settings_;
    std::vector<CChannelReportData*>& records_;
    int shown_ = -1;
    bool pathChosen_ = false;
};

// The non-empty lines of a comment, as given (no wrapping), for callers without a box.
std::vector<std::string> NonEmptyLines(const std::string& text);

} // namespace velloran::report
