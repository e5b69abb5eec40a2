#pragma once
// The "Limit Test" pane of a method application's window as the operator uses it: a line
// typed into the pane's editor and applied lands on the window's active chart, and the
// pane's Save and Load go through the suite's limit-line file.

#include "app/datafiles/LimitLineFile.h"
#include "app/frame/ui/FramePanes.h"
#include "chart/limit/LimitTestMgr.h"
#include "chart/limit/ui/LimitLineDlg.h"
#include "chart/limit/ui/LimitLineEditor.h"
#include "chart/limit/ui/LimitLinePane.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "platform/ui/core/FileDialog.h"

#include <QDockWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace frametest {

// `format`: the short name of the line's format, as the pane's list offers it.
inline void ExpectLimitPaneEditsTheActiveChart(frame::FramePanes& panes, CNewView& view,
                                               const std::filesystem::path& dir,
                                               const std::string& format) {
    auto* pane = dynamic_cast<CLimitLinePane*>(panes.LimitTestPane().widget());
    ASSERT_NE(pane, nullptr) << "the pane holds no limit-line editor";
    CPlotModel* chart = view.GetActivePlot();
    ASSERT_NE(chart, nullptr);
    CLimitLineEditor& editor = pane->Dialog()->Editor();
    editor.AddLine();
    editor.EndCellEdit(CLimitLineEditor::kLineList, 0, 1, "MAX");
    editor.EndCellEdit(CLimitLineEditor::kLineList, 0, 2, format);
    // Stimulus in MHz, as the pane shows it.
    editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 1, "1000");
    editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 2, "2.5");
    editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 1, "3000");
    editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 2, "4.5");
    editor.Apply();

    // The line is the channel's, and the all-channels entry's while that is on.
    const auto& lines = chart->GetLimitTestSettings()->GetLineMap();
    EXPECT_FALSE(lines.empty()) << "the applied line is not on the active chart";
    for (const auto& [key, list] : lines) {
        EXPECT_EQ(list.size(), 1u) << "channel key " << key;
        for (const LimitLine& line : list) {
            EXPECT_EQ(line.type, "MAX");
            ASSERT_EQ(line.points.size(), 2u);
            EXPECT_DOUBLE_EQ(line.points[0].stimulus, 1e9);
            EXPECT_DOUBLE_EQ(line.points[0].response, 2.5);
            EXPECT_DOUBLE_EQ(line.points[1].stimulus, 3e9);
            EXPECT_DOUBLE_EQ(line.points[1].response, 4.5);
        }
    }

    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    const std::string path = (dir / "lines.xml").string();
    files.Answer(path);
    editor.Save();
    const auto read = datafiles::LoadLimitLineFile(path);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].type, "MAX");
    ASSERT_EQ((*read)[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ((*read)[0].points[1].stimulus, 3e9);

    const std::vector<LimitLineRow> shown = editor.LineRows();
    editor.SelectLine(0);
    editor.DeleteLine();
    ASSERT_TRUE(editor.LineRows().empty());
    files.Answer(path);
    editor.Load();
    EXPECT_EQ(editor.LineRows(), shown);
}

} // namespace frametest
