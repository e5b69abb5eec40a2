// What the memory and trace-math dialogs list, keep selected and allow, without a dialog:
// over a chart of two S-parameter traces and one material trace, with memories of Tr1.

#include "chart/math/TraceMathInfo.h"
#include "chart/memory/ui/MemoryTraceChoice.h"
#include "chart/memory/ui/TraceMathChoice.h"
#include "chart/trace/ContainerTraces.h"
#include "model/containers/DataMemoryMgr.h"
#include "tests/chart/plot/PlotFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Exercises the selection logic behind both dialogs by comparing row texts, selected indices and
// permissions with expected values. The fixture builds a fresh chart for each test; its traces
// enter the `screen` registry, from which Refill gathers the data rows, while the memory rows come
// from `memories`. The choices get these two on each call that needs them, so the tests refill
// after changing the chart or the memories. Selections are zero-based rows, with -1 for none.
std::vector<std::string> Texts(const std::vector<TraceMathRow>& rows) {
    std::vector<std::string> out;
    for (const TraceMathRow& r : rows)
        out.push_back(r.text);
    return out;
}

class DialogChoice : public ::testing::Test, public PlotFixture {
protected:
    // Built on the registry of the PlotFixture base, which is constructed before this member and
    // destroyed after it.
    CDataMemoryMgr memories{&registry};
    std::unique_ptr<CPlotModel> chart;

    void SetUp() override {
        chart = std::make_unique<CPlotModel>(&screen, &global);
        for (const char* name : {"S11", "S21"}) {
            auto t = Trace({0.5, 0.25}, 9);
            t->SetName(name);
            chart->InsertTrace(std::move(t), -1, true); // Tr1, Tr2
        }
        // Type 8 puts this trace in another data family than the type 21 traces above, which is
        // why it finds no partner in the trace-math lists.
        auto e = Trace({3, 4}, 1, 1, 8);
        e->SetName("e");
        chart->InsertTrace(std::move(e), -1, true); // Tr3
        AddMemoryOf(1);                             // MEM1(Tr1)
        AddMemoryOf(1);                             // MEM2(Tr1)
    }
    void TearDown() override { chart.reset(); }
    // Trace numbers start at 1 and positions at 0. Subtracting one is right only while the traces
    // stand in the order of their numbers, so call this before removing or reordering any.
    void AddMemoryOf(int number) {
        memories.AddMemory(static_cast<std::uint16_t>(number),
                           chart->GetTrace(number - 1)->GetDataContainer());
    }
    void ShowMemory(int number, int index) {
        std::unique_ptr<CNewTrace> t(
            CreateMemoryTrace(memories, static_cast<std::uint16_t>(number), index));
        chart->InsertTrace(std::move(t), -1, false);
    }
};

TEST_F(DialogChoice, MemoryListsFollowTheDataSelection) {
    ShowMemory(1, 1); // a memory trace is no data row
    CMemoryTraceChoice choice;
    choice.Refill(screen, memories);
    EXPECT_EQ(Texts(choice.DataRows()), (std::vector<std::string>{"Tr1 S11", "Tr2 S21", "Tr3 e"}));
    // Nothing was selected: the first rows are.
    EXPECT_EQ(choice.DataSelection(), 0);
    EXPECT_EQ(Texts(choice.MemoryRows()), (std::vector<std::string>{"MEM1(Tr1)", "MEM2(Tr1)"}));
    EXPECT_EQ(choice.MemorySelection(), 0);

    // Row 1 is chosen first so that the return to Tr1 shows row 0 comes from a fresh start, not
    // from a remembered selection.
    choice.SelectMemory(1);
    choice.SelectData(1, memories); // Tr2 has no memory
    EXPECT_TRUE(choice.MemoryRows().empty());
    EXPECT_EQ(choice.MemorySelection(), -1);
    choice.SelectData(0, memories); // nothing selected before: the first row again
    EXPECT_EQ(choice.MemorySelection(), 0);

    // A list that got shorter keeps the last row selected.
    choice.SelectMemory(1);
    CDataContainer* taken = nullptr;
    // The arguments are the trace number and the memory's index counted from 1, so this takes
    // MEM2. The reference passes to the test, which releases it below.
    memories.TakeMemory(1, 2, &taken);
    choice.RefillMemories(memories);
    EXPECT_EQ(Texts(choice.MemoryRows()), (std::vector<std::string>{"MEM1(Tr1)"}));
    EXPECT_EQ(choice.MemorySelection(), 0);
    taken->Release();

    // The same rule for data rows: row 2 was selected, two rows remain, so the selection falls
    // back to row 1, which is Tr2.
    choice.SelectData(2, memories);
    chart->RemoveTrace(2);
    choice.Refill(screen, memories);
    EXPECT_EQ(choice.DataSelection(), 1);
    EXPECT_EQ(choice.SelectedData()->pair.traceNumber, 2);
}

// Adding needs a data row; overwriting and deleting need a memory row too; displaying also needs
// an active chart.
TEST_F(DialogChoice, MemoryButtonsActOnlyWithTheirSelections) {
    struct Case {
        int data, memory;
        bool chart;
        bool add, overwrite, remove, display;
    } const cases[] = {
        {0, 0, true, true, true, true, true},       {0, 0, false, true, true, true, false},
        {0, -1, true, true, false, false, false},   {1, -1, true, true, false, false, false},
        {-1, -1, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.data << " " << c.memory << " " << c.chart);
        CMemoryTraceChoice choice;
        choice.Refill(screen, memories);
        // Data goes first because selecting a data row refills the memory rows and resets their
        // selection. A row of -1 clears the one that Refill preselected.
        choice.SelectData(c.data, memories);
        choice.SelectMemory(c.memory);
        EXPECT_EQ(choice.CanAddMemory(), c.add);
        EXPECT_EQ(choice.CanOverwrite(), c.overwrite);
        EXPECT_EQ(choice.CanDelete(), c.remove);
        EXPECT_EQ(choice.CanDisplay(c.chart), c.display);
    }
    CMemoryTraceChoice empty;
    EXPECT_FALSE(empty.CanAddMemory());
    EXPECT_EQ(empty.SelectedData(), nullptr);
}

// The left selection itself is left out, and a memory counts as the kind of its source trace. With
// left row 4, MEM2(Tr1), the right side keeps Tr1, Tr2 and MEM1; Tr3 is alone in its kind and gets
// an empty list.
TEST_F(DialogChoice, RightOperandsAreTheLeftRowsOfTheSameKind) {
    CTraceMathChoice choice;
    choice.Refill(screen, memories);
    EXPECT_EQ(Texts(choice.LeftRows()),
              (std::vector<std::string>{"Tr1 S11", "Tr2 S21", "Tr3 e", "MEM1(Tr1)", "MEM2(Tr1)"}));
    struct Case {
        int left;
        std::vector<std::string> right;
    } const cases[] = {
        {0, {"Tr2 S21", "MEM1(Tr1)", "MEM2(Tr1)"}},
        {1, {"Tr1 S11", "MEM1(Tr1)", "MEM2(Tr1)"}},
        {2, {}},
        {4, {"Tr1 S11", "Tr2 S21", "MEM1(Tr1)"}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        choice.SelectLeft(c.left);
        EXPECT_EQ(Texts(choice.RightRows()), c.right) << c.left;
    }
}

TEST_F(DialogChoice, EquationNeedsThreeSelectionsAndAnActiveChart) {
    CTraceMathChoice choice;
    choice.Refill(screen, memories);
    // Refill selects operands but no operator, so there is no equation yet.
    EXPECT_EQ(choice.Operation(), 0);
    EXPECT_FALSE(choice.CanDisplayEquation(true));
    EXPECT_EQ(choice.EquationText(), "");

    // The right index counts in the filtered list: with Tr1 on the left the rows are Tr2, MEM1,
    // MEM2, so 1 means MEM1. An inactive chart blocks the display but leaves the text.
    struct Case {
        int left, op, right;
        bool chart;
        const char* text;
        bool can;
    } const cases[] = {
        {0, 2, 1, true, "Tr1 * MEM1(Tr1)", true},
        {4, 3, 0, true, "MEM2(Tr1) / Tr1", true},
        {1, 0, 0, true, "Tr2 + Tr1", true},
        {1, 1, 0, false, "Tr2 - Tr1", false},
        {0, -1, 0, true, "", false},
        {2, 0, 0, true, "", false},
    };
    for (const Case& c : cases) {
        // The left operand comes first, since it decides which rows the right index refers to.
        choice.SelectLeft(c.left);
        choice.SelectOperator(c.op);
        choice.SelectRight(c.right);
        EXPECT_EQ(choice.EquationText(), c.text) << c.left << c.op << c.right;
        EXPECT_EQ(choice.CanDisplayEquation(c.chart), c.can) << c.left << c.op << c.right;
    }
}

// The result follows the box numbers, not the order of ticking: box 2 then box 0 still gives mean
// before lower.
TEST_F(DialogChoice, StatisticsComeInTheOrderMeanUpperLower) {
    CTraceMathChoice choice;
    EXPECT_FALSE(choice.CanDisplayStatistics(true));
    choice.SetStatistic(2, true);
    choice.SetStatistic(0, true);
    EXPECT_EQ(choice.Statistics(),
              (std::vector<int>{CTraceMathInfo::kMean, CTraceMathInfo::kLowerStdDev}));
    choice.SetStatistic(1, true);
    choice.SetStatistic(0, false);
    EXPECT_EQ(choice.Statistics(),
              (std::vector<int>{CTraceMathInfo::kUpperStdDev, CTraceMathInfo::kLowerStdDev}));
    // No trace has to be selected here: one ticked box and an active chart are enough.
    EXPECT_TRUE(choice.CanDisplayStatistics(true));
    EXPECT_FALSE(choice.CanDisplayStatistics(false));
    choice.SetStatistic(7, true); // no such box
    EXPECT_EQ(choice.Statistics().size(), 2u);
}

} // namespace
