// The options dialog driven as an operator would, under offscreen Qt.

#include "chart/report/ui/ReportGenDlg.h"

#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/FileDialog.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace op = velloran::op;
namespace ui = velloran::ui;

// Drives the real options dialog through its widgets and checks the settings and records it
// changes. The two scoped objects put a scripted operator and a scripted file chooser in place of
// the interactive ones, so that messages are collected and file questions answered without anyone
// present. A test queues its file answer first and then clicks, because the click asks for it at
// once. The records belong to the fixture and outlive the dialogs.
class Dialog : public ::testing::Test {
protected:
    Dialog() : useOp(ops), useFiles(files) {
        // Qt needs its application object before the first widget is made, and each test makes its
        // dialog after this.
        ui::test::QtApp();
        for (int n : {1, 2}) {
            owned.push_back(std::make_unique<CChannelReportData>());
            owned.back()->channelNumber = n;
            records.push_back(owned.back().get());
        }
        records[1]->equipment = "channel 2's";
    }
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    ui::ScriptedFileChooser files;
    ui::ScopedFileChooser useFiles;
    CReportSettings settings;
    std::vector<std::unique_ptr<CChannelReportData>> owned;
    std::vector<CChannelReportData*> records;
};

TEST_F(Dialog, AnOperatorChoosesAPathSwitchesRecordsAndGenerates) {
    settings.title = "old title";
    CReportGenDlg dialog("Q7360R Permivo Report", &settings, &records);
    EXPECT_EQ(dialog.TitleEdit()->text(), "Q7360R Permivo Report");
    EXPECT_EQ(dialog.UnitList()->currentText(), "Hz");
    EXPECT_FALSE(dialog.GenerateButton()->isEnabled());
    EXPECT_EQ(dialog.CommentList()->count(), 2);
    EXPECT_EQ(dialog.CommentList()->item(1)->text(), "Ch 2");

    dialog.CommentBox(0)->setPlainText("for the first");
    // Changing the row stores the boxes in the record being left and then fills them from the new
    // one. The two checks below cover one half each.
    dialog.CommentList()->setCurrentRow(1);
    EXPECT_EQ(records[0]->equipment, "for the first");
    EXPECT_EQ(dialog.CommentBox(0)->toPlainText(), "channel 2's");

    files.Answer("/tmp/report", 1); // the HTML file type
    dialog.BrowseReport()->click();
    // The answer had no extension; file type 1 adds .html, as the rules without the dialog do.
    EXPECT_EQ(dialog.ReportPath()->text(), "/tmp/report.html");
    EXPECT_TRUE(dialog.GenerateButton()->isEnabled());
    dialog.UnitList()->setCurrentIndex(0);
    dialog.GenerateButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(records[0]->frequencyUnit, "GHz");
    EXPECT_EQ(records[0]->fileType, ".html");
    EXPECT_EQ(files.Requests().back().title, "Save As");
}

TEST_F(Dialog, RefusalsShowTheirMessages) {
    CReportGenDlg dialog("Q7360R Permivo Report", &settings, &records);
    for (int k : {0, 1, 2}) {
        // The boxes start checked, so each click switches one column off and leaves only the
        // fourth.
        dialog.ColumnBox(k)->click();
    }
    dialog.ColumnBox(3)->click();
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "At least one column should be selected!");
    // The click has already cleared the box by itself, so the dialog must set it again after the
    // refusal to match the setting.
    EXPECT_TRUE(dialog.ColumnBox(3)->isChecked());
    EXPECT_EQ(settings.columnMuImag, 1);

    files.Answer("/tmp/report.html", 1);
    dialog.BrowseReport()->click();
    dialog.ByPlot()->click();
    // The dialog is never shown in this test, so isVisible would be false for each widget.
    // isVisibleTo tells whether the widget would appear if the dialog did.
    EXPECT_TRUE(dialog.Note()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.ColumnBox(0)->isVisibleTo(&dialog));
    dialog.GenerateButton()->click();
    EXPECT_EQ(ops.Messages().back().text, "Report organized by plot doesn't support HTML format!");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(Dialog, ACommentIsStoredAsTheLinesTheBoxShows) {
    CReportGenDlg dialog("Q7360R Permivo Report", &settings, &records);
    dialog.resize(500, 600);
    // Where the text wraps depends on the width of the box, so the dialog gets a fixed size, is
    // shown, and handles its pending events before the lines are read.
    dialog.show();
    QPlainTextEdit* box = dialog.CommentBox(2);
    // The first paragraph has 300 characters and must wrap at least once. Two lines from it and
    // "last" make the three expected below.
    box->setPlainText(QString("word ").repeated(60) + "\n\nlast");
    QApplication::processEvents();
    const auto boxes = dialog.Boxes();
    ASSERT_GE(boxes.otherLines.size(), 3u); // wrapped at the box's width, blank line left out
    EXPECT_EQ(boxes.otherLines.back(), "last");
    dialog.reject();
    // The text keeps the operator's own line breaks; only the list of lines has the breaks from
    // wrapping. Both are stored on reject too.
    EXPECT_EQ(records[0]->other, box->toPlainText().toStdString());
    EXPECT_EQ(records[0]->otherLines, boxes.otherLines);
}

} // namespace
