// The options dialog's rules, without a display.

#include "chart/report/ReportOptions.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace velloran::report;
using Lines = std::vector<std::string>;

// Checks the rules behind the report options dialog by calling its logic directly, with no
// widgets. A ReportOptions works on settings and records that the fixture owns, so each test reads
// the outcome from those. What an operator would have typed is handed in as CommentBoxes with each
// call that leaves a record or closes the dialog. Refusals come back as an optional message next
// to the return value.
class Options : public ::testing::Test {
protected:
    void SetUp() override {
        // The numbers 1 and 3 differ from the positions 0 and 1, so a list entry must come from
        // channelNumber and not from the index.
        for (int n : {1, 3}) {
            owned.push_back(std::make_unique<CChannelReportData>());
            owned.back()->channelNumber = n;
            records.push_back(owned.back().get());
        }
        records[1]->other = "kept";
    }
    // Puts one text in all three boxes, so that a test can look at whichever comment field it
    // likes. The lines are the same text split up, without its blank lines.
    CommentBoxes Boxes(const std::string& text) {
        CommentBoxes b;
        b.equipment = b.sample = b.other = text;
        b.equipmentLines = b.sampleLines = b.otherLines = NonEmptyLines(text);
        return b;
    }
    CReportSettings settings;
    // Holds the records that the plain pointers in records refer to. Each record has its own
    // allocation, so those pointers stay valid while this vector grows.
    std::vector<std::unique_ptr<CChannelReportData>> owned;
    std::vector<CChannelReportData*> records;
};

TEST_F(Options, OpeningShowsTheFirstRecordAndTheTitleComesBackEachTime) {
    {
        ReportOptions dialog(settings, records);
        EXPECT_EQ(dialog.CommentListEntries(), (Lines{"Ch 1", "Ch 3"}));
        EXPECT_EQ(dialog.ShownRecord(), 0);
        EXPECT_FALSE(dialog.GenerateEnabled());
        // Both settings are changed while the dialog is open. Once the next dialog is open, the
        // title is the standard one again and the company is still there.
        settings.title = "Changed";
        settings.company = "Acme";
        dialog.Cancel(Boxes("typed"));
    }
    ReportOptions again(settings, records);
    EXPECT_EQ(settings.title, "Q7360R Permivo Report");
    EXPECT_EQ(settings.company, "Acme");   // other settings keep what was entered
    EXPECT_EQ(records[0]->other, "typed"); // also after Cancel
    EXPECT_EQ(records[1]->other, "kept");
}

TEST_F(Options, TheLastColumnCannotBeUnchecked) {
    ReportOptions dialog(settings, records);
    std::optional<ReportMessage> message;
    for (int k : {0, 1, 2}) {
        // The return value is the state the check box must have after the click: false means the
        // column was switched off, true that it stays on.
        EXPECT_FALSE(dialog.ClickColumn(k, false, message));
        EXPECT_FALSE(message);
    }
    EXPECT_TRUE(dialog.ClickColumn(3, false, message));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "At least one column should be selected!");
    EXPECT_EQ(message->caption, "Error");
    // The refused click leaves the last column's setting at 1, while the earlier clicks have
    // already set theirs to 0.
    EXPECT_EQ(settings.columnMuImag, 1);
    EXPECT_EQ(settings.columnEpsReal, 0);
}

TEST_F(Options, CommentsGoToTheShownRecordOrToEveryRecord) {
    ReportOptions dialog(settings, records);
    // The boxes belong to the record being left, record 0. They are stored there before record 1
    // becomes the shown one.
    dialog.SelectRecord(1, Boxes("for channel 1\n\nsecond"));
    EXPECT_EQ(records[0]->other, "for channel 1\n\nsecond"); // blank line kept in the text
    EXPECT_EQ(records[0]->otherLines, (Lines{"for channel 1", "second"}));
    EXPECT_EQ(dialog.ShownComments().other, "kept");
    // Switching common comments on copies the boxes to every record at once, not only at the next
    // change of record.
    dialog.SetCommonComments(true, Boxes("everyone"));
    EXPECT_EQ(records[0]->equipment, "everyone");
    EXPECT_EQ(records[1]->sample, "everyone");
    dialog.SelectRecord(0, Boxes("still everyone"));
    EXPECT_EQ(records[1]->otherLines, Lines{"still everyone"});
}

TEST_F(Options, ReportAndLogoPathsTakeTheirTypesExtension) {
    ReportOptions dialog(settings, records);
    struct Case {
        std::string chosen;
        int type;
        std::string path;
        std::string fileType;
    };
    // The extension is added unless the path already ends in the chosen type's own, whatever its
    // case. A foreign one stays, so report.txt becomes report.txt.pdf, and the dot in the folder
    // name r.d does not count as an extension.
    for (const Case& c : {Case{"/r/report", 0, "/r/report.pdf", ".pdf"},
                          Case{"/r/report.txt", 0, "/r/report.txt.pdf", ".pdf"},
                          Case{"/r/REPORT.PDF", 0, "/r/REPORT.PDF", ".pdf"},
                          Case{"/r.d/report", 1, "/r.d/report.html", ".html"},
                          Case{"/r/report.HTML", 1, "/r/report.HTML", ".html"}}) {
        EXPECT_EQ(dialog.ChooseReportPath(c.chosen, c.type), c.path);
        EXPECT_EQ(records[0]->reportPath, c.path);
        EXPECT_EQ(records[0]->fileType, c.fileType);
        // Path and file type go to the first record only.
        EXPECT_TRUE(records[1]->reportPath.empty());
    }
    EXPECT_TRUE(dialog.GenerateEnabled());
    EXPECT_EQ(dialog.ChooseLogo("/l/logo", 2), "/l/logo.png");
    EXPECT_EQ(dialog.ChooseLogo("/l/logo.JPG", 1), "/l/logo.JPG");
    // Logo types are 0 for bmp, 1 for jpg and 2 for png. A png name chosen under type 0 therefore
    // gets a second extension.
    EXPECT_EQ(dialog.ChooseLogo("/l/logo.png", 0), "/l/logo.png.bmp");
    EXPECT_EQ(settings.logo, "/l/logo.png.bmp");
    // Value 1 organises the report by plot: only PDF is offered, the note appears and the column
    // boxes disappear.
    dialog.SetOrganisation(1);
    EXPECT_EQ(dialog.ReportFileTypes(), Lines{"PDF (*.pdf)"});
    EXPECT_TRUE(dialog.NoteVisible());
    EXPECT_FALSE(dialog.ColumnsVisible());
}

TEST_F(Options, GenerateRefusesHtmlByChartAndHtmlWithoutEveryColumn) {
    ReportOptions dialog(settings, records);
    std::optional<ReportMessage> message;
    EXPECT_FALSE(dialog.Generate(Boxes(""), 3, message)); // no path chosen yet
    // An HTML path is accepted while the report is organised by channel. The conflict arises with
    // the switch on the next line and is refused at Generate.
    dialog.ChooseReportPath("/r/report", 1);
    dialog.SetOrganisation(1);
    EXPECT_FALSE(dialog.Generate(Boxes(""), 0, message));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "Report organized by plot doesn't support HTML format!");
    dialog.SetOrganisation(0);
    dialog.ClickColumn(2, false, message);
    EXPECT_FALSE(dialog.Generate(Boxes(""), 0, message));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "All data columns must be selected for HTML format report!");
    dialog.ClickColumn(2, true, message);
    EXPECT_TRUE(dialog.Generate(Boxes(""), 2, message));
    // The same optional went through every call, so being empty here means that the earlier
    // refusal text was cleared.
    EXPECT_FALSE(message);
    // The second argument of Generate is the position in the unit list, here 2 for kHz, and the
    // unit is stored in the record.
    EXPECT_EQ(records[0]->frequencyUnit, "kHz");
}

} // namespace
