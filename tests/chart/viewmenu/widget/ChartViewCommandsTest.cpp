// The chart view's commands through its command target: the format rules by data kind, the
// undoable chart and trace commands through the history, scale coupling, markers, the
// context menus and the rename dialog.

#include "chart/marker/Marker.h"
#include "chart/viewmenu/RenameTitleDlg.h"
#include "model/command/CommandHistory.h"
#include "tests/chart/viewmenu/widget/ViewMenuTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace velloran::chart::test {
namespace {

// The format number passed to MakeTrace also settles the kind of the trace. Here 1, 2, 3 and 5
// belong to material traces, and 9, 10, 14 and 16 to S-parameter traces.
class ChartViewCommandsTest : public ViewMenuFixture {
protected:
    CNewTrace* Material(int format = 1) {
        return Insert(
            MakeTrace(format, Linspace(1e9, 2e9, 11), Linspace(2, 3, 11), 1e9, 2e9, 0, 5));
    }
    CNewTrace* SParameter(int format = 9) {
        return Insert(
            MakeTrace(format, Linspace(1e9, 2e9, 11), Linspace(-20, 0, 11), 1e9, 2e9, -30, 10));
    }
};

TEST_F(ChartViewCommandsTest, FormatCommandsFollowTheActiveTraceKind) {
    CNewTrace* material = Material(1);
    velloran::ui::CommandUi ui = Update(32953);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_FALSE(ui.IsChecked());
    // Command 32952 stands for format 1, which the trace was made with, so it carries the mark
    // until 32953 changes the format to 2.
    EXPECT_TRUE(Update(32952).IsChecked());
    EXPECT_FALSE(Update(33143).IsEnabled());
    ASSERT_TRUE(commands->ExecuteCommand(32953));
    EXPECT_EQ(material->GetPlotFormat(), 2);
    EXPECT_TRUE(Update(32953).IsChecked());
    // The host's value starts at -1, so a 1 proves that the insertion of the material trace was
    // reported to it.
    EXPECT_EQ(host.buttonsKind, 1);

    CNewTrace* network = SParameter(9);
    // Everything below relies on the inserted trace having become the active one, because the
    // single-trace format commands act on that trace.
    ASSERT_EQ(view->GetActivePlot()->GetActiveTrace(), network);
    EXPECT_EQ(host.buttonsKind, 2);
    // The main menu and tool bar show the S-parameter entries only.
    EXPECT_FALSE(Update(32952).IsVisible());
    EXPECT_TRUE(Update(33148).IsVisible());
    EXPECT_TRUE(Update(33148).IsEnabled());
    ASSERT_TRUE(commands->ExecuteCommand(33148)); // Smith chart
    EXPECT_EQ(network->GetPlotFormat(), 14);
    // The material trace keeps the format 2 it was given earlier, although it is in the same
    // chart.
    EXPECT_EQ(material->GetPlotFormat(), 2);
    // The trace menu's entries set the format too; the material ones do nothing to it.
    ASSERT_TRUE(commands->ExecuteCommand(33155));
    EXPECT_EQ(network->GetPlotFormat(), 10);
    EXPECT_TRUE(Update(33155).IsChecked());

    // Operator mode disables the format entries of both kinds, including those that fit the active
    // S-parameter trace.
    host.operatorMode = true;
    for (velloran::ui::CommandId id : {32952u, 32953u, 32968u, 33143u, 33144u, 33152u})
        EXPECT_FALSE(Update(id).IsEnabled()) << id;
}

TEST_F(ChartViewCommandsTest, FormatAllChangesEveryTraceOfThatKindInTheActiveChart) {
    CNewTrace* a = Material(1);
    CNewTrace* b = Material(3);
    CNewTrace* s = SParameter(9);
    // The S-parameter trace was inserted last, yet this command changes the two material traces
    // and leaves it alone. The kind comes from the command, not from the active trace.
    ASSERT_TRUE(commands->ExecuteCommand(33131)); // Format All: u'
    EXPECT_EQ(a->GetPlotFormat(), 5);
    EXPECT_EQ(b->GetPlotFormat(), 5);
    EXPECT_EQ(s->GetPlotFormat(), 9);
    ASSERT_TRUE(commands->ExecuteCommand(33173)); // Format All: SWR
    EXPECT_EQ(s->GetPlotFormat(), 16);
    EXPECT_EQ(a->GetPlotFormat(), 5);
}

// Each row runs one command through do, undo, redo and undo again, and compares a short text
// describing the state after every step. The last undo returns to the starting state, so the rows
// can share one view and one trace.
TEST_F(ChartViewCommandsTest, UndoableCommandsThroughTheHistory) {
    CNewTrace* trace = Material(1);
    // The id is kept so that the trace can be looked up again at the end, after one row has
    // deleted it and undo has brought it back.
    const int traceId = trace->GetId();
    // Gives the titles the starting texts that the "Title" and "Subtitle" rows expect to find.
    view->SetPlotTitle(0, "Title", nullptr);
    view->SetPlotSubtitle(0, "SubTitle", nullptr);
    struct Case {
        const char* name;
        velloran::ui::CommandId id;
        int charts;                    // before, the last one active
        std::function<void()> prepare; // answers the dialog the command opens
        std::function<std::string()> state;
        std::string before, after;
    };
    auto charts = [this] { return std::to_string(view->GetPlotCount()); };
    auto traces = [this] { return std::to_string(view->GetPlot(0)->GetTraceCount()); };
    // Returns a function instead of queueing the handler at once. The table is built before any
    // command runs, so a handler started here would look for its dialog far too early. Calling the
    // result just before the command gives the right moment.
    auto answer = [](const char* caption, const char* text) {
        return [caption, text] {
            WhenModal<CRenameTitleDlg>([caption, text](CRenameTitleDlg& d) {
                EXPECT_EQ(d.windowTitle().toStdString(), caption);
                // The old name must be selected when the dialog opens, so that typing replaces it.
                EXPECT_TRUE(d.Edit()->hasSelectedText());
                d.Edit()->setText(QString::fromUtf8(text));
                d.accept();
            });
        };
    };
    const Case cases[] = {
        {"New Chart", 33024, 1, nullptr, charts, "1", "2"},
        {"Delete Chart", 33025, 2, nullptr, charts, "2", "1"},
        {"Delete Chart from the context menu", 33027, 3, nullptr, charts, "3", "2"},
        {"Title", 32941, 1, answer("Rename Title", "Slab A"),
         [this] { return view->GetPlot(0)->GetTitle(); }, "Title", "Slab A"},
        {"Subtitle", 32940, 1, answer("Rename Subtitle", "10 mm"),
         [this] { return view->GetPlot(0)->GetSubtitle(); }, "SubTitle", "10 mm"},
        {"Rename trace", 32978, 1, answer("Input new name", "Sample"),
         [trace] { return trace->GetName(); }, "T", "Sample"},
        {"Delete trace", 32979, 1, nullptr, traces, "1", "0"},
        {"New Chart from the context menu", 33026, 1, nullptr, charts, "1", "2"},
        {"Copy Chart: one undo removes the copy whole", 33179, 1, nullptr,
         [this, charts] {
             // The state is the number of charts followed by the number of traces in the last one.
             // Copying turns "1 1" into "2 1", and a single undo has to return to "1 1", removing
             // the new chart and its trace together.
             return charts() + " " +
                    std::to_string(view->GetPlot(view->GetPlotCount() - 1)->GetTraceCount());
         },
         "1 1", "2 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Charts are added on the view itself, not by a command, to reach the number the row asks
        // for. The loop after it then makes only the last one active.
        while (view->GetPlotCount() < c.charts)
            view->AddNewPlot();
        for (int k = 0; k < view->GetPlotCount(); ++k)
            view->GetPlot(k)->SetActive(k == c.charts - 1);
        EXPECT_EQ(c.state(), c.before);
        if (c.prepare)
            c.prepare();
        ASSERT_TRUE(commands->ExecuteCommand(c.id));
        EXPECT_EQ(c.state(), c.after);
        EXPECT_TRUE(GetCommandHistory().CanUndo());
        ASSERT_TRUE(commands->ExecuteCommand(33204)); // Undo
        EXPECT_EQ(c.state(), c.before);
        ASSERT_TRUE(commands->ExecuteCommand(33205)); // Redo
        EXPECT_EQ(c.state(), c.after);
        commands->ExecuteCommand(33204);
        EXPECT_EQ(c.state(), c.before);
        // The history is emptied before the surplus charts go. These are removed directly on the
        // view, and a recorded command that refers to one of them must not remain.
        GetCommandHistory().Clear();
        while (view->GetPlotCount() > 1)
            view->RemovePlot(view->GetPlotCount() - 1);
    }
    // The same pointer has to come back, not just an equal trace. The "Rename trace" row also
    // reads its name through this pointer.
    EXPECT_EQ(view->GetPlot(0)->FindTraceById(traceId), trace);
}

// Tries both delete commands, from the main menu and from the context menu. A refused deletion
// must not leave a step in the history either, or undo would be offered for nothing.
TEST_F(ChartViewCommandsTest, DeleteChartNeverRemovesTheLastChart) {
    ASSERT_EQ(view->GetPlotCount(), 1);
    commands->ExecuteCommand(33025);
    commands->ExecuteCommand(33027);
    EXPECT_EQ(view->GetPlotCount(), 1);
    EXPECT_FALSE(GetCommandHistory().CanUndo());
}

TEST_F(ChartViewCommandsTest, UndoAndRedoTextsAndStates) {
    EXPECT_FALSE(Update(33204).IsEnabled());
    EXPECT_EQ(*Update(33204).Text(), "Undo");
    EXPECT_EQ(*Update(33205).Text(), "Redo");
    commands->ExecuteCommand(33024);
    EXPECT_TRUE(Update(33204).IsEnabled());
    EXPECT_EQ(*Update(33204).Text(), "Undo [New Chart]");
    EXPECT_TRUE(Update(33202).IsEnabled());
    // Commands 33202 and 33203 undo and redo as well, but 33202 leaves its text unset, while 33204
    // puts the name of the step into its own.
    EXPECT_FALSE(Update(33202).Text().has_value());
    commands->ExecuteCommand(33202);
    EXPECT_EQ(*Update(33205).Text(), "Redo [New Chart]");
    EXPECT_TRUE(Update(33203).IsEnabled());
}

TEST_F(ChartViewCommandsTest, ScaleCouplingCommandsAndTheirRadioMarks) {
    view->AddNewPlot();
    // The coupling commands work from the active chart, so the test states which one that is after
    // adding the second.
    view->GetPlot(0)->SetActive(true);
    view->GetPlot(1)->SetActive(false);
    commands->ExecuteCommand(33138); // All
    EXPECT_EQ(view->GetPlot(0)->GetScaleCoupling(), 2);
    EXPECT_EQ(view->GetPlot(1)->GetScaleCoupling(), 2);
    EXPECT_TRUE(Update(33138).IsChecked());
    // The main menu and the context menu have separate ids for the same setting, and both must
    // show the mark.
    EXPECT_TRUE(Update(32992).IsChecked());
    EXPECT_FALSE(Update(33137).IsChecked());
    commands->ExecuteCommand(32990); // Chart, from the context menu
    EXPECT_EQ(view->GetPlot(0)->GetScaleCoupling(), 1);
    // Going from "All" (2) to "Chart" (1) affects more than the active chart: the other one falls
    // back to 0 and does not keep its 2.
    EXPECT_EQ(view->GetPlot(1)->GetScaleCoupling(), 0);
    EXPECT_TRUE(Update(33137).IsChecked());
    commands->ExecuteCommand(33136); // Off
    EXPECT_EQ(view->GetPlot(0)->GetScaleCoupling(), 0);
    EXPECT_TRUE(Update(32988).IsChecked());
}

TEST_F(ChartViewCommandsTest, EnableRulesOfTheDocumentSideCommands) {
    EXPECT_TRUE(Update(32961).IsEnabled());
    EXPECT_TRUE(Update(33006).IsEnabled());
    // Without measured data these two entries are disabled. The data is switched on again before
    // the commands that follow.
    host.measData = false;
    EXPECT_FALSE(Update(32974).IsEnabled());
    EXPECT_FALSE(Update(32998).IsEnabled());
    host.measData = true;
    commands->ExecuteCommand(32963);
    commands->ExecuteCommand(33004);
    // Each of the two commands passes its own format number to the host, in the order in which
    // they ran.
    EXPECT_EQ(host.newTraces, (std::vector<int>{3, 6}));
    // "Marker..." needs a trace in the active chart.
    EXPECT_FALSE(Update(32841).IsEnabled());
    Material();
    EXPECT_TRUE(Update(32841).IsEnabled());
    // "NRW Discontinuity..." only for the NRW model.
    EXPECT_TRUE(Update(33189).IsEnabled());
    host.model = 4;
    EXPECT_FALSE(Update(33189).IsEnabled());
    // Running the command while it is disabled must not reach the host either, so its count stays
    // at 0.
    commands->ExecuteCommand(33189);
    EXPECT_EQ(host.nrw, 0);
    host.model = -1;
    EXPECT_FALSE(Update(33189).IsEnabled());
    // The context entries that run the document's commands.
    commands->ExecuteCommand(33022);
    commands->ExecuteCommand(33124);
    commands->ExecuteCommand(32924);
    // The context-menu ids are not passed on as they are: 33022, 33124 and 32924 arrive at the
    // host as 32785, 32841 and 32791.
    EXPECT_EQ(host.documentCommands, (std::vector<velloran::ui::CommandId>{32785, 32841, 32791}));
    // "Measurements..." is the main window's.
    EXPECT_FALSE(commands->ExecuteCommand(33174));
    // A result of false tells the caller that this target does not handle the command.
    EXPECT_FALSE(commands->ExecuteCommand(33176));
    commands->ExecuteCommand(33180);
    EXPECT_EQ(host.reports, 1);
}

TEST_F(ChartViewCommandsTest, InsertPutsTheFirstFreeMarkerUnderTheClick) {
    CNewTrace* trace = Material();
    // Composing comes first, and the grid rectangle that the pixel positions are worked out from
    // is read afterwards.
    view->Compose();
    CNewPlot* chart = view->GetActivePlotView();
    const PixelRect g = chart->GetGridRect();
    const int x = (g.left + g.right) / 2;
    commands->InsertMarkerAt(x);
    CMarker* one = trace->PeekMarker(1);
    ASSERT_NE(one, nullptr);
    ASSERT_TRUE(one->IsOn());
    // The stimulus under the pixel, by the grid's linear mapping of 1 to 2 GHz.
    const double expected = 1e9 + 1e9 * (x - g.left) / static_cast<double>(g.right - g.left);
    // The tolerance is the stimulus width of one pixel. On a grid 500 pixels wide that would be 2
    // MHz.
    EXPECT_NEAR(one->GetPosition(), expected, 1e9 / (g.right - g.left));
    ASSERT_TRUE(commands->ExecuteCommand(33204));
    // Undo turns the marker off but keeps the object, so slot 1 can still be read.
    EXPECT_FALSE(trace->PeekMarker(1)->IsOn());
    for (int slot = 1; slot <= 9; ++slot)
        trace->TurnMarkerOn(slot, 1.5e9, false, false);
    // Slots 1 to 9 are now taken. The history is cleared so that the check below speaks for the
    // next insertion alone.
    GetCommandHistory().Clear();
    commands->InsertMarkerAt(x);
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    // Slot 0 must not be used as a way out when the other nine are full.
    EXPECT_TRUE(trace->PeekMarker(0) == nullptr || !trace->PeekMarker(0)->IsOn());
}

TEST_F(ChartViewCommandsTest, MarkerDeleteTurnsTheActiveMarkerOff) {
    CNewTrace* trace = Material();
    trace->TurnMarkerOn(4, 1.2e9, false, false);
    // The delete command names no marker and works on the active one, so marker 4 has to be
    // activated first.
    trace->ActivateMarker(4);
    ASSERT_TRUE(commands->ExecuteCommand(32930));
    EXPECT_FALSE(trace->PeekMarker(4)->IsOn());
    commands->ExecuteCommand(33204);
    EXPECT_TRUE(trace->PeekMarker(4)->IsOn());
}

TEST_F(ChartViewCommandsTest, ContextMenuRunsTheChosenEntry) {
    Material();
    view->Compose();
    const PixelRect g = view->GetActivePlotView()->GetGridRect();
    // Queues the choice before the click that opens the menu, because that click does not return
    // until the menu closes. After 50 ms the open popup is searched for the entry by its text.
    auto choose = [](const QString& text) {
        QTimer::singleShot(50, [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (action->text() == text) {
                    EXPECT_TRUE(action->isEnabled());
                    // Makes the entry current and presses Return, so the choice passes through the
                    // menu as a user's would, instead of triggering the action directly.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            ADD_FAILURE() << "no entry " << text.toStdString();
            // Closes the menu when the entry is missing. Otherwise it would stay open and the
            // waiting click would never return.
            menu->close();
        });
    };
    choose(QStringLiteral("New Chart"));
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint((g.left + g.right) / 2, g.top + 20));
    EXPECT_EQ(view->GetPlotCount(), 2);

    // A click on a trace-name label opens the trace menu of that trace.
    CNewPlot* chart = view->GetPlotView(0);
    // The new chart is made inactive and the first one active again. The layout and the picture
    // are then renewed, since two charts now share the view and the name label has a new place.
    view->GetPlot(1)->SetActive(false);
    chart->GetModel().SetActive(true);
    view->LayoutCharts();
    view->Compose();
    ASSERT_EQ(chart->GetModel().GetTraceCount(), 1);
    const PixelRect names = chart->GetTraceNameRect();
    choose(QStringLiteral("Delete"));
    // The offset of 8 and 6 pixels from the corner of the name area lands on the first label.
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(names.left + 8, names.top + 6));
    EXPECT_EQ(chart->GetModel().GetTraceCount(), 0);
}

} // namespace
} // namespace velloran::chart::test
