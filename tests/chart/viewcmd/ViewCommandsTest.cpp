// Each chart and trace command run through the history against a view of two charts: the
// view after execute, undo giving back exactly the objects taken (same charts, same traces,
// same ids), and redo the state execute made.

#include "app/channel/ChannelMgr.h"
#include "chart/viewcmd/ChartCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "tests/chart/viewcmd/ViewState.h"

#include <cmath>
#include <functional>

namespace velloran::chart::test {
namespace {

// Builds a small chart document, hands newly allocated commands to the shared command history and
// compares the document after Execute, Undo and Redo. A table of factories covers the ordinary
// cases in one loop; the later tests look at markers, copied charts, reuse of ids, missing targets
// and traces made from data sets. Two views of the document are compared: TextOf shows ids, names
// and the active star, while StateOf holds object addresses and says nothing of activity. Make has
// to run before a command is created, because the commands take a pointer to the document it
// builds.
struct Case {
    // Goes into SCOPED_TRACE, so a failure inside the loop names its case.
    const char* what;
    // A factory and not a finished command: the table exists before any document does, and each
    // case needs a command bound to the document just built for it.
    std::function<CQ7360RCommand*(CChartDocument&)> make;
    // The name the history must offer for undo once the command has run.
    const char* name;
    // The expected TextOf right after the first Execute. Redo is compared with the recorded state
    // instead of this text, since the active trace may differ by then.
    const char* after;
};

// Before every case: "C0/S0[1 A,2 B,3 C*] C1/S1[4 D*]", chart 1 active.
const Case kCases[] = {
    {"new trace, activated",
     [](CChartDocument& v) { return new CNewTraceCommand(&v, 1, NamedTrace("N"), true); }, "New Trace",
     "C0/S0[1 A,2 B,3 C*] C1/S1[4 D,5 N*]"},
    {"new trace, not activated",
     [](CChartDocument& v) { return new CNewTraceCommand(&v, 0, NamedTrace("N"), false); }, "New Trace",
     "C0/S0[1 A,2 B,3 C*,5 N] C1/S1[4 D*]"},
    {"new trace of a data set into the active chart",
     [](CChartDocument& v) {
         // Works without a channel manager. The 8 picks the container, as in GetContainer(8, id),
         // and the last argument is the plot format. Chart 1 is active, so the trace lands there,
         // and with ids 1 to 4 in use it gets 5.
         return new CNewActiveTraceCommand(nullptr, &v, "Fwd", CMeasDataId(1, 1), 8, 3);
     },
     "New Trace", "C0/S0[1 A,2 B,3 C*] C1/S1[4 D,5 Fwd*]"},
    {"delete the first trace", [](CChartDocument& v) { return new CDeleteTraceCommand(&v, 0, 1); },
     "Delete Trace", "C0/S0[2 B,3 C*] C1/S1[4 D*]"},
    {"delete a middle trace", [](CChartDocument& v) { return new CDeleteTraceCommand(&v, 0, 2); },
     "Delete Trace", "C0/S0[1 A,3 C*] C1/S1[4 D*]"},
    {"delete the only trace of a chart",
     [](CChartDocument& v) { return new CDeleteTraceCommand(&v, 1, 4); }, "Delete Trace",
     "C0/S0[1 A,2 B,3 C*] C1/S1[]"},
    {"rename a trace", [](CChartDocument& v) { return new CTraceNameCommand(&v, 0, 2, "Z"); },
     "Trace Name", "C0/S0[1 A,2 Z,3 C*] C1/S1[4 D*]"},
    {"new chart", [](CChartDocument& v) { return new CNewChartCommand(&v); }, "New Chart",
     "C0/S0[1 A,2 B,3 C*] C1/S1[4 D*] /[]"},
    {"delete a chart of three traces", [](CChartDocument& v) { return new CDeleteChartCommand(&v, 0); },
     "Delete Chart", "C1/S1[4 D*]"},
    {"delete the last chart", [](CChartDocument& v) { return new CDeleteChartCommand(&v, 1); },
     "Delete Chart", "C0/S0[1 A,2 B,3 C*]"},
    {"copy a chart", [](CChartDocument& v) { return new CCopyChartCommand(&v, 0); }, "Copy Chart",
     "C0/S0[1 A,2 B,3 C*] C1/S1[4 D*] C0/S0[5 A,6 B,7 C*]"},
    {"change a title", [](CChartDocument& v) { return new CChartTitleCommand(&v, 1, "Epsilon"); },
     "Change Title", "C0/S0[1 A,2 B,3 C*] Epsilon/S1[4 D*]"},
    {"change a subtitle", [](CChartDocument& v) { return new CChartSubtitleCommand(&v, 0, "2 mm slab"); },
     "Change Subtitle", "C0/2 mm slab[1 A,2 B,3 C*] C1/S1[4 D*]"},
};

// The sequence is execute, undo, redo, undo, redo on a new document per case. Both undos are held
// against one snapshot and both redos against another, so drift between the rounds shows up.
TEST_F(ViewCommands, ExecuteUndoAndRedoOfEachCommand) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Ids follow the order of insertion over all charts: A, B and C get 1 to 3 and D gets 4.
        // Each trace is inserted as active, so the last one of each chart carries the star.
        Make({{"A", "B", "C"}, {"D"}});
        // Every expected text in the table starts from this layout. A mismatch ends the whole
        // test, not just the one case.
        ASSERT_EQ(TextOf(*view), "C0/S0[1 A,2 B,3 C*] C1/S1[4 D*]");
        const ViewState before = StateOf(*view);

        CCommandHistory& history = GetCommandHistory();
        // The command is passed as a bare new pointer and never deleted here; the history has
        // charge of it from now on.
        history.Execute(c.make(*view));
        EXPECT_EQ(history.GetUndoName(), c.name);
        EXPECT_EQ(TextOf(*view), c.after);
        const ViewState done = StateOf(*view);

        history.Undo();
        // Compares addresses along with ids and texts, so an equal-looking trace built anew at
        // another address would fail. The active star is not part of ViewState and may have moved.
        EXPECT_EQ(StateOf(*view), before);
        history.Redo();
        // Undo gives a deleted trace back activated, so redo may leave another one active.
        EXPECT_EQ(StateOf(*view), done);
        // A second round finds the same objects again.
        history.Undo();
        EXPECT_EQ(StateOf(*view), before);
        history.Redo();
        EXPECT_EQ(StateOf(*view), done);
        // Resets the fixture by hand between cases: the history is cleared before the document
        // goes, and the next Make numbers its traces from 1 again. The SetUp that follows also
        // pairs with the TearDown the framework runs at the end of the test.
        TearDown();
        SetUp();
    }
}

// The chart taken out is the middle one of three, so undo has to put it back at index 1; appending
// it would fail the state comparison.
TEST_F(ViewCommands, DeletedChartComesBackWithItsTracesAndMarkers) {
    Make({{"A"}, {"B", "C", "D"}, {"E"}});
    CPlotModel* chart = view->GetPlot(1);
    chart->GetTrace(0)->TurnMarkerOn(0, 1.5e9, false, false);
    // Differs from the first marker in number, position and both flags, so settings mixed up
    // between the two traces would be noticed.
    chart->GetTrace(2)->TurnMarkerOn(3, 2.5e9, true, true);
    const ViewState before = StateOf(*view);

    GetCommandHistory().Execute(new CDeleteChartCommand(view.get(), 1));
    // The ids 2, 3 and 4 leave with the chart, while E keeps its 5 and its chart moves down to
    // index 1.
    EXPECT_EQ(TextOf(*view), "C0/S0[1 A*] C2/S2[5 E*]");
    GetCommandHistory().Undo();
    // Has to stop on failure, because the lines below reach into chart 1 and its third trace
    // without further checks.
    ASSERT_EQ(StateOf(*view), before);
    const CPlotModel* back = view->GetPlot(1);
    // PeekMarker hands back a pointer that can be null, hence the two assertions before anything
    // is read through it.
    const CMarker* first = back->GetTrace(0)->PeekMarker(0);
    const CMarker* third = back->GetTrace(2)->PeekMarker(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(first->IsOn());
    EXPECT_DOUBLE_EQ(first->GetPosition(), 1.5e9);
    EXPECT_TRUE(third->IsOn());
    EXPECT_TRUE(third->IsDelta());
    EXPECT_TRUE(third->IsDiscrete());
    EXPECT_DOUBLE_EQ(third->GetPosition(), 2.5e9);
}

TEST_F(ViewCommands, CopiedChartCarriesTextsCouplingPaletteAndClones) {
    Make({{"A", "B"}, {"D"}});
    CPlotModel* source = view->GetPlot(0);
    // This and the next settings give the source something to carry over besides its texts:
    // coupling, a plot format, a marker and a palette entry.
    source->SetScaleCoupling(CPlotModel::kCouplingOff);
    source->GetTrace(1)->SetPlotFormat(3);
    source->GetTrace(1)->TurnMarkerOn(2, 2e9, false, false);
    CTraceAttributeArray palette;
    // The palette is read whole, changed in one entry and written back, so the comparison with the
    // copy covers the untouched entries too.
    source->GetTraceAttributes(palette);
    palette[5].colour = 0x00123456;
    palette[5].width = 3;
    source->SetTraceAttributes(palette);

    GetCommandHistory().Execute(new CCopyChartCommand(view.get(), 0));
    ASSERT_EQ(view->GetPlotCount(), 3);
    // The copy goes to the end: with two charts present it gets index 2, and the source stays at
    // index 0.
    const CPlotModel* copy = view->GetPlot(2);
    EXPECT_EQ(copy->GetTitle(), "C0");
    EXPECT_EQ(copy->GetSubtitle(), "S0");
    EXPECT_EQ(copy->GetScaleCoupling(), CPlotModel::kCouplingOff);
    CTraceAttributeArray copied;
    copy->GetTraceAttributes(copied);
    EXPECT_EQ(copied, palette);
    ASSERT_EQ(copy->GetTraceCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // The clones must be objects of their own that agree in name and format; sharing the
        // source's traces would fail here.
        EXPECT_NE(copy->GetTrace(i), source->GetTrace(i));
        EXPECT_EQ(copy->GetTrace(i)->GetName(), source->GetTrace(i)->GetName());
        EXPECT_EQ(copy->GetTrace(i)->GetPlotFormat(), source->GetTrace(i)->GetPlotFormat());
    }
    ASSERT_NE(copy->GetTrace(1)->PeekMarker(2), nullptr);
    EXPECT_TRUE(copy->GetTrace(1)->PeekMarker(2)->IsOn());

    // One undo takes the whole copy away, and its traces leave the screen registry.
    GetCommandHistory().Undo();
    // D keeps id 3 and its star, so neither the copy nor its undo disturbs the other chart.
    EXPECT_EQ(TextOf(*view), "C0/S0[1 A,2 B*] C1/S1[3 D*]");
    // The copied chart and its two traces count as a single entry, so nothing is left to undo.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    // A, B and D hold ids 1 to 3, so the two clones were given 4 and 5. Neither may be found once
    // the copy is undone.
    EXPECT_EQ(GetScreenTraceMgr()->GetTrace(4), nullptr);
    EXPECT_EQ(GetScreenTraceMgr()->GetTrace(5), nullptr);
}

// Each command must restore the name it replaced itself: the second goes back to "First", not to
// "A".
TEST_F(ViewCommands, RenamingTwiceAndUndoingStepsBackOneNameAtATime) {
    Make({{"A"}});
    GetCommandHistory().Execute(new CTraceNameCommand(view.get(), 0, 1, "First"));
    GetCommandHistory().Execute(new CTraceNameCommand(view.get(), 0, 1, "Second"));
    EXPECT_EQ(TextOf(*view), "C0/S0[1 Second*]");
    GetCommandHistory().Undo();
    EXPECT_EQ(TextOf(*view), "C0/S0[1 First*]");
    GetCommandHistory().Undo();
    EXPECT_EQ(TextOf(*view), "C0/S0[1 A*]");
    GetCommandHistory().Redo();
    GetCommandHistory().Redo();
    EXPECT_EQ(TextOf(*view), "C0/S0[1 Second*]");
}

// Put back, a trace takes the lowest free id, which need not be its old one; each command
// keeps the id it was given, so later steps still take out the right object.
TEST_F(ViewCommands, TracesPutBackTakeTheLowestFreeId) {
    Make({{"A", "B", "C"}});
    // The addresses are kept to recognise the objects later, since their ids are about to change
    // places.
    const CNewTrace* a = view->GetPlot(0)->GetTrace(0);
    const CNewTrace* b = view->GetPlot(0)->GetTrace(1);
    CCommandHistory& history = GetCommandHistory();
    history.Execute(new CDeleteTraceCommand(view.get(), 0, 1));
    history.Execute(new CDeleteTraceCommand(view.get(), 0, 2));
    EXPECT_EQ(TextOf(*view), "C0/S0[3 C*]");

    history.Undo(); // B returns while id 1 is free
    EXPECT_EQ(TextOf(*view), "C0/S0[1 B*,3 C]");
    history.Undo(); // A returns under the id B left
    EXPECT_EQ(TextOf(*view), "C0/S0[2 A*,1 B,3 C]");
    // The ids are swapped but the positions are not: A is back at index 0 with id 2 and B at index
    // 1 with id 1.
    EXPECT_EQ(view->GetPlot(0)->GetTrace(0), a);
    EXPECT_EQ(view->GetPlot(0)->GetTrace(1), b);

    history.Redo(); // takes A (now id 2), not B
    EXPECT_EQ(TextOf(*view), "C0/S0[1 B,3 C*]");
    history.Redo(); // takes B (now id 1)
    EXPECT_EQ(TextOf(*view), "C0/S0[3 C*]");

    // A new trace takes a freed id; undoing the deletion before it gives the old id back.
    history.Undo();
    history.Undo();
    // After the two undos the chart reads 2 A, 1 B, 3 C, so id 1 now means B and no longer A.
    history.Execute(new CDeleteTraceCommand(view.get(), 0, 1));
    history.Execute(new CNewTraceCommand(view.get(), 0, NamedTrace("N"), true));
    // N is appended at the end although its id 1 is the lowest.
    EXPECT_EQ(TextOf(*view), "C0/S0[2 A,3 C,1 N*]");
    // Taking N out frees id 1 first; only then can the next undo give B that id back in its old
    // place between A and C.
    history.Undo();
    history.Undo();
    EXPECT_EQ(TextOf(*view), "C0/S0[2 A,1 B*,3 C]");
}

// A command whose trace or chart has gone outside the history touches nothing.
TEST_F(ViewCommands, MissingTargetsLeaveTheViewAlone) {
    // The targets are trace id 9 and the chart indices 3 to 6 and -1, spread over the delete,
    // rename, create, copy and text commands.
    const std::function<CQ7360RCommand*(CChartDocument&)> cases[] = {
        [](CChartDocument& v) { return new CDeleteTraceCommand(&v, 0, 9); },
        [](CChartDocument& v) { return new CDeleteTraceCommand(&v, 4, 1); },
        [](CChartDocument& v) { return new CTraceNameCommand(&v, 0, 9, "Z"); },
        [](CChartDocument& v) { return new CTraceNameCommand(&v, 5, 1, "Z"); },
        [](CChartDocument& v) { return new CNewTraceCommand(&v, 6, NamedTrace("N"), true); },
        [](CChartDocument& v) { return new CDeleteChartCommand(&v, 3); },
        [](CChartDocument& v) { return new CCopyChartCommand(&v, 3); },
        [](CChartDocument& v) { return new CChartTitleCommand(&v, 3, "T"); },
        [](CChartDocument& v) { return new CChartSubtitleCommand(&v, -1, "T"); },
    };
    // One chart with traces 1 and 2, so each of the targets above misses.
    Make({{"A", "B"}});
    const ViewState before = StateOf(*view);
    for (const auto& make : cases) {
        // The history is not cleared between cases, so undo and redo must also stay harmless after
        // a run of commands that did nothing.
        GetCommandHistory().Execute(make(*view));
        EXPECT_EQ(StateOf(*view), before);
        GetCommandHistory().Undo();
        EXPECT_EQ(StateOf(*view), before);
        GetCommandHistory().Redo();
        EXPECT_EQ(StateOf(*view), before);
    }
}

TEST_F(ViewCommands, NewResultTraceIsInitialisedOverItsChannelsFrequencies) {
    Make({{"A"}});
    CChannelMgr channels(nullptr);
    // The returned number is used both to fetch the channel and to build the id of the data set.
    const int number = channels.AddChannel();
    const CLine* line = channels.GetChannel(number);
    ASSERT_NE(line, nullptr);
    const int points = line->sweep.frequencyList.GetSize();
    // More than one point is needed so that the first and last values checked at the end are
    // different ones.
    ASSERT_GT(points, 1);

    CMeasDataId id(number, 0);
    GetCommandHistory().Execute(
        new CNewActiveTraceCommand(&channels, view.get(), "Data", id, 8, 1));
    EXPECT_EQ(TextOf(*view), "C0/S0[1 A,2 Data*]");
    const CNewTrace* trace = view->GetPlot(0)->GetTrace(1);
    EXPECT_EQ(trace->GetPlotFormat(), 1);
    EXPECT_EQ(trace->GetType(), CNewTrace::kTypeData);
    const CDataContainer* results = trace->GetDataContainer();
    // The trace must refer to the very container the measurement manager gives for this id, not to
    // a copy of it.
    ASSERT_EQ(results, GetActiveMeasMgr()->GetContainer(8, id));
    ASSERT_EQ(static_cast<int>(results->GetFrequencies().size()), points);
    for (int i = 0; i < points; ++i)
        EXPECT_EQ(results->GetFrequencies()[i], line->sweep.frequencyList[i]);
    const auto* eps = results->GetData(CDataContainer::kPermittivityKey);
    ASSERT_NE(eps, nullptr);
    ASSERT_EQ(static_cast<int>(eps->size()), points);
    // The permittivity array has its full length but holds NaN, so points without a result cannot
    // pass for a measured zero. One part is sampled at each end.
    EXPECT_TRUE(std::isnan((*eps)[0].re));
    EXPECT_TRUE(std::isnan((*eps)[points - 1].im));
}

// Kinds past the three of a channel make a trace only when they hold data.
TEST_F(ViewCommands, NewTraceOfAnEmptyDataSetLeavesTheViewAlone) {
    Make({{"A"}});
    const ViewState before = StateOf(*view);
    GetCommandHistory().Execute(
        new CNewActiveTraceCommand(nullptr, view.get(), "Cal", CMeasDataId(1, 5), 9, 9));
    EXPECT_EQ(StateOf(*view), before);
    // A command that made no trace must not produce one later, when it is undone and redone.
    GetCommandHistory().Undo();
    GetCommandHistory().Redo();
    EXPECT_EQ(StateOf(*view), before);
}

} // namespace
} // namespace velloran::chart::test
