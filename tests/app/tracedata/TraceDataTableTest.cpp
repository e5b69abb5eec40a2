// The trace-data table's rules over a chart model with traces of known values.
#include "app/tracedata/TraceDataTable.h"

#include "chart/markercmd/MarkerCommandTarget.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/command/CommandHistory.h"
#include "tests/chart/trace/TraceFixture.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using tracedata::TraceDataTable;

// The marker operations on the chart's traces by id, as the chart view runs them.
class ChartTarget : public IMarkerCommandTarget {
public:
    ChartTarget(CPlotModel& chart, CScreenTraceMgr& screen) : chart_(chart), screen_(screen) {}
    void TurnMarkerOn(int id, int m, double x, bool delta, bool discrete) override {
        chart_.TurnMarkerOn(id, m, x, delta, discrete);
    }
    // The position is read before the marker is turned off, and only if the caller passed a place
    // for it. The two flag outputs are left as the caller set them.
    void TurnMarkerOff(int id, int m, double* x, bool*, bool*) override {
        if (x != nullptr)
            *x = chart_.FindTraceById(id)->GetMarker(m)->GetPosition();
        chart_.FindTraceById(id)->TurnMarkerOff(m);
    }
    void SetMarkerPosition(int id, int m, double x) override { chart_.SetMarkerPosition(id, m, x); }
    // Delta, discrete and coupling requests are accepted and ignored, and coupling is reported as
    // off, so a marker move under test affects one marker only.
    void SetDeltaMarker(int, int, bool) override {}
    void SetDiscreteMarker(int, int, bool) override {}
    bool IsMarkerCouplingOn() const override { return false; }
    void SetMarkerCoupling(bool) override {}
    CScreenTraceMgr& GetScreenTraces() override { return screen_; }

private:
    // Both are borrowed from the fixture and must outlive the target.
    CPlotModel& chart_;
    CScreenTraceMgr& screen_;
};

const std::vector<double> kF{1e9, 2e9, 3e9, 4e9};
// e = e' + j e'' with the loss tangents e''/e' worked out by hand below.
const std::vector<Cplx> kEps{{4.0, 0.2}, {5.0, 0.5}, {2.0, 0.5}, {8.0, 2.0}};
// The loss tangents are 0.1/1 = 0.1, 0.5/2 = 0.25, 0.25/1.25 = 0.2 and 1/4 = 0.25. The list has
// one entry for each frequency in kF, as kEps does.
const std::vector<Cplx> kMu{{1.0, 0.1}, {2.0, 0.5}, {1.25, 0.25}, {4.0, 1.0}};

// Sets up an empty chart and a table for each test. The command history is reached through a
// global function and is shared by the tests, so it is cleared before and after each one;
// otherwise the CanUndo checks would see commands of an earlier test.
class TraceDataRules : public ::testing::Test {
protected:
    void SetUp() override {
        GetCommandHistory().Clear();
        chart = std::make_unique<CPlotModel>(&screen, &global);
    }
    void TearDown() override {
        // Cleared before the chart goes, so no recorded command outlives the chart it worked on.
        GetCommandHistory().Clear();
        chart.reset();
    }
    // Adds a trace over kF, kEps and kMu, which becomes the one the table shows at its next
    // update. The chart takes ownership, so the trace is looked up again by its id and the
    // returned pointer is only borrowed.
    CNewTrace* AddMaterial() {
        auto t = MakeDataTrace(MakeMaterial(registry, kF, kEps, kMu), 1);
        t->SetName("Sample");
        const int id = chart->InsertTrace(std::move(t), -1, true);
        return chart->FindTraceById(id);
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> out;
        for (const auto& c : table.Columns())
            out.push_back(c.title);
        return out;
    }
    // Cells outside the table read as empty text, so a row number past the end gives empty strings
    // and not an error.
    std::vector<std::string> Row(int r) const {
        std::vector<std::string> out;
        for (std::size_t c = 0; c < table.Columns().size(); ++c)
            out.push_back(table.CellText(r, static_cast<int>(c)));
        return out;
    }

    // The registry and the two managers are declared before the chart, which is built on them and
    // whose traces use the registry's containers. Members are destroyed in reverse order, so they
    // outlive it.
    CDataContainerMgr registry;
    CScreenTraceMgr screen;
    CScaleCouplingMgr global;
    std::unique_ptr<CPlotModel> chart;
    TraceDataTable table;
};

TEST_F(TraceDataRules, MaterialColumnsFollowTheTickedChoicesInTheirOrder) {
    AddMaterial();
    const std::string f = "Frequency(Hz)";
    struct Case {
        std::vector<int> unticked;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {{},
         {f, "\u03b5'", "\u03b5''", "Loss Tan \u03b5", "\u03bc'", "\u03bc''", "Loss Tan \u03bc"}},
        {{0, 1, 2, 3, 4, 5}, {f}},
        {{1, 3}, {f, "\u03b5'", "Loss Tan \u03b5", "\u03bc''", "Loss Tan \u03bc"}},
        {{0, 2, 4}, {f, "\u03b5''", "\u03bc'", "Loss Tan \u03bc"}},
    };
    for (const Case& k : cases) {
        // The table keeps its choices from one case to the next, so each case starts with all of
        // them ticked.
        for (int c = 0; c < TraceDataTable::kChoiceCount; ++c)
            table.SetChoiceChecked(c, true);
        for (int c : k.unticked)
            table.SetChoiceChecked(c, false);
        // The trace is the same in each case, so the rebuild has to be asked for with true.
        EXPECT_TRUE(table.Update(chart.get(), true));
        EXPECT_EQ(Titles(), k.titles);
        // The boxes stay visible even when none is ticked; otherwise the operator could not bring
        // the columns back.
        EXPECT_TRUE(table.ChoicesShown());
        ASSERT_FALSE(table.Columns().empty());
        EXPECT_EQ(table.Columns()[0].width, 110);
        for (std::size_t c = 1; c < table.Columns().size(); ++c)
            EXPECT_EQ(table.Columns()[c].width, 130);
        EXPECT_EQ(table.RowCount(), 4);
    }
}

// A method without a permeability: its boxes stay, but only the e boxes add columns.
TEST_F(TraceDataRules, WithoutPermeabilityColumnsOnlyTheEpsilonBoxesAddColumns) {
    AddMaterial();
    table.SetPermeabilityColumns(false);
    const std::string f = "Frequency(Hz)";
    struct Case {
        std::vector<int> ticked;
        std::vector<std::string> titles;
    };
    // Ticks on 3, 4 and 5 are kept but add nothing: with only 3 ticked, the frequency column
    // stands alone.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, {f, "\u03b5'", "\u03b5''", "Loss Tan \u03b5"}},
        {{3}, {f}},
        {{1, 4, 5}, {f, "\u03b5''"}},
        {{0, 2, 3}, {f, "\u03b5'", "Loss Tan \u03b5"}},
    };
    for (const Case& k : cases) {
        for (int c = 0; c < TraceDataTable::kChoiceCount; ++c)
            table.SetChoiceChecked(c, false);
        for (int c : k.ticked)
            table.SetChoiceChecked(c, true);
        table.Update(chart.get(), true);
        EXPECT_EQ(Titles(), k.titles);
        EXPECT_TRUE(table.ChoicesShown());
    }
    // The values under the remaining columns are still the trace's: 5 - j0.5, tan 0.1.
    table.SetChoiceChecked(0, true);
    // The last case left choice 3 ticked, and still the row below has just four cells.
    table.SetChoiceChecked(1, true);
    table.SetChoiceChecked(2, true);
    table.Update(chart.get(), true);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"2e+09", "5", "0.5", "0.1"}));
}

TEST_F(TraceDataRules, MaterialRowsHoldTheTraceValuesAsPercentG) {
    AddMaterial();
    table.Update(chart.get(), true);
    // Frequency, e', e'', e''/e', u', u'', u''/u'.
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1e+09", "4", "0.2", "0.05", "1", "0.1", "0.1"}));
    // The tangents are worked out from the trace's values: 0.5/5 = 0.1 and 0.5/2 = 0.25. A
    // frequency of 2000000000 appears as 2e+09, because %g keeps six significant digits and
    // changes to an exponent for large numbers.
    EXPECT_EQ(Row(1), (std::vector<std::string>{"2e+09", "5", "0.5", "0.1", "2", "0.5", "0.25"}));
    EXPECT_EQ(Row(2),
              (std::vector<std::string>{"3e+09", "2", "0.5", "0.25", "1.25", "0.25", "0.2"}));
    EXPECT_EQ(Row(3), (std::vector<std::string>{"4e+09", "8", "2", "0.25", "4", "1", "0.25"}));
    // One past the last row and one past the last column: rows run from 0 to 3 and columns from 0
    // to 6.
    EXPECT_EQ(table.CellText(4, 0), "");
    EXPECT_EQ(table.CellText(0, 7), "");
}

TEST_F(TraceDataRules, AFormatWithoutValuesLeavesItsColumnsEmpty) {
    // A material container that holds the permittivity only.
    CDataContainer* c = registry.Create();
    c->type = 8;
    c->id = CMeasDataId(1, 0);
    c->SetFrequencies(kF);
    c->SetData(CDataContainer::kPermittivityKey,
               std::vector<CComplex>{{4, 0.2}, {5, 0.5}, {2, 0.5}, {8, 2}});
    c->valid = true;
    c->AddRef();
    chart->InsertTrace(MakeDataTrace(c, 1), -1, true);
    table.Update(chart.get(), true);
    // The choices decide the columns, not the data, so the three mu columns are present but empty,
    // the tangent among them.
    ASSERT_EQ(table.Columns().size(), 7u);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"2e+09", "5", "0.5", "0.1", "", "", ""}));
}

// A result container set up for the sweep and not measured yet holds NaN at each point: the
// table keeps its columns and lists no row; once measured, its rows show the values, and a
// single point that could not be read stays a row of its own.
TEST_F(TraceDataRules, ATraceNotMeasuredYetListsNoRows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CDataContainer* c = registry.Create();
    c->type = 8;
    c->id = CMeasDataId(1, 0);
    c->SetFrequencies(kF);
    // Both arrays have a value for each of the four frequencies, so it is the NaN values and not a
    // missing array that make the rows disappear.
    c->SetData(CDataContainer::kPermittivityKey, std::vector<CComplex>(4, CComplex{nan, nan}));
    c->SetData(CDataContainer::kPermeabilityKey, std::vector<CComplex>(4, CComplex{nan, nan}));
    c->valid = true;
    c->AddRef();
    chart->InsertTrace(MakeDataTrace(c, 1), -1, true);
    table.Update(chart.get(), true);
    EXPECT_EQ(table.Columns().size(), 7u);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.CellText(0, 1), "");

    c->SetData(CDataContainer::kPermittivityKey,
               std::vector<CComplex>{{4, 0.2}, {nan, nan}, {2, 0.5}, {8, 2}});
    c->SetData(CDataContainer::kPermeabilityKey,
               std::vector<CComplex>{{1, 0.1}, {nan, nan}, {1.25, 0.25}, {4, 1}});
    // The trace does not follow the container by itself: UpdateData makes it take over the new
    // values, and the forced Update then rebuilds the table for a trace it already shows.
    chart->GetActiveTrace()->UpdateData();
    table.Update(chart.get(), true);
    // Point 1 is still NaN but counts as a row, because the other points hold values. Dropping it
    // would shift the rows after it away from their frequencies.
    ASSERT_EQ(table.RowCount(), 4);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1e+09", "4", "0.2", "0.05", "1", "0.1", "0.1"}));
    EXPECT_EQ(table.CellText(1, 0), "2e+09");
}

TEST_F(TraceDataRules, SParameterTraceShowsFrequencyRealAndImaginaryWithoutChoices) {
    const std::vector<Cplx> s{{0.5, -0.25}, {-0.125, 0.75}, {0.0, 1.0}, {0.3, 0.4}};
    chart->InsertTrace(MakeDataTrace(MakeContainer(registry, 21, kF, s), 9), -1, true);
    // Choice 2 would remove a column from a material trace; here both Re and Im must stay.
    table.SetChoiceChecked(2, false); // the choices do not matter here
    table.Update(chart.get(), true);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Frequency(Hz)", "Re", "Im"}));
    EXPECT_FALSE(table.ChoicesShown());
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1e+09", "0.5", "-0.25"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"2e+09", "-0.125", "0.75"}));
    EXPECT_EQ(Row(3), (std::vector<std::string>{"4e+09", "0.3", "0.4"}));
}

// Update returns whether it rebuilt the columns. Without the force flag it does so only when the
// active trace is another one than ShownTrace.
TEST_F(TraceDataRules, RebuildsOnlyForAnotherTraceOrWhenAsked) {
    CNewTrace* first = AddMaterial();
    EXPECT_TRUE(table.Update(chart.get(), false));
    EXPECT_EQ(table.ShownTrace(), first);
    // Unticking a box takes effect at the next rebuild: the table keeps its seven columns through
    // the plain update and has six after the forced one.
    table.SetChoiceChecked(0, false);
    EXPECT_FALSE(table.Update(chart.get(), false));
    EXPECT_EQ(table.Columns().size(), 7u);
    EXPECT_TRUE(table.Update(chart.get(), true));
    EXPECT_EQ(table.Columns().size(), 6u);
    CNewTrace* second = AddMaterial();
    EXPECT_TRUE(table.Update(chart.get(), false));
    EXPECT_EQ(table.ShownTrace(), second);
}

TEST_F(TraceDataRules, WithoutActiveTraceTheChoicesHideAndTheCaptionIsPlain) {
    // Without a chart, Update leaves the choices as they were, shown at first; a chart without an
    // active trace hides them. Neither counts as a rebuild.
    EXPECT_FALSE(table.Update(nullptr, true));
    EXPECT_TRUE(table.ChoicesShown());
    EXPECT_FALSE(table.Update(chart.get(), true));
    EXPECT_FALSE(table.ChoicesShown());
    EXPECT_EQ(TraceDataTable::Caption(chart.get()), "Trace Data");
    EXPECT_EQ(TraceDataTable::Caption(nullptr), "Trace Data");
    CNewTrace* t = AddMaterial();
    EXPECT_EQ(TraceDataTable::Caption(chart.get()),
              "Trace Data - Tr " + std::to_string(t->GetNumber()) + "  Sample");
    table.Update(chart.get(), true);
    // Clear drops the rows, the columns and the remembered trace together, so the table holds no
    // pointer to a trace it no longer shows.
    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_TRUE(table.Columns().empty());
    EXPECT_EQ(table.ShownTrace(), nullptr);
}

TEST_F(TraceDataRules, NearestRowIsTheFirstOfEqualDistance) {
    struct Case {
        double position;
        int row;
    };
    // 1.5e9 is equally far from rows 0 and 1 and goes to row 0, as 2.5e9 goes to row 1. Positions
    // outside the list give its first or last row, and an empty list gives -1.
    for (const Case& k : {Case{0.0, 0}, Case{1.4e9, 0}, Case{1.5e9, 0}, Case{1.6e9, 1},
                          Case{2.5e9, 1}, Case{3.9e9, 3}, Case{9e9, 3}}) {
        EXPECT_EQ(TraceDataTable::NearestRow(kF, k.position), k.row) << k.position;
    }
    EXPECT_EQ(TraceDataTable::NearestRow({}, 1e9), -1);
}

TEST_F(TraceDataRules, ScrollsOnlyWhenTheRowIsOutOfView) {
    struct Case {
        int row, top, visible, expected;
    };
    // With 10 rows visible from top 0, rows 0 to 9 are in view. Row 10 moves the top to 10 - 10 +
    // 1 = 1 and row 25 to 16, so the row becomes the last visible one. A row above the view
    // becomes the top itself, as 3 does with top 5. With no visible rows the row itself is the
    // top.
    for (const Case& k : {Case{5, 0, 10, 0}, Case{9, 0, 10, 0}, Case{10, 0, 10, 1},
                          Case{25, 0, 10, 16}, Case{3, 5, 10, 3}, Case{5, 5, 10, 5},
                          Case{14, 5, 10, 5}, Case{0, 7, 4, 0}, Case{4, 2, 0, 4}}) {
        EXPECT_EQ(TraceDataTable::ScrollTop(k.row, k.top, k.visible), k.expected)
            << k.row << " " << k.top << " " << k.visible;
    }
}

TEST_F(TraceDataRules, MarkerRowFollowsTheActiveMarker) {
    CNewTrace* t = AddMaterial();
    table.Update(chart.get(), true);
    EXPECT_EQ(table.MarkerRow(), -1);
    // 2.6e9 is 0.4e9 from row 2 and 0.6e9 from row 1, so row 2 is expected.
    chart->TurnMarkerOn(t->GetId(), 1, 2.6e9, false, false);
    chart->ActivateMarker(t->GetId(), 1);
    table.Update(chart.get(), false);
    EXPECT_EQ(table.MarkerRow(), 2);
    chart->SetMarkerPosition(t->GetId(), 1, 1.2e9);
    // The trace is unchanged and no rebuild is asked for, yet the marker's row must be brought up
    // to date.
    table.Update(chart.get(), false);
    EXPECT_EQ(table.MarkerRow(), 0);
}

TEST_F(TraceDataRules, ChoosingARowMovesTheActiveMarkerUndoably) {
    CNewTrace* t = AddMaterial();
    ChartTarget target(*chart, screen);
    table.Update(chart.get(), true);
    // No active marker: nothing happens, nothing to undo.
    EXPECT_FALSE(table.MoveMarkerToRow(2, chart.get(), target));
    EXPECT_FALSE(GetCommandHistory().CanUndo());

    chart->TurnMarkerOn(t->GetId(), 3, 1.0e9, false, false);
    chart->ActivateMarker(t->GetId(), 3);
    // Rows 4 and -1 lie just outside the four rows. They are refused before anything is recorded,
    // so the history stays empty.
    EXPECT_FALSE(table.MoveMarkerToRow(4, chart.get(), target));
    EXPECT_FALSE(table.MoveMarkerToRow(-1, chart.get(), target));
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    EXPECT_TRUE(table.MoveMarkerToRow(2, chart.get(), target));
    // Row 2 stands for 3e9 in kF, and the marker is put exactly there. Undo must return it to 1e9,
    // where it was turned on.
    EXPECT_DOUBLE_EQ(t->GetMarker(3)->GetPosition(), 3e9);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Set Marker At");
    GetCommandHistory().Undo();
    EXPECT_DOUBLE_EQ(t->GetMarker(3)->GetPosition(), 1e9);
}

TEST_F(TraceDataRules, ChoicesHaveTheirGreekTexts) {
    const auto& texts = TraceDataTable::ChoiceTexts();
    // Greek small epsilon U+03B5 and mu U+03BC in UTF-8.
    EXPECT_STREQ(texts[0], "\xce\xb5'");
    EXPECT_STREQ(texts[1], "\xce\xb5''");
    EXPECT_STREQ(texts[2], "Loss Tan \xce\xb5");
    EXPECT_STREQ(texts[3], "\xce\xbc'");
    EXPECT_STREQ(texts[4], "\xce\xbc''");
    EXPECT_STREQ(texts[5], "Loss Tan \xce\xbc");
    // A newly made table is asked each time, so this checks the starting state: every choice is
    // ticked.
    for (int c = 0; c < TraceDataTable::kChoiceCount; ++c)
        EXPECT_TRUE(TraceDataTable().IsChoiceChecked(c));
}

} // namespace
