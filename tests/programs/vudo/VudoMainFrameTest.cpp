// The main window's panes, tool bar, accelerators, About and the "Measurements" window, on
// the assembled application with its real chart view (offscreen).
#include "app/datafiles/LimitLineFile.h"
#include "app/document/DocumentCommands.h"
#include "app/frame/ui/AboutDialog.h"
#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/MeasurementsTreeDialog.h"
#include "app/tracedata/ui/ShowDataDlg.h"
#include "app/tracedata/ui/ShowDataPane.h"
#include "chart/limit/ui/LimitLineDlg.h"
#include "chart/limit/ui/LimitLinePane.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoProductPicture.h"
#include "programs/vudo/VudoResources.h"
#include "setup/line/sheet/ui/DiscontinuityDialog.h"
#include "tests/app/frame/ui/AboutPicture.h"
#include "tests/app/frame/ui/LimitPaneAt1024.h"
#include "tests/app/frame/ui/PrintedPage.h"
#include "tests/app/frame/ui/ToolBarShot.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using velloran::ui::test::WhenModal;

// Channel 1's results at 1, 2, ... GHz: e' = 2, 3, ..., e'' = 0.5, u = 1.
void FillChannelResults(int points) {
    // The key 8 and CMeasDataId(1, 0) must match the pair ShowResults hands to CreateTrace; with
    // another pair the trace would not be made from the container filled here.
    CDataContainer* c = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0));
    std::vector<double> f;
    std::vector<CComplex> e, u;
    for (int i = 0; i < points; ++i) {
        // Row i lies at (i + 1) GHz, so a position converts to a row as f / 1e9 - 1, which the
        // marker tests below count on. With i = 3 the row holds 4e9 Hz, e' = 2 + 3 = 5 and e'' =
        // 0.5. The loss is stored as a positive imaginary part.
        f.push_back(1e9 * (i + 1));
        e.emplace_back(2.0 + i, 0.5);
        u.emplace_back(1.0, 0.0);
    }
    c->SetFrequencies(f);
    c->SetData(CDataContainer::kPermittivityKey, e);
    c->SetData(CDataContainer::kPermeabilityKey, u);
    c->valid = true;
}

// Gives each test its own offline window with the real panes, and a way to put a known material
// trace on its chart. A fatal failure in SetUp keeps the test body from running, so the tests use
// `panes` without checking it again.
class VudoMainFrameTest : public vudotest::OfflineWindow {
protected:
    void SetUp() override {
        Open("velloran-frame-");
        panes = frame::FramePanes::Of(app->Frame());
        ASSERT_NE(panes, nullptr);
    }
    void TearDown() override {
        Close();
        // The history is reached through a global function and is not part of the window, so
        // closing the window is not relied on to empty it. Commands left in it would make the undo
        // checks of a later test start from the wrong depth.
        GetCommandHistory().Clear();
    }
    tracedata::CShowDataDlg& Table() { return panes->TraceDataPane().Dialog(); }
    // A material trace of channel 1 made active on the active chart, as "New Trace" does.
    CNewTrace* ShowResults(int points) {
        // The results have to be in the container before the trace is created from it and
        // inserted, because the insertion already makes the table read them.
        FillChannelResults(points);
        std::unique_ptr<CNewTrace> trace(CreateTrace(*GetActiveMeasMgr(), 8, CMeasDataId(1, 0)));
        trace->SetName("Results");
        trace->SetShown(true);
        CNewView& view = app->View();
        // With no active chart the index may be negative, and max turns it into chart 0. The
        // unique_ptr goes in by reference, so the local is not used after this call; the trace is
        // looked up again by the id that InsertTrace returns.
        const int id = view.InsertTrace(std::max(0, view.GetActivePlotIndex()), -1, trace, true);
        return view.GetActivePlot()->FindTraceById(id);
    }

    frame::FramePanes* panes = nullptr;
};

TEST_F(VudoMainFrameTest, BothPanesDockAtTheRightAsTabsWithTheTraceDataInFront) {
    auto& frame = app->Frame();
    QDockWidget& trace = panes->TraceDataPane();
    QDockWidget& limit = panes->LimitTestPane();
    EXPECT_EQ(frame.dockWidgetArea(&trace), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(&limit), Qt::RightDockWidgetArea);
    EXPECT_TRUE(frame.tabifiedDockWidgets(&trace).contains(&limit));
    EXPECT_TRUE(trace.isVisible());
    // The limit-test pane's caption names the active chart.
    EXPECT_EQ(limit.windowTitle(), QStringLiteral("Limit Test - Chart 1"));
    EXPECT_TRUE(trace.windowTitle().startsWith(QStringLiteral("Trace Data")));

    // The View menu toggles each pane and checks the open ones.
    struct Case {
        velloran::ui::CommandId id;
        QDockWidget* pane;
    };
    // Both panes start open. Each round closes the pane and opens it again through the same menu
    // entry, so the second case begins from the same state as the first. UpdateAll comes before
    // each reading of the check mark, as the entries are brought up to date by it and not read
    // straight after the trigger.
    for (const Case& k :
         {Case{vudo_cmd::kTraceDataPane, &trace}, Case{vudo_cmd::kLimitTestPane, &limit}}) {
        SCOPED_TRACE(k.id);
        frame.UpdateAll();
        EXPECT_TRUE(frame.MenuAction(k.id)->isEnabled());
        EXPECT_TRUE(frame.MenuAction(k.id)->isChecked());
        frame.MenuAction(k.id)->trigger();
        frame.UpdateAll();
        EXPECT_FALSE(frame.MenuAction(k.id)->isChecked());
        EXPECT_FALSE(k.pane->isVisible());
        frame.MenuAction(k.id)->trigger();
        frame.UpdateAll();
        EXPECT_TRUE(frame.MenuAction(k.id)->isChecked());
        EXPECT_TRUE(k.pane->isVisible());
    }
}

TEST_F(VudoMainFrameTest, LimitTestPaneTakesItsContentAndRefreshesThroughIt) {
    QDockWidget& limit = panes->LimitTestPane();
    ASSERT_NE(limit.widget(), nullptr);
    // Created without a parent: as the dock's widget it becomes a child of the dock, and Qt
    // deletes it together with the dock.
    auto* content = new QWidget;
    panes->SetLimitTestPaneWidget(content);
    EXPECT_EQ(limit.widget(), content);
    std::vector<std::pair<bool, bool>> heard;
    panes->SetLimitTestRefresh([&](bool force, bool reload) { heard.emplace_back(force, reload); });
    panes->OnPlotActivated(0, 0);
    panes->OnTraceActivated(0, 0);
    panes->OnMarkerMoved(0, 0); // the limit-test pane does not follow markers
    app->Document().Host().RefreshLimitTest(true, false);
    // The order tells the sources apart: activating the chart asks for (true, true), activating
    // the trace for (false, false), and the document's host passes its own arguments (true, false)
    // through unchanged. A fourth entry would mean that the marker move had been forwarded too.
    EXPECT_EQ(heard,
              (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}, {true, false}}));
}

// The window's limit-test pane is the editor over the window's own chart, and its files are
// the data-file layer's: what Save writes, the reader takes, and Load gives back.
TEST_F(VudoMainFrameTest, LimitTestPaneEditsTheActiveChartAndItsFilesRoundTrip) {
    auto* pane = dynamic_cast<CLimitLinePane*>(panes->LimitTestPane().widget());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(ShowResults(5), nullptr);
    panes->OnPlotActivated(0, 0);
    EXPECT_EQ(panes->LimitTestPane().windowTitle(), QStringLiteral("Limit Test - Chart 1"));

    CLimitLineEditor& editor = pane->Dialog()->Editor();
    editor.AddLine();
    editor.EndCellEdit(CLimitLineEditor::kLineList, 0, 1, "MIN");
    editor.EndCellEdit(CLimitLineEditor::kLineList, 0, 2, "e'");
    // The stimulus cell is typed in MHz while the file keeps Hz: "1000" is read back below as 1e9
    // and "3000" as 3e9. The response is kept as typed. Point rows 0 and 1 are edited without any
    // call to add them, and the file must then hold exactly these two points.
    editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 1, "1000");
    editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 2, "2.5");
    editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 1, "3000");
    editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 2, "4.5");

    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    const std::string path = (dir / "lines.xml").string();
    // The scripted chooser stands in for the file dialog, so its answer has to be ready before
    // Save asks for a name. The same path is given again before Load.
    files.Answer(path);
    editor.Save();
    const auto read = datafiles::LoadLimitLineFile(path);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].type, "MIN");
    EXPECT_EQ((*read)[0].format, 1); // e'
    ASSERT_EQ((*read)[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ((*read)[0].points[0].stimulus, 1e9);
    EXPECT_DOUBLE_EQ((*read)[0].points[1].stimulus, 3e9);
    EXPECT_DOUBLE_EQ((*read)[0].points[1].response, 4.5);

    // A copy of the rows, taken before the line is deleted. The list is then checked to be empty,
    // so the equality at the end can come only from what Load read from the file.
    const std::vector<LimitLineRow> shown = editor.LineRows();
    editor.SelectLine(0);
    editor.DeleteLine();
    ASSERT_TRUE(editor.LineRows().empty());
    files.Answer(path);
    editor.Load();
    EXPECT_EQ(editor.LineRows(), shown);
}

TEST_F(VudoMainFrameTest, TableFillsAfterAChartEventAndFollowsTheMarker) {
    CNewTrace* trace = ShowResults(50);
    ASSERT_NE(trace, nullptr);
    // Inserting an active trace fires its activation: the table follows at once.
    tracedata::CShowDataDlg& table = Table();
    EXPECT_EQ(table.Table().ShownTrace(), trace);
    EXPECT_EQ(table.List()->model()->rowCount(), 50);
    // The frequency column and one column for each of six quantities. Check box n governs column n
    // + 1: box 0 is e' in column 1, and box 3 is the first of the u columns, after e', e'' and the
    // loss tangent.
    EXPECT_EQ(table.List()->model()->columnCount(), 7);
    EXPECT_EQ(table.List()->model()->index(3, 0).data().toString(), QStringLiteral("4e+09"));
    EXPECT_EQ(table.List()->model()->index(3, 1).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(table.List()->model()->index(3, 2).data().toString(), QStringLiteral("0.5"));
    // e''/e' = 0.5 / 5.
    EXPECT_EQ(table.List()->model()->index(3, 3).data().toString(), QStringLiteral("0.1"));
    EXPECT_EQ(panes->TraceDataPane().windowTitle(),
              QString::fromStdString("Trace Data - Tr " + std::to_string(trace->GetNumber()) +
                                     "  Results"));
    // isVisibleTo asks whether the label would show if the table did, so the answer does not
    // depend on whether the dock itself is on the screen at this moment.
    EXPECT_TRUE(table.Label()->isVisibleTo(&table));
    EXPECT_EQ(table.CheckBox(3)->text(), QString::fromUtf8("\u03bc'"));

    // Unticking a column rebuilds the table without it.
    table.CheckBox(0)->setChecked(false);
    EXPECT_EQ(table.List()->model()->columnCount(), 6);
    EXPECT_EQ(table.List()->model()->headerData(1, Qt::Horizontal).toString(),
              QString::fromUtf8("\u03b5''"));

    // A marker moved on the chart selects the nearest row.
    panes->TraceDataPane().resize(300, 300);
    app->View().TurnMarkerOn(trace->GetId(), 1, 7.2e9, false, false);
    app->View().ActivateMarker(trace->GetId(), 1);
    app->View().SetMarkerPosition(trace->GetId(), 1, 7.2e9);
    // The points are 1 GHz apart from 1 GHz on. 7.2 GHz is nearest to 7 GHz, which is row 7 - 1 =
    // 6; 44.6 GHz below is rounded up to 45 GHz, row 44, which shows that the nearest point is
    // taken and not the one before.
    EXPECT_EQ(table.List()->currentIndex().row(), 6);
    app->View().SetMarkerPosition(trace->GetId(), 1, 44.6e9);
    EXPECT_EQ(table.List()->currentIndex().row(), 44);
    // The pane was made too small for all 50 rows, so row 44 lies between the first and the last
    // visible row only if the selection also scrolled the list to it.
    EXPECT_LE(table.List()->rowAt(0), 44);
    EXPECT_GE(table.List()->rowAt(table.List()->viewport()->height() - 1), 44);
}

TEST_F(VudoMainFrameTest, EachChartEventRefreshesThePanesItNames) {
    CNewTrace* trace = ShowResults(30);
    app->View().TurnMarkerOn(trace->GetId(), 1, 2e9, false, false);
    app->View().ActivateMarker(trace->GetId(), 1);
    tracedata::CShowDataDlg& table = Table();
    // A refresh and a rebuild are told apart by the model's reset signal: a refresh only brings
    // the selection to the marker, while a rebuild resets the model as well.
    int rebuilds = 0;
    QObject::connect(table.List()->model(), &QAbstractItemModel::modelReset,
                     [&rebuilds] { ++rebuilds; });
    std::vector<std::pair<bool, bool>> limit;
    panes->SetLimitTestRefresh([&](bool force, bool reload) { limit.emplace_back(force, reload); });
    using namespace velloran::chart;
    // What one event must cause: `refresh` is the table's selection moving to the marker,
    // `rebuild` is one model reset, and `limit` lists the (force, reload) calls that reach the
    // limit-test pane, empty when it must not hear of the event.
    struct Case {
        const char* event;
        bool refresh, rebuild;
        std::vector<std::pair<bool, bool>> limit;
    };
    const Case cases[] = {
        {kOnPlotActivated, true, false, {{true, true}}},
        {kOnScaleChanged, false, false, {}},
        {kOnPlotTraceInserted, false, false, {}},
        {kOnPlotTraceDeleted, true, false, {{false, false}}},
        {kOnTraceActivated, true, false, {{false, false}}},
        {kOnTracePlotFormatChanged, true, true, {}},
        {kOnMarkerActivated, true, false, {}},
        {kOnMarkerTurnedOn, false, false, {}},
        {kOnMarkerTurnedOff, false, false, {}},
        {kOnMarkerMoved, true, false, {}},
        {kOnMarkerMoving, true, false, {}},
    };
    // The position advances only after an event that refreshes, so before each event the marker
    // stands on another row than the selected one and both outcomes can be seen. The first event
    // takes the selection to 3 GHz, row 2; the marker then goes to 4 GHz, row 3, and the scale and
    // insertion events must leave row 2 selected until the deletion event brings it to row 3. The
    // last row reached is 8, well inside the 30 points.
    double position = 3e9;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.event);
        // Moved without an event: only a refresh brings the selection to it.
        trace->SetMarkerPosition(1, position);
        const int row = static_cast<int>(position / 1e9) - 1;
        const int selected = table.List()->currentIndex().row();
        // Cleared after the marker was moved and just before the event, so the counts belong to
        // this event alone.
        rebuilds = 0;
        limit.clear();
        // Fired straight from the chart's dispatcher, so nothing is really inserted, deleted or
        // reformatted: the test sees the panes' answer to the event's name and not to a changed
        // chart.
        app->View().GetActivePlot()->GetEventDispatcher()->Fire(k.event, 0, 0);
        EXPECT_EQ(table.List()->currentIndex().row(), k.refresh ? row : selected);
        EXPECT_EQ(rebuilds, k.rebuild ? 1 : 0);
        EXPECT_EQ(limit, k.limit);
        if (k.refresh)
            position += 1e9;
    }
}

TEST_F(VudoMainFrameTest, ClickingARowMovesTheActiveMarkerUndoablyOnlyWithOne) {
    CNewTrace* trace = ShowResults(20);
    tracedata::CShowDataDlg& table = Table();
    // Whatever ShowResults put into the history is dropped, so CanUndo below answers for the click
    // alone. With no marker active the click must not record a command.
    GetCommandHistory().Clear();
    emit table.List()->clicked(table.List()->model()->index(4, 0));
    EXPECT_FALSE(GetCommandHistory().CanUndo());

    app->View().TurnMarkerOn(trace->GetId(), 2, 1e9, false, false);
    app->View().ActivateMarker(trace->GetId(), 2);
    // The same click as before, now with marker 2 active: row 4 is 5 GHz. The Down key then goes
    // from row 4 to row 5, which is 6 GHz.
    emit table.List()->clicked(table.List()->model()->index(4, 0));
    EXPECT_DOUBLE_EQ(trace->GetMarker(2)->GetPosition(), 5e9);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Set Marker At");

    // The keyboard moves the selection and the marker with it.
    table.List()->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(table.List(), &down);
    EXPECT_DOUBLE_EQ(trace->GetMarker(2)->GetPosition(), 6e9);

    // Enter and Escape close nothing.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(table.List(), &press);
    }
    // The dock and the table inside it are checked separately, since a table that closed itself
    // would leave an empty dock still showing.
    EXPECT_TRUE(panes->TraceDataPane().isVisible());
    EXPECT_TRUE(table.isVisible());
}

// The mouse on a row, as the operator clicks it.
void ClickRow(QTableView* list, int row) {
    // visualRect gives viewport coordinates, so the events go to the viewport and not to the table
    // itself. The row must be laid out within the visible part for its centre to be a place that
    // can be clicked, which is why the caller sizes the pane and the list first.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    // The view emits its click on the release, and only if that falls on the item that was
    // pressed; the press alone would at most move the selection. The release carries no held
    // button, because Qt reports the state after the event.
    QApplication::sendEvent(list->viewport(), &release);
}

// Counts by undoing, so it leaves the history with nothing to undo and the chart back at its state
// from the last Clear. Call it last in a test, and clear the history first, or earlier commands
// are counted too.
int UndoDepth() {
    int depth = 0;
    while (GetCommandHistory().CanUndo()) {
        GetCommandHistory().Undo();
        ++depth;
    }
    return depth;
}

TEST_F(VudoMainFrameTest, AKeyThatMovesNothingDoesNotMakeTheNextClickCountTwice) {
    CNewTrace* trace = ShowResults(5);
    tracedata::CShowDataDlg& table = Table();
    panes->TraceDataPane().resize(300, 400);
    table.List()->resize(280, 300);
    app->View().TurnMarkerOn(trace->GetId(), 1, 1e9, false, false);
    app->View().ActivateMarker(trace->GetId(), 1);
    // Turning the marker on and activating it may not count among the steps, so the history is
    // emptied after them and before the first click.
    GetCommandHistory().Clear();
    ClickRow(table.List(), 4);
    EXPECT_DOUBLE_EQ(trace->GetMarker(1)->GetPosition(), 5e9);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier); // already the last row
    QApplication::sendEvent(table.List(), &down);
    ClickRow(table.List(), 1);
    EXPECT_DOUBLE_EQ(trace->GetMarker(1)->GetPosition(), 2e9);
    // One step for each click: the first to row 4 (5 GHz), the second to row 1 (2 GHz). The Down
    // key on the last of the five rows adds none, and a third step would mean that it had left
    // something behind for the second click to record.
    EXPECT_EQ(UndoDepth(), 2);
}

TEST_F(VudoMainFrameTest, SParameterTraceShowsRealAndImaginaryWithoutChoices) {
    CDataContainer* c = GetActiveMeasMgr()->GetContainer(21, CMeasDataId(1, 5));
    c->SetFrequencies(std::vector<double>{1e9, 2e9});
    // The values are exact binary fractions and all differ in size, so the texts compared below
    // need no rounding and a swapped row or swapped part would show.
    c->SetData(21, std::vector<CComplex>{{0.25, -0.5}, {-0.75, 0.125}});
    c->valid = true;
    std::unique_ptr<CNewTrace> trace(CreateTrace(*GetActiveMeasMgr(), 21, CMeasDataId(1, 5)));
    ASSERT_NE(trace, nullptr);
    trace->SetShown(true);
    app->View().InsertTrace(0, -1, trace, true);
    tracedata::CShowDataDlg& table = Table();
    QAbstractItemModel* model = table.List()->model();
    // The frequency, the real part and the imaginary part. The material columns and the label that
    // goes with their check boxes do not apply to this kind of trace.
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Frequency(Hz)"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Re"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Im"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("-0.75"));
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("0.125"));
    EXPECT_FALSE(table.Label()->isVisibleTo(&table));
}

TEST_F(VudoMainFrameTest, ToolBarHoldsTheCommandsInOrderWithTheirTips) {
    // 0 is a separator.
    const std::vector<std::pair<velloran::ui::CommandId, const char*>> expected{
        {57601, "Open Setup File"},
        {32774, "Open Data File"},
        {0, ""},
        {57603, "Save Setup File"},
        {32775, "Save Data File"},
        {0, ""},
        {57634, "Copy"},
        {0, ""},
        {57607, "Print Chart"},
        {0, ""},
        {33181, "Channels"},
        {32858, "Define Measurement"},
        {32856, "Trigger Measurement"},
        {32855, "Recalculate"},
        {0, ""},
        {32952, "e'"},
        {32953, "e''"},
        {32954, "Loss Tangent e"},
        {32955, "Cole - Cole e"},
        {0, ""},
        {32956, "u'"},
        {32957, "u''"},
        {32968, "Loss Tangent u"},
        {32959, "Cole - Cole u"},
        {33143, "Log Mag"},
        {33144, "Linear Mag"},
        {33145, "Phase"},
        {33146, "Phase Unwrapped"},
        {33147, "Group Delay"},
        {33148, "Smith Chart"},
        {33149, "Polar"},
        {33153, "Real"},
        {33151, "Imaginary"},
        {33152, "SWR"},
        {0, ""},
        {32784, "Autoscale"},
        {32812, "vertical axis"},
        {32813, "horizontal axis"},
        {0, ""},
        {32787, "Data->Memory"},
        {32791, "Trace Math"},
        {0, ""},
        {57664, "About"}};
    const QList<QAction*> actions = app->Frame().ToolBar()->actions();
    // Fatal, because the loop below indexes the actions by the positions of the expected list.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        QAction* a = actions[static_cast<qsizetype>(i)];
        if (expected[i].first == 0) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        // Comparing the action itself with the one the frame finds by the id checks the position
        // and the command together, which the tip alone could not do.
        EXPECT_EQ(a, app->Frame().ToolAction(expected[i].first));
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(expected[i].second));
    }
}

// At the first start's width of 1024 pixels the whole tool bar shows, in small pictures.
TEST_F(VudoMainFrameTest, TheWholeToolBarShowsAt1024InPictures) {
    frametest::ExpectWholeToolBarAt1024(app->Frame());
}

TEST_F(VudoMainFrameTest, TheLimitPaneShowsWholeAt1024) {
    frametest::ExpectLimitPaneWholeAt1024(app->Frame(), *panes);
}

TEST_F(VudoMainFrameTest, AcceleratorsOfTheMainWindow) {
    QStringList keys;
    for (QShortcut* s : app->Frame().findChildren<QShortcut*>()) {
        keys << s->key().toString(QKeySequence::PortableText);
    }
    for (const char* key :
         {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+P", "Ctrl+C", "Ctrl+Ins", "Ctrl+Z", "Alt+Backspace",
          "Ctrl+X", "Shift+Del", "Ctrl+V", "Shift+Ins", "F6", "Shift+F6", "Shift+F1", "F1"}) {
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
    }
    // Together with the loop above this proves the set exact: sixteen different keys are found and
    // there are sixteen shortcuts, so there is neither an extra one nor a duplicate.
    EXPECT_EQ(keys.size(), 16);
}

// "Help Topics" and F1 ask the desktop to show the suite's manual, the README the package
// installs (its copy in the build folder here).
TEST_F(VudoMainFrameTest, HelpTopicsAndF1OpenTheManual) {
    QTextBrowser catcher; // its setSource slot takes the URL the desktop was asked to open
    // The handler is registered for the whole process and not for this window, so it is taken out
    // again at the end; the file URLs of later tests would otherwise still be sent to this local
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "setSource");
    // The popups are never opened here, so the signal that goes with opening them is sent by hand
    // before the entry is looked up.
    for (QAction* popup : app->Frame().menuBar()->actions())
        if (popup->menu() != nullptr)
            emit popup->menu()->aboutToShow();
    QAction* help = app->Frame().MenuAction(57667);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    help->trigger();
    EXPECT_TRUE(
        catcher.source().toLocalFile().endsWith(QStringLiteral("/share/doc/velloran/README.md")))
        << catcher.source().toString().toStdString();
    // F1, and Shift+F1, the context help, which has no topics of its own to point at.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_F1), QKeySequence(Qt::SHIFT | Qt::Key_F1)}) {
        // Cleared for each key, so the address that the menu or the key before left there cannot
        // satisfy the check.
        catcher.setSource(QUrl());
        int found = 0;
        for (QShortcut* s : app->Frame().findChildren<QShortcut*>())
            if (s->key() == key) {
                ++found;
                emit s->activated();
            }
        // Exactly one shortcut may hold the key: when two enabled ones share it in the same
        // context, Qt reports the key as ambiguous instead of activating either.
        EXPECT_EQ(found, 1) << key.toString().toStdString();
        EXPECT_TRUE(catcher.source().toLocalFile().endsWith(
            QStringLiteral("/share/doc/velloran/README.md")))
            << key.toString().toStdString() << ": " << catcher.source().toString().toStdString();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// The Edit menu's "Undo" and "Redo", and Ctrl+Z and Alt+Backspace, step the chart's command
// history: a new chart goes and comes back, and the entries are named for it.
TEST_F(VudoMainFrameTest, EditUndoAndRedoStepTheHistory) {
    namespace id = vudo::id;
    GetCommandHistory().Clear();
    QMenu* edit = app->Frame().menuBar()->actions().at(1)->menu();
    ASSERT_EQ(edit->title(), QStringLiteral("&Edit"));
    // The entry's name and state are set when the menu is about to show, so each look at it sends
    // that signal first. An action kept from an earlier call could still show the state before the
    // last step.
    const auto undo = [&] {
        emit edit->aboutToShow();
        return app->Frame().MenuAction(id::kEditUndo);
    };
    const auto redo = [&] {
        emit edit->aboutToShow();
        return app->Frame().MenuAction(id::kEditRedo);
    };
    CNewView& view = app->View();
    ASSERT_EQ(view.GetPlotCount(), 1);
    EXPECT_FALSE(undo()->isEnabled());
    EXPECT_FALSE(redo()->isEnabled());

    ASSERT_TRUE(app->Frame().RunCommand(chartmenu::kNewChart));
    ASSERT_EQ(view.GetPlotCount(), 2);
    ASSERT_TRUE(undo()->isEnabled());
    // Qt shows the text after the tab in the menu's shortcut column. It is only a label: the key
    // itself works through a separate QShortcut, which is activated further down.
    EXPECT_EQ(undo()->text(), QStringLiteral("Undo [New Chart]\tCtrl+Z"));
    undo()->trigger();
    EXPECT_EQ(view.GetPlotCount(), 1);
    EXPECT_FALSE(undo()->isEnabled());
    ASSERT_TRUE(redo()->isEnabled());
    EXPECT_EQ(redo()->text(), QStringLiteral("Redo [New Chart]"));
    redo()->trigger();
    EXPECT_EQ(view.GetPlotCount(), 2);

    // Both keys of Undo, each taking one step back.
    ASSERT_TRUE(app->Frame().RunCommand(chartmenu::kNewChart));
    ASSERT_EQ(view.GetPlotCount(), 3);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}) {
        // Read again for each key: Ctrl+Z takes the three charts to two and Alt+Backspace takes
        // those to one. A key that ran the command twice would miss its count.
        const int before = view.GetPlotCount();
        for (QShortcut* s : app->Frame().findChildren<QShortcut*>())
            if (s->key() == key)
                emit s->activated();
        EXPECT_EQ(view.GetPlotCount(), before - 1) << key.toString().toStdString();
    }
}

TEST_F(VudoMainFrameTest, AboutOpensFromItsMenuEntry) {
    bool seen = false;
    QSize size;
    QString close;
    QImage picture;
    // Set up before the trigger, which does not return until the modal window has closed. Both
    // branches therefore have to close it, or the test would hang, and what is checked later is
    // copied out while the dialog is still there.
    WhenModal([&](QWidget* modal) {
        auto* about = dynamic_cast<frame::AboutDialog*>(modal);
        seen = about != nullptr;
        if (about != nullptr) {
            size = about->size();
            close = about->CloseButton()->text();
            picture = about->Picture()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            about->CloseButton()->click();
        } else {
            modal->close();
        }
    });
    app->Frame().MenuAction(velloran::ui::kAppAbout)->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(size, QSize(676, 420));
    EXPECT_EQ(close, QStringLiteral("Close"));
    EXPECT_EQ(picture.size(), QSize(96, 96));
    // At least a tenth of the 96 by 96 picture, more than 921 of its 9216 pixels, must differ from
    // the background, so a blank picture fails.
    EXPECT_GT(frametest::PixelsOffBackground(picture), 96 * 96 / 10);
}

// The menu entries the chart view serves: the report on the File menu, and "NRW
// Discontinuity..." on the Measure menu, whose dialog switches the detection that the
// results path applies.
TEST_F(VudoMainFrameTest, ReportAndNrwDiscontinuityEntriesReachTheChartView) {
    auto& frame = app->Frame();
    ASSERT_EQ(app->Document().channels.GetActiveChannel()->options.model, 0); // NRW
    frame.UpdateAll();
    ASSERT_NE(frame.MenuAction(33180), nullptr);
    EXPECT_TRUE(frame.MenuAction(33180)->isEnabled());
    ASSERT_NE(frame.MenuAction(33189), nullptr);
    EXPECT_TRUE(frame.MenuAction(33189)->isEnabled());

    // The detection has to be off at the start, since the dialog's control is clicked just once
    // and the check at the end expects it on.
    ASSERT_FALSE(app->NrwDetection());
    bool seen = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<DiscontinuityDialog*>(modal);
        seen = dialog != nullptr;
        if (dialog != nullptr) {
            // Only the control is clicked before the window is closed; no confirming button is
            // pressed, and the setting must hold all the same.
            dialog->detection->click();
        }
        modal->close();
    });
    frame.MenuAction(33189)->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(app->NrwDetection());
}

TEST_F(VudoMainFrameTest, AboutLaysOutItsTextsByThePicture) {
    // Built but never shown, so the positions below are those the constructor gives.
    frame::AboutDialog about(QString::fromLatin1(vudo::kAppTitle), vudo::ProductPicture());
    EXPECT_EQ(about.Picture()->pos(), QPoint(12, 18));
    EXPECT_EQ(about.Title()->pos(), QPoint(12 + about.Picture()->width() + 12, 18));
    EXPECT_EQ(about.SecondLine()->pos(),
              QPoint(about.Title()->x(), 18 + about.Title()->height() + 30));
    EXPECT_EQ(about.Version()->pos(), QPoint(12, 125));
    const QRect close = about.CloseButton()->geometry();
    // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the edge. The
    // button ends at 664 across and 341 down, 12 pixels short of 676 and 353.
    EXPECT_EQ(close.right() + 1, 676 - 12);
    EXPECT_EQ(close.bottom() + 1, 353 - 12);
    // 24 points at 96 and at 120 pixels per inch.
    EXPECT_EQ(frame::AboutDialog::PixelHeight(24, 96), 32);
    // Points become pixels as points * dpi / 72: 24 * 96 / 72 is exactly 32, while 10 * 120 / 72
    // is 16.67 and must be rounded to 17, not cut to 16.
    EXPECT_EQ(frame::AboutDialog::PixelHeight(10, 120), 17);
    EXPECT_EQ(about.Title()->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(about.Title()->font().weight(), QFont::Bold);
}

TEST_F(VudoMainFrameTest, MeasurementsWindowOpensFromItsCommandAndShowsTickedSets) {
    auto& frame = app->Frame();
    ASSERT_TRUE(frame.RunCommand(33174));
    frame::MeasurementsTreeDialog* tree = app->MeasurementsTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->Channels()->currentText(), QStringLiteral("Ch 1"));
    QStringList top;
    for (int i = 0; i < tree->Tree()->topLevelItemCount(); ++i) {
        top << tree->Tree()->topLevelItem(i)->text(0);
    }
    // The labels are compared letter for letter, in tree order, which also fixes the index paths
    // used below: {2} is "Error terms" and {2, 0} is its first child.
    EXPECT_EQ(top, (QStringList{"e", "u", "Error terms", "Two-port measurements",
                                "One-port measurements", "Stack Tran ue measurments"}));
    // Nothing measured: only e and u can be ticked; a grey group stays clear.
    QTreeWidgetItem* errors = tree->Item({2});
    EXPECT_EQ(errors->foreground(0).color(), QColor(160, 160, 160));
    // Set from code, as a click would set it: the tree has to take the tick back by itself, for
    // the group and for the entries under it.
    errors->setCheckState(0, Qt::Checked);
    EXPECT_EQ(errors->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->Item({2, 0})->checkState(0), Qt::Unchecked);

    CPlotModel* chart = app->View().GetActivePlot();
    const int before = chart->GetTraceCount();
    tree->Item({0})->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree->Item({0})->checkState(0), Qt::Checked);
    tree->ApplyTicks();
    tree->ApplyTicks();
    // Applying does not clear the ticks, so each of the two calls adds one trace for the same
    // ticked entry. The single undo below therefore leaves before + 1 and not the count from the
    // start.
    EXPECT_EQ(chart->GetTraceCount(), before + 2);
    // The results' raw item, made through "New Trace": one undo takes it away.
    EXPECT_EQ(chart->GetActiveTrace()->GetName(), "Data");
    GetCommandHistory().Undo();
    EXPECT_EQ(chart->GetTraceCount(), before + 1);
    // Shown again, the tree is rebuilt with every tick cleared.
    ASSERT_TRUE(frame.RunCommand(33176));
    EXPECT_EQ(tree->Item({0})->checkState(0), Qt::Unchecked);
}

} // namespace

// "Print Chart" (and Ctrl+P) through the print dialog to a PDF file: the page shows the chart.
TEST_F(VudoMainFrameTest, PrintChartPrintsTheActiveChartThroughThePrintDialog) {
    // The line's colour is kept because it is how the printed line is recognised again on the PDF
    // page.
    const QColor colour = frametest::InsertRisingLine(app->View());
    const std::filesystem::path pdf = dir / "chart.pdf";
    ASSERT_TRUE(frametest::PrintToPdfFile(app->Frame(), pdf));
    frametest::ExpectRisingLineOnPage(pdf, colour);
    EXPECT_TRUE(frametest::PrintsOnCtrlP(app->Frame()));
}

TEST_F(VudoMainFrameTest, PrinterSetupKeepsItsChoicesForPrintChart) {
    frametest::ExpectPrinterSetupServesPrintChart(*app, dir);
}
