// The Channels dialog in the program's window, opened from its menu entry.
#include "app/document/TamrixDoc.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/platform/ui/TextFits.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int kChannelsCommand = 33181;

class ChannelsWindowTest : public vudotest::OfflineWindow {
protected:
    void SetUp() override { Open("velloran-channels-"); }
    void TearDown() override { Close(); }
};

TEST_F(ChannelsWindowTest, NewFromTheMenuEntryAddsAnActiveChannelWithItsChart) {
    CTamrixDoc& doc = app->Document();
    ASSERT_EQ(doc.channels.GetChannelCount(), 1);
    const int chartsBefore = app->View().GetPlotCount();
    QString caption;
    // The starting values are ones the checks at the end reject: -1 rows is not 2, and an enabled
    // Delete button fails EXPECT_FALSE. A dialog that never opens therefore fails the test instead
    // of passing on defaults.
    int rows = -1;
    bool deleteEnabled = true;
    // Queued before the menu entry is triggered, because trigger() is expected to return only once
    // the modal dialog has closed. The lambda then runs inside the dialog's own event loop, where
    // the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before the click on New, while the document still has its single channel.
        deleteEnabled = dialog->findChild<QPushButton*>("deleteButton")->isEnabled();
        ASSERT_TRUE(dialog->findChild<QCheckBox*>("newChart")->isChecked());
        dialog->findChild<QPushButton*>("newButton")->click();
        caption = dialog->windowTitle();
        rows = dialog->findChild<QTreeWidget*>("channelList")->topLevelItemCount();
        dialog->findChild<QPushButton*>("closeButton")->click();
    });
    QAction* entry = app->Frame().MenuAction(kChannelsCommand);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();

    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(caption.toStdString(), "Channels - Active Channel 2");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(doc.channels.GetChannelCount(), 2);
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 2);
    // The "newChart" box was checked, so the new channel brings a chart with it. The single Undo
    // below has to take back both.
    EXPECT_EQ(app->View().GetPlotCount(), chartsBefore + 1);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "New Chan");
    GetCommandHistory().Undo();
    EXPECT_EQ(doc.channels.GetChannelCount(), 1);
    EXPECT_EQ(app->View().GetPlotCount(), chartsBefore);
}

// At its default size every label, button and channel row shows whole.
TEST_F(ChannelsWindowTest, EveryTextFitsAtTheDefaultSize) {
    CTamrixDoc& doc = app->Document();
    // A long description makes the channel row a demanding text for the fit check.
    doc.channels.GetActiveChannel()->SetDescription("Coaxial line 7 mm, PTFE sample, 10 mm");
    // Filled beforehand so that the final check fails if the lambda never runs, since only
    // CutTexts can replace this entry with an empty list.
    std::vector<std::string> cut{"(the dialog did not open)"};
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        cut = velloran::ui::test::CutTexts(dialog);
        dialog->findChild<QPushButton*>("closeButton")->click();
    });
    app->Frame().MenuAction(kChannelsCommand)->trigger();
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

} // namespace
