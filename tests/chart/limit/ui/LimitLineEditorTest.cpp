// The limit-line editor's rules over real chart models: keys, lists and selection, cell
// edits, Apply, reloads and the files.
#include "chart/limit/ui/LimitLineEditor.h"

#include "chart/limit/LimitTestMgr.h"
#include "model/format/PlotFormat.h"
#include "platform/ui/core/FileDialog.h"
#include "tests/chart/limit/ui/LimitHostFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace ui = velloran::ui;

// Key of the one entry a chart shares between channels while its all-channels flag is on. Other
// keys are channel numbers, and -1 stands for no active trace, chart or view.
constexpr int kAll = CLimitTestMgr::kAllChannels;

// A point is written {stimulus in Hz, response, connected to its neighbour}, so {1e9, -3, true} is
// -3 at 1 GHz. The cells show the stimulus in MHz instead.
LimitLine Line(const char* type, int format, std::vector<LimitPoint> points) {
    LimitLine l;
    l.type = type;
    l.format = format;
    l.points = std::move(points);
    return l;
}

// One chart with two Real traces (1, 2, 3 at 1, 2, 3 GHz) of channels 1 (active) and 2, the
// chart's settings per channel (all-channels flag off).
class Editor : public ::testing::Test {
protected:
    Editor() : useFiles(files) {
        CPlotModel& chart = host.AddChart();
        host.active = 0;
        // With the flag off, channels 1 and 2 have separate keys. Tests of the shared entry turn
        // it on themselves and must then reload the editor.
        chart.GetLimitTestSettings()->SetAllChannels(false);
        // Position -1 appends, so GetTrace(0) is the trace of channel 1 and GetTrace(1) that of
        // channel 2; the tests rely on this order.
        chart.InsertTrace(host.Trace({1, 2, 3}, kPlotReal, 1), -1, true);
        chart.InsertTrace(host.Trace({1, 2, 3}, kPlotReal, 2), -1, false);
    }
    // Stays the first chart whatever host.active says, so a test can still inspect the model after
    // making no chart, or another one, the active one.
    CPlotModel& Chart() { return *host.charts[0]; }
    CLimitTestMgr& Settings() { return *Chart().GetLimitTestSettings(); }
    // A position that matches no trace, such as -1, leaves all traces inactive. This changes the
    // model alone; the editor is not told and has to be asked or reloaded.
    void Activate(int position) {
        for (int i = 0; i < Chart().GetTraceCount(); ++i)
            Chart().GetTrace(i)->SetActive(i == position);
    }
    // A Real line of two points at 1000 and 3000 MHz, both at 2.5, made through the cells.
    void EditFlatLine(const char* type) {
        // AddLine selects the new line, and the edits below go to the selected line, not to the
        // row passed. When the chart already has a line, the new one is row 1, yet the edits with
        // row 0 still turn it into the Real line.
        editor.AddLine();
        editor.EndCellEdit(CLimitLineEditor::kLineList, 0, 1, type);
        editor.EndCellEdit(CLimitLineEditor::kLineList, 0, 2, "Real");
        editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 1, "1000");
        editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 2, "2.5");
        editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 1, "3000");
        editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 2, "2.5");
    }

    // Members are destroyed in reverse order: the editor goes before the host it was built on, and
    // useFiles before the chooser it was given. Keep this order when adding members.
    ChartsHost host;
    ui::ScriptedFileChooser files;
    ui::ScopedFileChooser useFiles;
    CLimitLineEditor editor{host};
};

TEST_F(Editor, TheKeyFollowsTheActiveTraceOrIsTheAllChannelsEntry) {
    // The all-channels flag decides before the active trace does: with it on, activeTrace -1 still
    // gives kAll. With it off, a lacking trace, chart or view gives -1.
    struct Case {
        const char* what;
        bool allChannels, view;
        int chart, activeTrace;
        int key;
    } const cases[] = {
        {"trace of channel 1", false, true, 0, 0, 1},
        {"trace of channel 2", false, true, 0, 1, 2},
        {"no active trace", false, true, 0, -1, -1},
        {"no active chart", false, true, -1, 0, -1},
        {"no view", false, false, 0, 0, -1},
        {"all channels", true, true, 0, 1, kAll},
        {"all channels without a trace", true, true, 0, -1, kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.active = 0;
        host.hasView = true;
        Settings().SetAllChannels(c.allChannels);
        // Done while chart and view are still present, because the editor takes the flag from the
        // chart here. The case's own chart and view are set afterwards.
        ASSERT_TRUE(editor.Reload(true, true)); // takes the chart's flag
        Activate(c.activeTrace);
        host.active = c.chart;
        host.hasView = c.view;
        EXPECT_EQ(editor.CurrentKey(), c.key);
        // CurrentKey follows the host and the chart at once, whereas ShownKey is the key the lists
        // were last filled for, so it is checked after a reload.
        editor.Reload(true, false);
        EXPECT_EQ(editor.ShownKey(), c.key);
    }
}

TEST_F(Editor, AllChannelsEntriesAreCopiedToAChannelThatHasNone) {
    const LimitLine own = Line("MAX", kPlotLogMag, {{1e9, -3, true}});
    const LimitLine shared = Line("MIN", kPlotReal, {{1e9, 1, true}, {2e9, 1, true}});
    // Stored under channel 2 because the flag is still off. Turning the flag on first would send
    // these lines to the all-channels entry, and channel 2 would have none of its own.
    Settings().SetLines(2, {own});
    Settings().SetAllChannels(true);
    Settings().SetLines(1, {shared}); // stored as the all-channels entry
    Settings().SetTestOn(1, true);
    ASSERT_TRUE(editor.Reload(true, true));
    EXPECT_EQ(editor.ShownKey(), kAll);
    EXPECT_TRUE(editor.IsTestOn());
    EXPECT_EQ(editor.EditedLines().at(1), std::vector<LimitLine>{shared}); // had none
    Activate(1);
    // The returned key is not needed. The call lets the editor meet channel 2 as the active one,
    // and the entry checked next must still hold that channel's own line, not a copy of the shared
    // one.
    editor.CurrentKey();
    EXPECT_EQ(editor.EditedLines().at(2), std::vector<LimitLine>{own}); // kept its own
    // The list still shows the shared line although channel 2 is active, since the shown key is
    // kAll.
    EXPECT_EQ(editor.LineRows(), (std::vector<LimitLineRow>{{"1", "MIN", "Real"}}));
}

TEST_F(Editor, AddingAndDeletingLinesAndPoints) {
    // L add line, D delete line, 0-9 select that line, p add point, d delete point, s0-s9
    // select that point.
    struct Case {
        // In "LpL0" the added point 2 is selected, the second line has two points and pulls the
        // selection back to 1, and returning to the first line with its three points leaves it at
        // 1.
        const char* script;
        // Expected line count, selected line, point count and selected point; -1 means no
        // selection. Deleting keeps the index if it still exists and otherwise falls back to the
        // new last row: "LLL1D" stays at 1, "LLD" goes from 1 to 0.
        int lines, line, points, point;
        // Whether Apply is available. It records that something was edited, not that the result
        // differs: "LD" ends as empty as it began and still counts, while "D" on an empty list
        // does not.
        bool changed;
    } const cases[] = {
        {"", 0, -1, 0, -1, false},    {"L", 1, 0, 2, -1, true},    {"LL", 2, 1, 2, -1, true},
        {"LL0D", 1, 0, 2, -1, true},  {"LLD", 1, 0, 2, -1, true},  {"LD", 0, -1, 0, -1, true},
        {"D", 0, -1, 0, -1, false},   {"p", 0, -1, 0, -1, false},  {"d", 0, -1, 0, -1, false},
        {"Lp", 1, 0, 3, 2, true},     {"Lpd", 1, 0, 2, 1, true},   {"Lpdddd", 1, 0, 0, -1, true},
        {"Ls0d", 1, 0, 1, 0, true},   {"LpLs1", 2, 1, 2, 1, true}, {"LpL0", 2, 0, 3, 1, true},
        {"LLL1D", 2, 1, 2, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new editor per script keeps selection and pending edits from leaking between cases. No
        // script applies, so the chart stays without lines throughout.
        CLimitLineEditor e(host);
        e.Reload(true, true);
        const std::string s = c.script;
        // An 's' also consumes the digit after it by advancing i in the body; otherwise that digit
        // would run again as a line selection.
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char op = s[i];
            if (op == 'L')
                e.AddLine();
            else if (op == 'D')
                e.DeleteLine();
            else if (op >= '0' && op <= '9')
                e.SelectLine(op - '0');
            else if (op == 'p')
                e.AddPoint();
            else if (op == 'd')
                e.DeletePoint();
            else if (op == 's')
                e.SelectPoint(s[++i] - '0');
        }
        EXPECT_EQ(e.LineRows().size(), static_cast<std::size_t>(c.lines));
        EXPECT_EQ(e.SelectedLine(), c.line);
        EXPECT_EQ(e.PointRows().size(), static_cast<std::size_t>(c.points));
        EXPECT_EQ(e.SelectedPoint(), c.point);
        EXPECT_EQ(e.IsApplyEnabled(), c.changed);
    }
    // A new line: the first type, e', two points at 0 connected.
    editor.Reload(true, true);
    editor.AddLine();
    EXPECT_EQ(editor.EditedLines().at(1),
              std::vector<LimitLine>{Line("MAX", kPlotEpsReal, {{0, 0, true}, {0, 0, true}})});
    EXPECT_EQ(editor.LineRows(), (std::vector<LimitLineRow>{{"1", "MAX", "e'"}}));
    EXPECT_EQ(editor.PointRows(),
              (std::vector<LimitPointRow>{{"1", "0", "0", "Yes"}, {"2", "0", "0", "Yes"}}));
}

TEST_F(Editor, CellEditsSetTheSelectedLine) {
    using L = CLimitLineEditor;
    struct Case {
        L::List list;
        // Row 2 lies past the two points of the new line and column 0 is the running number; an
        // edit of either is ignored and leaves Apply unavailable.
        int row, column;
        // Frequencies are typed in MHz and stored in Hz: "1500" becomes 1.5e9. Number text is read
        // as far as it makes sense, so "12.5.3" gives 12.5, and a lone "-" gives 0 yet still
        // counts as a change.
        const char* text;
        LimitLine expected;
        const char* shown; // the edited cell as the list shows it again
        bool changed;
    };
    const LimitLine fresh = Line("MAX", kPlotEpsReal, {{0, 0, true}, {0, 0, true}});
    // Copies the untouched new line and alters one field, so the comparison also proves that the
    // edit left the other fields alone.
    auto with = [&](auto change) {
        LimitLine l = fresh;
        change(l);
        return l;
    };
    const Case cases[] = {
        {L::kLineList, 0, 1, "MIN", with([](LimitLine& l) { l.type = "MIN"; }), "MIN", true},
        {L::kLineList, 0, 2, "LogM", with([](LimitLine& l) { l.format = 9; }), "LogM", true},
        {L::kLineList, 0, 2, "u''/u'", with([](LimitLine& l) { l.format = 7; }), "u''/u'", true},
        {L::kLineList, 0, 2, "Imag", with([](LimitLine& l) { l.format = 18; }), "Imag", true},
        {L::kLineList, 0, 0, "7", fresh, "1", false},
        {L::kPointList, 1, 1, "1500", with([](LimitLine& l) { l.points[1].stimulus = 1.5e9; }),
         "1500", true},
        {L::kPointList, 0, 1, "0.001", with([](LimitLine& l) { l.points[0].stimulus = 1e3; }),
         "0.001", true},
        {L::kPointList, 0, 1, "12.5.3", with([](LimitLine& l) { l.points[0].stimulus = 12.5e6; }),
         "12.5", true},
        {L::kPointList, 0, 2, "-12.5", with([](LimitLine& l) { l.points[0].response = -12.5; }),
         "-12.5", true},
        {L::kPointList, 0, 2, "+0.25", with([](LimitLine& l) { l.points[0].response = 0.25; }),
         "0.25", true},
        {L::kPointList, 0, 2, "-", fresh, "0", true},
        {L::kPointList, 1, 3, "No", with([](LimitLine& l) { l.points[1].connect = false; }), "No",
         true},
        {L::kPointList, 1, 3, "yes", with([](LimitLine& l) { l.points[1].connect = false; }), "No",
         true},
        {L::kPointList, 2, 1, "7", fresh, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the line that the previous case applied to the chart; without this the reload
        // would bring it back and the editor would hold two lines.
        Settings().SetLines(1, {});
        CLimitLineEditor e(host);
        e.Reload(true, true);
        e.AddLine();
        e.Apply(); // only the edit below counts as a change
        e.EndCellEdit(c.list, c.row, c.column, c.text);
        ASSERT_EQ(e.EditedLines().at(1).size(), 1u);
        EXPECT_EQ(e.EditedLines().at(1)[0], c.expected);
        EXPECT_EQ(e.IsApplyEnabled(), c.changed);
        // Must come before the comparisons below: nullptr marks a row that does not exist, which
        // can neither be indexed nor compared with a string.
        if (c.shown == nullptr)
            continue;
        if (c.list == L::kLineList) {
            const LimitLineRow r = e.LineRows()[static_cast<std::size_t>(c.row)];
            // Puts the row's fields in column order so that the edited column picks its cell. The
            // comparison is by text, as the left side is a std::string.
            EXPECT_EQ((std::vector<std::string>{r.number, r.type, r.target})[c.column], c.shown);
        } else {
            const LimitPointRow r = e.PointRows()[static_cast<std::size_t>(c.row)];
            EXPECT_EQ((std::vector<std::string>{r.number, r.x, r.y, r.connected})[c.column],
                      c.shown);
        }
    }
    // Without a selected line a cell edit changes nothing.
    editor.Reload(true, true);
    // The chart still holds the line the last case applied, so row 0 exists here. The edit is
    // dropped because the reload left no line selected.
    editor.EndCellEdit(L::kLineList, 0, 1, "MIN");
    EXPECT_FALSE(editor.IsApplyEnabled());
}

TEST_F(Editor, DropDownChoicesPerListAndColumn) {
    using L = CLimitLineEditor;
    // The order counts, since the lists are compared element by element.
    const std::vector<std::string> formats{"e'",     "e''",  "e''/e'", "u'",    "u''",
                                           "u''/u'", "LogM", "LinM",   "Phase", "PhaseU",
                                           "Delay",  "SWR",  "Real",   "Imag"};
    // An empty list of choices stands for a column without a drop-down, which includes column 3 of
    // the line list, past its last column.
    struct Case {
        L::List list;
        int column;
        std::vector<std::string> choices;
    } const cases[] = {
        {L::kLineList, 0, {}},      {L::kLineList, 1, {"MAX", "MIN"}},
        {L::kLineList, 2, formats}, {L::kLineList, 3, {}},
        {L::kPointList, 1, {}},     {L::kPointList, 3, {"Yes", "No"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor.Choices(c.list, c.column), c.choices) << c.list << " " << c.column;
    // Every offered name is a format a trace can have, and reads back as its own name.
    for (const std::string& name : formats)
        EXPECT_EQ(PlotFormatShortName(PlotFormatFromName(name)), name);
}

TEST_F(Editor, TargetsAreTheApplicationsOwnFormatsByItsOwnNames) {
    // An application whose results are TE and TM reflectivities (formats 1 and 2) and whose
    // two-port traces show log magnitude.
    host.targetFormats = {1, 2, 9};
    host.targetNames = {{1, "TE"}, {2, "TM"}};
    using L = CLimitLineEditor;
    CLimitLineEditor e(host);
    e.Reload(true, true);
    // Format 9 has no name from the application and falls back to the general short name "LogM".
    EXPECT_EQ(e.Choices(L::kLineList, 2), (std::vector<std::string>{"TE", "TM", "LogM"}));
    e.AddLine(); // a new line tests format 1, shown by the application's name
    EXPECT_EQ(e.LineRows().at(0).target, "TE");
    for (const auto& [name, format] :
         std::vector<std::pair<std::string, int>>{{"TM", 2}, {"LogM", 9}, {"TE", 1}}) {
        // The typed name must lead back to the application's format number. "TE" comes last
        // because the line starts with it, so choosing it is a real change by then.
        e.EndCellEdit(L::kLineList, 0, 2, name);
        EXPECT_EQ(e.EditedLines().at(1).at(0).format, format) << name;
        EXPECT_EQ(e.LineRows().at(0).target, name);
    }
}

TEST_F(Editor, ApplyWritesBackExactlyTheShownKey) {
    // An e' line does not apply to the Real trace of channel 1, hence the result 2, not tested,
    // although the test is switched on. The other results are 0 for pass and 1 for fail.
    const LimitLine first = Line("MAX", kPlotEpsReal, {{1e9, 5, true}});
    // An upper bound of 0.5 from 0 to 10 GHz spans the whole trace, so the values 1, 2 and 3 all
    // fail.
    const LimitLine second = Line("MAX", kPlotReal, {{0, 0.5, true}, {1e10, 0.5, true}});
    Settings().SetLines(1, {first});
    Settings().SetLines(2, {second});
    Settings().SetTestOn(1, true);
    Settings().SetTestOn(2, true);
    // Gives channel 2 its results before the editor is used, so the later check can show that
    // applying channel 1 leaves them as they were.
    Settings().ApplyToAllTraces(Chart());
    ASSERT_EQ(Chart().GetTrace(1)->GetLimitPointResults(), (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(Chart().GetTrace(0)->GetLimitTestResult(), 2); // no Real line on channel 1 yet

    editor.Reload(true, true);
    EditFlatLine("MAX");
    EXPECT_TRUE(editor.IsApplyEnabled());
    // Nothing reaches the chart before Apply.
    EXPECT_EQ(Settings().GetLineMap().at(1), std::vector<LimitLine>{first});
    EXPECT_EQ(host.refreshes, 0);

    editor.Apply();
    const std::vector<LimitLine> edited = editor.EditedLines().at(1);
    ASSERT_EQ(edited.size(), 2u);
    // Index 1, because the edited line was added behind the stored one; 1000 and 3000 MHz have
    // become 1e9 and 3e9 Hz.
    EXPECT_EQ(edited[1], Line("MAX", kPlotReal, {{1e9, 2.5, true}, {3e9, 2.5, true}}));
    EXPECT_EQ(Settings().GetLineMap().at(1), edited);
    EXPECT_EQ(Settings().GetLineMap().at(2), std::vector<LimitLine>{second});
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_FALSE(editor.IsApplyEnabled());
    // Values 1, 2, 3 under a bound of 2.5: only the third point is above it.
    EXPECT_EQ(Chart().GetTrace(0)->GetLimitPointResults(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Chart().GetTrace(0)->GetLimitTestResult(), 1);
    EXPECT_EQ(Chart().GetTrace(1)->GetLimitPointResults(), (std::vector<int>{1, 1, 1}));

    // "MIN" makes the same line a lower bound: now the first two points fail.
    editor.EndCellEdit(CLimitLineEditor::kLineList, 1, 1, "MIN");
    editor.Apply();
    // Against a lower bound of 2.5, the values 1 and 2 are too low and 3 meets it.
    EXPECT_EQ(Chart().GetTrace(0)->GetLimitPointResults(), (std::vector<int>{1, 1, 0}));

    // The switches go with the lines.
    editor.SetTestOn(false);
    EXPECT_TRUE(editor.IsApplyEnabled());
    editor.Apply();
    EXPECT_FALSE(Settings().IsTestOn(1));
    EXPECT_TRUE(Settings().IsTestOn(2));
    // With the test switched off the earlier verdict is withdrawn: the result returns to 2 instead
    // of staying at fail.
    EXPECT_EQ(Chart().GetTrace(0)->GetLimitTestResult(), 2);
    editor.SetLineOn(true);
    editor.Apply();
    EXPECT_TRUE(Settings().IsLineOn(1));
    EXPECT_FALSE(Settings().IsLineOn(2));
}

TEST_F(Editor, ApplyWithoutAViewOrChartChangesNothing) {
    editor.Reload(true, true);
    EditFlatLine("MAX");
    // Each pass lacks one thing: first the view, with chart 0 active, then the active chart, with
    // the view present.
    for (const bool view : {false, true}) {
        host.hasView = view;
        host.active = view ? -1 : 0;
        editor.Apply();
        EXPECT_TRUE(Settings().GetLineMap().empty());
        EXPECT_EQ(host.refreshes, 0);
        // The refused Apply must not use up the edits; they stay pending for when a chart is back.
        EXPECT_TRUE(editor.IsApplyEnabled());
    }
}

TEST_F(Editor, EditsOfAKeySurviveTraceActivationsAndAReloadKeepsThemPending) {
    Settings().SetTestOn(2, true);
    editor.Reload(true, true);
    EXPECT_FALSE(editor.IsApplyEnabled());
    EditFlatLine("MAX");
    editor.SetTestOn(true);

    // A trace of the other channel: that channel's edited entry, without a reload.
    Activate(1);
    // With both arguments false, a reload acts on a changed key and reports true; the repeated
    // call further down finds the same key and returns false.
    ASSERT_TRUE(editor.Reload(false, false));
    EXPECT_EQ(editor.ShownKey(), 2);
    EXPECT_TRUE(editor.IsTestOn());
    EXPECT_TRUE(editor.LineRows().empty());
    // Pending edits are tracked per key. Channel 2 has none, and going back to channel 1 makes
    // Apply available again.
    EXPECT_FALSE(editor.IsApplyEnabled());
    EXPECT_FALSE(editor.Reload(false, false)); // same key: nothing

    Activate(0);
    ASSERT_TRUE(editor.Reload(false, false));
    EXPECT_EQ(editor.ShownKey(), 1);
    EXPECT_TRUE(editor.IsTestOn());
    EXPECT_EQ(editor.LineRows().size(), 1u);
    EXPECT_TRUE(editor.IsApplyEnabled());

    // A reload from the chart replaces the edits, and Apply stays available for the key.
    ASSERT_TRUE(editor.Reload(true, true));
    // The switch and the line were never applied, so the chart has neither and the reload drops
    // both.
    EXPECT_FALSE(editor.IsTestOn());
    EXPECT_TRUE(editor.LineRows().empty());
    EXPECT_TRUE(editor.IsApplyEnabled());
    EXPECT_EQ(editor.SelectedLine(), -1);

    // Another chart: its own settings.
    CPlotModel& other = host.AddChart();
    other.GetLimitTestSettings()->SetAllChannels(false);
    other.GetLimitTestSettings()->SetLines(1, {Line("MIN", kPlotSwr, {{2e9, 1.2, false}})});
    other.InsertTrace(host.Trace({1, 2}, kPlotSwr, 1), -1, true);
    host.active = 1;
    ASSERT_TRUE(editor.Reload(true, true));
    EXPECT_EQ(editor.LineRows(), (std::vector<LimitLineRow>{{"1", "MIN", "SWR"}}));
    // The reload left no line selected, and the point list shows the points of the selected line,
    // so one has to be chosen first.
    editor.SelectLine(0);
    EXPECT_EQ(editor.PointRows(), (std::vector<LimitPointRow>{{"1", "2000", "1.2", "No"}}));
}

TEST_F(Editor, WithoutAnActiveTraceEditsGoToAnEntryNoTraceUses) {
    Activate(-1);
    editor.Reload(true, true);
    ASSERT_EQ(editor.ShownKey(), -1);
    EditFlatLine("MAX");
    editor.SetTestOn(true);
    editor.Apply();
    // Unlike a missing chart, a missing trace does not stop Apply: the lines are stored under -1.
    // Channel 1 gets no entry, so its trace stays untested.
    EXPECT_EQ(Settings().GetLineMap().count(-1), 1u);
    EXPECT_EQ(Settings().GetLineMap().count(1), 0u);
    EXPECT_EQ(Chart().GetTrace(0)->GetLimitTestResult(), 2);
}

TEST_F(Editor, SaveLoadAndImportGoThroughTheChosenFiles) {
    editor.Reload(true, true);
    EditFlatLine("MAX");
    editor.AddLine(); // e'
    editor.Apply();

    // No answer is queued, so the dialog counts as cancelled. The request is still recorded, which
    // is why the successful save is request 1 and not 0.
    editor.Save(); // cancelled
    EXPECT_TRUE(host.saved.empty());
    files.Answer("/data/limits");
    editor.Save();
    ASSERT_EQ(files.Requests().size(), 2u);
    const ui::FileRequest& save = files.Requests()[1];
    EXPECT_FALSE(save.open);
    EXPECT_EQ(save.title, "Save As");
    EXPECT_EQ(save.filter, "XML (*.xml)|*.xml||");
    EXPECT_TRUE(save.overwritePrompt);
    ASSERT_EQ(host.saved, std::vector<std::string>{"/data/limits"});
    // Both lines are written, the Real one and the e' one, though the trace shown is Real.
    EXPECT_EQ(host.files["/data/limits"], editor.EditedLines().at(1)); // every format
    EXPECT_FALSE(editor.IsApplyEnabled());

    // Loading replaces the lines of every format.
    const std::vector<LimitLine> stored{Line("MIN", kPlotLogMag, {{1e9, -20, true}}),
                                        Line("MAX", -1, {})};
    host.files["/data/in.xml"] = stored;
    // The loaded file also has two lines, so this selection is still valid afterwards and is
    // expected to survive.
    editor.SelectLine(1);
    files.Answer("/data/in.xml");
    editor.Load();
    const ui::FileRequest& load = files.Requests().back();
    EXPECT_TRUE(load.open);
    EXPECT_EQ(load.title, "Open");
    EXPECT_EQ(load.filter, "XML (*.xml)|*.xml||");
    EXPECT_EQ(editor.EditedLines().at(1), stored);
    // A format that has no name, here -1, is kept as loaded and listed as "Unknown"; a line
    // without points is accepted too.
    EXPECT_EQ(editor.LineRows(),
              (std::vector<LimitLineRow>{{"1", "MIN", "LogM"}, {"2", "MAX", "Unknown"}}));
    EXPECT_EQ(editor.SelectedLine(), 1);
    EXPECT_TRUE(editor.IsApplyEnabled());
    EXPECT_EQ(Settings().GetLineMap().at(1).size(), 2u); // the chart waits for Apply
    EXPECT_NE(Settings().GetLineMap().at(1), stored);

    // A file the host could not read (or a cancel) keeps the lines and adds no change.
    editor.Apply();
    // The host has no lines under this path, so its load fails. The Apply before it cleared the
    // pending state, so any change made by the failed load would show.
    files.Answer("/data/broken.xml");
    editor.Load();
    editor.Load(); // cancelled
    EXPECT_EQ(editor.EditedLines().at(1), stored);
    EXPECT_FALSE(editor.IsApplyEnabled());

    // Import appends the four lines and selects the last.
    std::vector<LimitLine> prn;
    // The two loaded lines plus these four make six; the last, of format kPlotMuImag, is index 5
    // and is shown as number 6.
    for (const int format : {kPlotEpsReal, kPlotEpsImag, kPlotMuReal, kPlotMuImag})
        prn.push_back(Line("MAX", format, {{1e9, 2, true}, {2e9, 3, true}}));
    host.files["/data/sample.prn"] = prn;
    files.Answer("/data/sample.prn");
    editor.Import();
    const ui::FileRequest& import = files.Requests().back();
    EXPECT_TRUE(import.open);
    EXPECT_EQ(import.title, "Open");
    EXPECT_EQ(import.filter, "PRN (*.prn, Q7360R exported)|*.prn||");
    ASSERT_EQ(editor.LineRows().size(), 6u);
    EXPECT_EQ(editor.LineRows()[5], (LimitLineRow{"6", "MAX", "u''"}));
    EXPECT_EQ(editor.SelectedLine(), 5);
    EXPECT_TRUE(editor.IsApplyEnabled());
    EXPECT_EQ(host.imported, std::vector<std::string>{"/data/sample.prn"});
}

} // namespace
