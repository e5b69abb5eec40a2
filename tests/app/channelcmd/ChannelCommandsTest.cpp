/*
 * Runs the channel commands against a document and charts without a window, and compares the whole
 * state as one line of text after execute, undo, redo and a second undo. A table holds the regular
 * cases: a setup changes the fixture directly, a factory builds the command, and the command
 * history runs it. Separate tests cover what that line leaves out, such as command names, operator
 * messages, trace ids, result values and the search through nested math. The setups bypass the
 * history, so an Undo in a test reaches only the command under test.
 */
#include "app/channel/ActiveChannelCommand.h"
#include "app/channelcmd/CalculateModeCommand.h"
#include "app/channelcmd/ChannelDescCommand.h"
#include "app/channelcmd/ChartedMeasCommand.h"
#include "app/channelcmd/DeleteChannelCommand.h"
#include "app/channelcmd/NewChannelCommand.h"
#include "chart/math/MathOperand.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/viewcmd/ChartCommands.h"
#include "tests/app/channelcmd/ChannelCommandsFixture.h"

#include <functional>

namespace channelcmd::test {
namespace {

using Setup = std::function<void(ChannelCommandsTest&)>;
using Make = std::function<CQ7360RCommand*(ChannelCommandsTest&)>;

// One row of the table. The setup runs first, then the state is recorded, then the factory makes
// the command, so a factory can rely on the channels and results its setup has made.
struct Case {
    const char* name;
    // May be null, in which case the command meets the fixture's initial state: one channel shown
    // in one chart.
    Setup setup;
    // Returns a command made with new and hands it to the history, which keeps it for the later
    // undo and redo. Nothing in the table deletes it.
    Make make;
    const char* expected; // the state after execute and after redo, by hand
    // How many operator messages the first execute adds. Messages that come during undo or redo
    // are not counted.
    std::size_t messages = 0;
    // The state after undo when it is not the state before: the trace command leaves the
    // result sets it initialised listed, empty.
    const char* undone = nullptr;
};

// Channels 2 .. n+1 with their traces, made outside the history.
Setup AddChannels(int count, int active = 1) {
    // The numbers are captured by value because the returned function is stored in the static
    // table and runs long after this call has ended.
    return [count, active](ChannelCommandsTest& t) {
        for (int i = 0; i < count; ++i) {
            // The command is a local object that is executed and dropped, so the history never
            // learns of it. The last flag asks for the traces; the first, left false, would make
            // the new channel active.
            CNewChannelCommand add(t.view.get(), t.Channels(), -1, false, false, true);
            add.Execute();
        }
        // Set after the loop, since the channel to activate may be one just made: AddChannels(2,
        // 3) leaves channels 1, 2 and 3 with 3 active.
        t.Channels().SetActiveChannel(active);
    };
}

// Puts one epsilon of 2.5 + 0.1i and one mu of 1 per frequency of the channel into the first
// result slot, from which the measurement command then takes its values.
void FillResultSlot(ChannelCommandsTest& t, int channel) {
    const std::vector<double> f = ChannelFrequencies(t.Channels(), channel);
    CData eps, mu;
    CFreqList list;
    for (double x : f) {
        eps.Add(CComplex(2.5, 0.1));
        mu.Add(CComplex(1.0, 0.0));
        list.Add(x);
    }
    t.doc->legacyTraces[0].StoreResult(eps, mu, list);
}

class ChannelCommandTable : public ChannelCommandsTest,
                            public ::testing::WithParamInterface<Case> {};

// Takes one row through execute, undo, redo and undo. The second undo matters because a command
// may save its old state on the first run only, or overwrite it during redo.
TEST_P(ChannelCommandTable, ExecuteUndoRedo) {
    const Case& c = GetParam();
    if (c.setup)
        c.setup(*this);
    // Recorded after the setup, so that undo is held to the state the setup left and not to the
    // fixture's initial one.
    const std::string before = State();
    // Counted as a difference, so messages a setup may cause do not disturb the row's number.
    const std::size_t messagesBefore = oper.Messages().size();
    GetCommandHistory().Execute(c.make(*this));
    EXPECT_EQ(State(), c.expected);
    EXPECT_EQ(oper.Messages().size() - messagesBefore, c.messages);
    const std::string undone = c.undone ? c.undone : before;
    GetCommandHistory().Undo();
    EXPECT_EQ(State(), undone) << "first undo";
    GetCommandHistory().Redo();
    EXPECT_EQ(State(), c.expected) << "redo";
    GetCommandHistory().Undo();
    EXPECT_EQ(State(), undone) << "second undo";
}

// The expected strings follow State(). In "channels 1:''/1 2:''/1; active 2; [Data@1 Data@2]; sets
// 1:0 2:012" both channels have empty descriptions and mode 1 (average only), one chart holds a
// trace of each, and channel 2 has result sets of kinds 0, 1 and 2. Mode 2 is forward only and 3
// is all three.
const Case kCases[] = {
    {"NewDefaultChannelActivatedWithItsDataTrace", nullptr,
     [](ChannelCommandsTest& t) {
         // The number is the channel to copy, and -1 asks for a default one. The three flags are,
         // in order: make it active, give it a new chart, add its traces.
         return new CNewChannelCommand(t.view.get(), t.Channels(), -1, true, false, true);
     },
     "channels 1:''/1 2:''/1; active 2; [Data@1 Data@2]; sets 1:0 2:012"},
    {"CopyOfAChannelComputingAllThreeGetsThreeTracesInANewChart",
     [](ChannelCommandsTest& t) { t.Channels().GetChannel(1)->options.averageOnly = 0; },
     [](ChannelCommandsTest& t) {
         // Clearing averageOnly in the setup puts channel 1 in mode 3. The copy takes over that
         // mode, and for this reason gets Data, Fwd and Rev traces instead of Data alone.
         return new CNewChannelCommand(t.view.get(), t.Channels(), 1, true, true, true);
     },
     "channels 1:''/3 2:'Copy of Ch1'/3; active 2; [Data@1] [Data@2 Fwd@2 Rev@2]; sets 1:0 "
     "2:012"},
    {"CopyOfANumberNamingNoChannelIsANewDefaultChannel", nullptr,
     [](ChannelCommandsTest& t) {
         // There is no channel 7, so the description stays empty where a real copy would read
         // "Copy of Ch1". With all flags off, the active channel and the chart do not change
         // either.
         return new CNewChannelCommand(t.view.get(), t.Channels(), 7, false, false, false);
     },
     "channels 1:''/1 2:''/1; active 1; [Data@1]; sets 1:0 2:012"},
    {"DeletingTheActiveMiddleChannelActivatesTheNext", AddChannels(2, 2),
     [](ChannelCommandsTest& t) {
         // The channels are 1, 2 and 3 with 2 active. Channel 3 becomes active and keeps its
         // number; the gap at 2 is not closed.
         return new CDeleteChannelCommand(t.view.get(), t.Channels(), 2);
     },
     "channels 1:''/1 3:''/1; active 3; [Data@1 Data@3]; sets 1:0 3:012"},
    {"DeletingTheActiveLastChannelActivatesThePrevious", AddChannels(2, 3),
     [](ChannelCommandsTest& t) {
         return new CDeleteChannelCommand(t.view.get(), t.Channels(), 3);
     },
     "channels 1:''/1 2:''/1; active 2; [Data@1 Data@2]; sets 1:0 2:012"},
    {"DeletingAChannelRemovesItsTracesFromEveryChart",
     [](ChannelCommandsTest& t) {
         // AddChannels returns a function, and the second pair of parentheses runs it at once on
         // this fixture.
         AddChannels(1)(t);
         CNewChartCommand chart(t.view.get());
         // The new chart becomes the active one, so the three traces below land in it. The state
         // before the command is [Data@1 Data@2] [Fwd@2 Again@1 Rev@2], with channel 2 on both
         // sides of the trace that must stay.
         chart.Execute();
         t.ShowData(2, "Fwd", 1);
         t.ShowData(1, "Again");
         t.ShowData(2, "Rev", 2);
     },
     [](ChannelCommandsTest& t) {
         return new CDeleteChannelCommand(t.view.get(), t.Channels(), 2);
     },
     "channels 1:''/1; active 1; [Data@1] [Again@1]; sets 1:0"},
    {"TheOnlyChannelStays", nullptr,
     [](ChannelCommandsTest& t) {
         // The expected text equals the initial state, as the command must leave the last channel
         // alone, and undoing it must change nothing either.
         return new CDeleteChannelCommand(t.view.get(), t.Channels(), 1);
     },
     "channels 1:''/1; active 1; [Data@1]; sets 1:0"},
    {"Description", nullptr,
     [](ChannelCommandsTest& t) { return new CChannelDescCommand(t.Channels(), 1, "Sample A"); },
     "channels 1:'Sample A'/1; active 1; [Data@1]; sets 1:0"},
    {"DescriptionOfNoChannelChangesNothing", nullptr,
     [](ChannelCommandsTest& t) { return new CChannelDescCommand(t.Channels(), 4, "Sample A"); },
     "channels 1:''/1; active 1; [Data@1]; sets 1:0"},
    {"ActivateAnotherChannel", AddChannels(1),
     [](ChannelCommandsTest& t) { return new CActiveChannelCommand(2, t.Channels()); },
     "channels 1:''/1 2:''/1; active 2; [Data@1 Data@2]; sets 1:0 2:012"},
    {"ModeAllThreeClearsBothFlagsAndAddsThreeTraces", nullptr,
     [](ChannelCommandsTest& t) {
         // The three traces are added without regard to those already shown, so Data@1 appears
         // twice.
         return new CCalculateModeCommand(t.view.get(), t.Channels(), 1, 3);
     },
     "channels 1:''/3; active 1; [Data@1 Data@1 Fwd@1 Rev@1]; sets 1:012", 0,
     "channels 1:''/1; active 1; [Data@1]; sets 1:012"},
    {"ForwardOnlyFromAllThree",
     [](ChannelCommandsTest& t) { t.Channels().GetChannel(1)->options.averageOnly = 0; },
     [](ChannelCommandsTest& t) {
         return new CCalculateModeCommand(t.view.get(), t.Channels(), 1, 2);
     },
     "channels 1:''/2; active 1; [Data@1]; sets 1:0"},
    {"AverageFromForwardOnly",
     [](ChannelCommandsTest& t) { t.Channels().GetChannel(1)->options.forwardOnly = 1; },
     [](ChannelCommandsTest& t) {
         return new CCalculateModeCommand(t.view.get(), t.Channels(), 1, 1);
     },
     "channels 1:''/1; active 1; [Data@1]; sets 1:0"},
    {"ForwardOnlyHardwareRefusesAllThreeButTheTracesCome",
     [](ChannelCommandsTest& t) { t.doc->forwardOnlyHardware = true; },
     [](ChannelCommandsTest& t) {
         // The hardware allows forward measurements only, so the channel ends in mode 2 with one
         // message. The Fwd and Rev traces are still added, and undo returns the channel to mode
         // 1.
         return new CCalculateModeCommand(t.view.get(), t.Channels(), 1, 3);
     },
     "channels 1:''/2; active 1; [Data@1 Data@1 Fwd@1 Rev@1]; sets 1:012", 1,
     "channels 1:''/1; active 1; [Data@1]; sets 1:012"},
    {"MeasurementOfAChannelNoChartShowsAddsItsDataTrace",
     [](ChannelCommandsTest& t) {
         // Made without traces, so that no chart shows channel 2 when the measurement arrives.
         CNewChannelCommand add(t.view.get(), t.Channels(), -1, false, false, false);
         add.Execute();
         FillResultSlot(t, 2);
     },
     [](ChannelCommandsTest& t) {
         return new CChartedMeasCommand("Trigger Measurement", *t.doc, 2, CPortPair(1, 2),
                                        t.view.get());
     },
     "channels 1:''/1 2:''/1; active 1; [Data@1 Data@2]; sets 1:0 2:012"},
    {"MeasurementOfAShownChannelAddsNoTrace", [](ChannelCommandsTest& t) { FillResultSlot(t, 1); },
     [](ChannelCommandsTest& t) {
         // The fixture already shows Data@1, so the measurement finds a trace of its channel and
         // adds none.
         return new CChartedMeasCommand("Trigger Measurement", *t.doc, 1, CPortPair(1, 2),
                                        t.view.get());
     },
     "channels 1:''/1; active 1; [Data@1]; sets 1:0"},
};

INSTANTIATE_TEST_SUITE_P(Commands, ChannelCommandTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique in the table and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Fixes the starting point that the table's expected strings build on.
TEST_F(ChannelCommandsTest, StartsWithOneChannelShownInOneChart) {
    EXPECT_EQ(State(), "channels 1:''/1; active 1; [Data@1]; sets 1:0");
}

TEST_F(ChannelCommandsTest, DisplayNames) {
    CChartDocument* v = view.get();
    // The commands are only constructed here, never executed, so the names must be there from the
    // start. Mode 4 is none of the known modes and gives an empty name.
    EXPECT_EQ(CNewChannelCommand(v, Channels(), -1, false, false, false).GetName(), "New Chan");
    EXPECT_EQ(CDeleteChannelCommand(v, Channels(), 1).GetName(), "Delete Chan");
    EXPECT_EQ(CChannelDescCommand(Channels(), 1, "").GetName(), "Chan Desc");
    EXPECT_EQ(CCalculateModeCommand(v, Channels(), 1, 1).GetName(), "Calculate Avg");
    EXPECT_EQ(CCalculateModeCommand(v, Channels(), 1, 2).GetName(), "Forward Only");
    EXPECT_EQ(CCalculateModeCommand(v, Channels(), 1, 3).GetName(), "Calculate Fwd, Rev and Avg");
    EXPECT_EQ(CCalculateModeCommand(v, Channels(), 1, 4).GetName(), "");
}

TEST_F(ChannelCommandsTest, RefusedModeNamesTheHardware) {
    doc->forwardOnlyHardware = true;
    // Average only needs reverse measurements too, so this hardware refuses mode 1 just as it
    // refuses mode 3.
    GetCommandHistory().Execute(new CCalculateModeCommand(view.get(), Channels(), 1, 1));
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].text,
              "Reverse measurements (S12 &S22) cannot be made with the selected hardware.");
    EXPECT_EQ(oper.Messages()[0].style & op::kButtonMask, op::kOk);
    // Undo gives the flags back as they were, without asking the hardware again.
    GetCommandHistory().Undo();
    EXPECT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(Channels().GetChannel(1)->options.forwardOnly, 0);
}

TEST_F(ChannelCommandsTest, NewChannelNumberIsTheFirstFreeSlotAndStaysAcrossUndo) {
    AddChannels(2)(*this); // channels 1, 2, 3
    GetCommandHistory().Execute(new CDeleteChannelCommand(view.get(), Channels(), 2));
    // The pointer is kept for the number checks below. It stays usable through undo and redo
    // because the history holds the command.
    auto* add = new CNewChannelCommand(view.get(), Channels(), -1, false, false, false);
    GetCommandHistory().Execute(add);
    // Deleting channel 2 left 1 and 3, so the first free number is 2, not 4.
    EXPECT_EQ(add->GetNewChannel(), 2);
    // The first undo removes the new channel 2, and the second brings the deleted one back into
    // the slot this has freed. In any other order the two would collide.
    GetCommandHistory().Undo();
    GetCommandHistory().Undo();
    EXPECT_NE(Channels().GetChannel(2), nullptr);
    GetCommandHistory().Redo();
    GetCommandHistory().Redo();
    EXPECT_EQ(add->GetNewChannel(), 2);
    // Channel 2 exists again but has no trace in the chart, because the new one was made with its
    // trace flag off.
    EXPECT_EQ(State(), "channels 1:''/1 2:''/1 3:''/1; active 1; [Data@1 Data@3]; sets 1:0 2:012 "
                       "3:012");
}

TEST_F(ChannelCommandsTest, UndoOfAMeasurementRestoresThePreviousResultsAndRedoTheNewOnes) {
    FillResultSlot(*this, 1);
    GetCommandHistory().Execute(
        new CChartedMeasCommand("Trigger Measurement", *doc, 1, CPortPair(1, 2), view.get()));
    // The same pointer is read after each later step, so execute, undo and redo must change the
    // container's contents and not put another container in its place.
    const CDataContainer* c = GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(1, 0));
    ASSERT_TRUE(c->valid);
    ASSERT_NE(c->GetData(2), nullptr);
    EXPECT_DOUBLE_EQ((*c->GetData(2))[0].re, 2.5);
    // A second measurement with other values, then undo: the first values come back.
    doc->legacyTraces[0].eArray[0] = CComplex(3.5, 0.2);
    GetCommandHistory().Execute(
        new CChartedMeasCommand("Trigger Measurement", *doc, 1, CPortPair(1, 2), view.get()));
    EXPECT_DOUBLE_EQ((*c->GetData(2))[0].re, 3.5);
    GetCommandHistory().Undo();
    EXPECT_DOUBLE_EQ((*c->GetData(2))[0].re, 2.5);
    // Redo does not recalculate: it gives back what the measurement stored.
    doc->legacyTraces[0].eArray[0] = CComplex(9.0, 0.0);
    GetCommandHistory().Redo();
    EXPECT_DOUBLE_EQ((*c->GetData(2))[0].re, 3.5);
    GetCommandHistory().Undo();
    EXPECT_DOUBLE_EQ((*c->GetData(2))[0].re, 2.5);
}

// A math definition refers to a channel through its data and memory operands, at any depth.
TEST_F(ChannelCommandsTest, MathRefersToChannelFollowsNestedDefinitions) {
    // Containers come from the process-wide array, which the fixture's constructor empties before
    // the next test.
    auto container = [](int channel) {
        CDataContainer* c = GetDataContainerArray()->Create();
        c->type = kMaterialResults;
        c->id = CMeasDataId(channel, 0);
        return c;
    };
    // inner = data(2) + memory(1); outer = inner - data(3)
    CTraceMathInfo* inner = GetTraceMathMgr()->Create();
    inner->SetOperation(CTraceMathInfo::kAdd);
    inner->GetLeftOperand().SetType(CMathOperand::kDataTrace);
    inner->GetLeftOperand().BindContainer(container(2));
    inner->GetRightOperand().SetType(CMathOperand::kMemory);
    inner->GetRightOperand().BindContainer(container(1));
    CTraceMathInfo* outer = GetTraceMathMgr()->Create();
    outer->SetOperation(CTraceMathInfo::kSubtract);
    outer->GetLeftOperand().SetType(CMathOperand::kMath);
    outer->GetLeftOperand().BindMathInfo(inner);
    outer->GetRightOperand().SetType(CMathOperand::kDataTrace);
    outer->GetRightOperand().BindContainer(container(3));

    // For outer and channel 1 the search goes from the left operand into inner, and there finds
    // the memory operand's container. Channel 4 occurs nowhere, and a null definition refers to no
    // channel.
    const struct {
        const CTraceMathInfo* math;
        int channel;
        bool refers;
    } rows[] = {
        {inner, 2, true}, {inner, 1, true}, {inner, 3, false}, {outer, 3, true},
        {outer, 2, true}, {outer, 1, true}, {outer, 4, false}, {nullptr, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.channel) + (row.math == outer ? " outer" : " inner"));
        EXPECT_EQ(MathRefersToChannel(row.channel, row.math), row.refers);
    }
}

// Ids name traces across undo steps (markers, labels, math): a deleted channel's traces come
// back under the ids they had, wherever they stood.
TEST_F(ChannelCommandsTest, DeletedChannelsTracesComeBackUnderTheirIds) {
    AddChannels(1)(*this);
    CNewChartCommand chart(view.get());
    chart.Execute();
    ShowData(2, "Fwd", 1);
    ShowData(1, "Again");
    ShowData(2, "Rev", 2);
    auto ids = [this] {
        std::string s;
        for (int i = 0; i < view->GetPlotCount(); ++i) {
            for (int t = 0; t < view->GetPlot(i)->GetTraceCount(); ++t)
                s += view->GetPlot(i)->GetTrace(t)->GetName() + "#" +
                     std::to_string(view->GetPlot(i)->GetTrace(t)->GetId()) + " ";
        }
        return s;
    };
    // Ids run in order of creation across both charts: the fixture made 1, AddChannels made 2, and
    // the three calls of ShowData made 3 to 5.
    EXPECT_EQ(ids(), "Data#1 Data#2 Fwd#3 Again#4 Rev#5 ");
    GetCommandHistory().Execute(new CDeleteChannelCommand(view.get(), Channels(), 2));
    EXPECT_EQ(ids(), "Data#1 Again#4 ");
    GetCommandHistory().Undo();
    EXPECT_EQ(ids(), "Data#1 Data#2 Fwd#3 Again#4 Rev#5 ");
    // Repeated once more, because redo removes the traces afresh and the following undo must still
    // find the old ids.
    GetCommandHistory().Redo();
    GetCommandHistory().Undo();
    EXPECT_EQ(ids(), "Data#1 Data#2 Fwd#3 Again#4 Rev#5 ");
}

} // namespace
} // namespace channelcmd::test
