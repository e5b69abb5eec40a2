#include "app/channel/ui/ChannelsDialogRules.h"

#include "app/channelcmd/NewChannelCommand.h"
#include "tests/app/channelcmd/ChannelCommandsFixture.h"

namespace channelui {
namespace {

using channelcmd::test::ChannelCommandsTest;
using ChannelsDialogRulesTest = ChannelCommandsTest;

TEST_F(ChannelsDialogRulesTest, WithOneChannelDeleteIsDisabledAndNewMakesAnActiveChannel) {
    ChannelsDialogRules rules(Channels(), view.get(), false);
    rules.Open();
    EXPECT_FALSE(rules.DeleteEnabled());
    EXPECT_FALSE(rules.ActivateEnabled()); // the active channel's row is selected
    EXPECT_EQ(rules.Caption(), "Channels - Active Channel 1");
    rules.New(false);
    EXPECT_TRUE(rules.DeleteEnabled());
    ASSERT_EQ(rules.Rows().size(), 2u);
    EXPECT_EQ(rules.SelectedRow(), 1);
    EXPECT_TRUE(rules.Rows()[1].active);
    EXPECT_FALSE(rules.Rows()[0].active);
    EXPECT_EQ(rules.Caption(), "Channels - Active Channel 2");
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "New Chan");
    // The command stays in the history after the dialog.
    GetCommandHistory().Undo();
    EXPECT_EQ(Channels().GetChannelCount(), 1);
}

TEST_F(ChannelsDialogRulesTest, NewChartChoiceDecidesWhereTheTracesGo) {
    struct Row {
        bool newChart;
        int charts;
        const char* state;
    };
    const Row rows[] = {
        {true, 2, "channels 1:''/1 2:''/1; active 2; [Data@1] [Data@2]; sets 1:0 2:012"},
        {false, 1, "channels 1:''/1 2:''/1; active 2; [Data@1 Data@2]; sets 1:0 2:012"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.newChart);
        ChannelsDialogRules rules(Channels(), view.get(), false);
        rules.Open();
        rules.New(row.newChart);
        EXPECT_EQ(view->GetPlotCount(), row.charts);
        EXPECT_EQ(State(), row.state);
        GetCommandHistory().Undo();
    }
}

TEST_F(ChannelsDialogRulesTest, CopyDescribesTheCopyAndActivatesIt) {
    ChannelsDialogRules rules(Channels(), view.get(), false);
    rules.Open();
    rules.Copy(false);
    ASSERT_EQ(rules.Rows().size(), 2u);
    EXPECT_EQ(rules.Rows()[1].id, "Ch 2");
    EXPECT_EQ(rules.Rows()[1].description, "Copy of Ch1");
    EXPECT_EQ(Channels().GetActiveChannelNumber(), 2);
    EXPECT_EQ(rules.SelectedRow(), 1);
}

TEST_F(ChannelsDialogRulesTest, ActivateFollowsTheSelectedRow) {
    ChannelsDialogRules rules(Channels(), view.get(), false);
    rules.Open();
    rules.New(false); // channel 2, active
    rules.SelectRow(0);
    EXPECT_TRUE(rules.ActivateEnabled());
    rules.SelectRow(1);
    EXPECT_FALSE(rules.ActivateEnabled());
    rules.SelectRow(0);
    rules.Activate();
    EXPECT_EQ(Channels().GetActiveChannelNumber(), 1);
    EXPECT_FALSE(rules.ActivateEnabled());
    EXPECT_EQ(rules.Caption(), "Channels - Active Channel 1");
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Activate Chan");
}

TEST_F(ChannelsDialogRulesTest, DeleteLeavesTheActiveChannelsRowSelected) {
    ChannelsDialogRules rules(Channels(), view.get(), false);
    rules.Open();
    rules.New(false);
    rules.New(false); // channels 1, 2, 3; 3 active
    rules.SelectRow(2);
    rules.Delete();
    ASSERT_EQ(rules.Rows().size(), 2u);
    EXPECT_EQ(Channels().GetActiveChannelNumber(), 2);
    EXPECT_EQ(rules.SelectedChannel(), 2);
    rules.Delete();
    EXPECT_FALSE(rules.DeleteEnabled());
    rules.Delete(); // refused: the last channel stays
    EXPECT_EQ(Channels().GetChannelCount(), 1);
}

TEST_F(ChannelsDialogRulesTest, DescriptionsAreShownTrimmedAndChangedUndoably) {
    ChannelsDialogRules rules(Channels(), view.get(), false);
    rules.Open();
    rules.Describe("  Slab 3 mm  ");
    EXPECT_EQ(rules.Rows()[0].description, "Slab 3 mm");
    EXPECT_EQ(Channels().GetChannel(1)->GetDescription(), "  Slab 3 mm  ");
    GetCommandHistory().Undo();
    rules.Open();
    EXPECT_EQ(rules.Rows()[0].description, "");
}

TEST_F(ChannelsDialogRulesTest, OperatorModeKeepsTheChannelSetFixed) {
    ChannelsDialogRules rules(Channels(), view.get(), true);
    rules.Open();
    EXPECT_FALSE(rules.EditsAllowed());
    rules.New(true);
    rules.Copy(true);
    EXPECT_EQ(Channels().GetChannelCount(), 1);
    EXPECT_FALSE(GetCommandHistory().CanUndo());
}

TEST_F(ChannelsDialogRulesTest, AllSelectedChannelsNeedsOneTickedToClose) {
    CNewChannelCommand add(view.get(), Channels(), -1, false, false, false);
    add.Execute();
    ChannelsDialogRules rules(Channels(), view.get(), false);
    rules.Open();
    EXPECT_EQ(rules.CloseRefusal(), "");
    rules.SetTriggerScope(1);
    EXPECT_TRUE(rules.CheckBoxesShown());
    EXPECT_EQ(Channels().GetTriggerScope(), 1);
    rules.SetChecked(0, false);
    rules.SetChecked(1, false);
    EXPECT_EQ(rules.CloseRefusal(), "Please select at least one channel !");
    rules.SetChecked(1, true);
    EXPECT_TRUE(Channels().GetChannel(2)->IsChannelSelected());
    EXPECT_EQ(rules.CloseRefusal(), "");
    // The scope is not an undoable change.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    rules.SetTriggerScope(0);
    EXPECT_FALSE(rules.CheckBoxesShown());
}

} // namespace
} // namespace channelui
