// "Open Data File..." in the program's window: the file becomes a new channel through the
// command history, and Undo takes it away again.
#include "app/datafiles/PrnFile.h"
#include "app/document/TamrixDoc.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "platform/ui/core/FileDialog.h"
#include "programs/vudo/VudoApp.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr int kOpenDataFileCommand = 32774;

class DataFileWindowTest : public vudotest::OfflineWindow {
protected:
    void SetUp() override { Open("velloran-datafile-"); }
    void TearDown() override { Close(); }
};

TEST_F(DataFileWindowTest, OpenDataFileFromTheMenuIsOneUndoableStep) {
    // Hides the fixture's pointer of the same name behind a reference for the rest of the test.
    vudo::VudoApp& app = *this->app;
    const auto path = dir / "slab-7.prn";
    // The stream is a temporary that ends with this statement, which closes the file and writes it
    // out before the menu command reads it.
    std::ofstream(path, std::ios::binary)
        << datafiles::FormatPrn({}, {1e9, 2e9, 3e9}, {2.0, 2.1, 2.2}, {0.1, 0.1, 0.1},
                                {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    velloran::ui::ScriptedFileChooser files;
    // The answer is queued before the menu entry is triggered, as the command asks for the file
    // while trigger() is still running.
    files.Answer(path.string());
    velloran::ui::ScopedFileChooser useFiles(files);
    // The information box about the new channel is acknowledged as the operator would.
    QTimer ok;
    // A repeating timer, because the box opens at an unknown moment inside trigger(). Ticks that
    // find no message box do nothing.
    QObject::connect(&ok, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    ok.start(20);

    const int tracesBefore = app.View().GetPlot(0)->GetTraceCount();
    app.Frame().MenuAction(kOpenDataFileCommand)->trigger();
    ok.stop();

    CTamrixDoc& doc = app.Document();
    ASSERT_EQ(doc.channels.GetChannelCount(), 2);
    // The description is the file's name without folder and extension: "slab-7.prn" gives
    // "slab-7".
    EXPECT_EQ(doc.channels.GetChannel(2)->GetDescription(), "slab-7");
    ASSERT_EQ(app.View().GetPlot(0)->GetTraceCount(), tracesBefore + 1);
    // The old trace count is also the index of the trace added last: with one trace before, the
    // new one stands at index 1.
    const CNewTrace* shown = app.View().GetPlot(0)->GetTrace(tracesBefore);
    EXPECT_EQ(shown->GetName(), "slab-7");
    EXPECT_EQ(shown->GetChannel(), 2);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Open Data File");

    // One step has to remove both the channel and its trace.
    GetCommandHistory().Undo();
    EXPECT_EQ(doc.channels.GetChannelCount(), 1);
    EXPECT_EQ(app.View().GetPlot(0)->GetTraceCount(), tracesBefore);
}

} // namespace
