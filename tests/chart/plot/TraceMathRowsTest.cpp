// The lists and traces of the memory and trace-math dialogs, without the dialogs.
#include "chart/plot/TraceMathRows.h"

#include "chart/math/MathArithmetic.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "model/containers/DataMemoryMgr.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/chart/plot/PlotFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the functions that fill the row lists of the memory and trace-math dialogs and that turn
// two chosen rows, or a whole chart, into a new trace. The fixture gives each test one chart with
// the S-parameter trace Tr1 and the material trace Tr2, and two memories taken from Tr1. Rows are
// built first and then passed on by index, so the tests lean on the row order: traces of the
// screen first, then the memories. The scripted operator collects the messages that a failed
// calculation shows.
class TraceMathRows : public ::testing::Test, public PlotFixture {
protected:
    CDataMemoryMgr memories{&registry};
    CTraceMathMgr maths{&registry};
    velloran::op::ScriptedOperator op;
    // Declared after op, so it is built on a finished operator and is destroyed before it.
    velloran::op::ScopedOperator use{op};
    std::unique_ptr<CPlotModel> chart;

    void SetUp() override {
        chart = std::make_unique<CPlotModel>(&screen, &global);
        auto s11 = Trace({0.5, 0.25}, 9);
        s11->SetName("S11");
        chart->InsertTrace(std::move(s11), -1, true); // Tr1
        auto e = Trace({3, 4}, 1, 1, 8);
        e->SetName("e");
        chart->InsertTrace(std::move(e), -1, false);                   // Tr2
        memories.AddMemory(1, chart->GetTrace(0)->GetDataContainer()); // MEM1(Tr1)
        memories.AddMemory(1, chart->GetTrace(0)->GetDataContainer()); // MEM2(Tr1)
    }
    // Destroys the chart while the memory and math managers and the fixture's screen are still
    // alive.
    void TearDown() override { chart.reset(); }
};

TEST_F(TraceMathRows, ListsOfTracesAndMemories) {
    const auto data = BuildMemorySourceRows(screen);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].text, "Tr1 S11");
    EXPECT_EQ(data[1].text, "Tr2 e");
    // A trace row has -1 in the last place; a memory row below has -1 in the first place instead
    // and ends with the memory's number.
    EXPECT_EQ(data[1].pair, (CTraceMemPair{2, 2, -1}));

    const auto mem = BuildMemoryRows(memories, 1);
    ASSERT_EQ(mem.size(), 2u);
    EXPECT_EQ(mem[1].text, "MEM2(Tr1)");
    EXPECT_EQ(mem[1].pair, (CTraceMemPair{-1, 1, 2}));
    EXPECT_EQ(mem[1].dataKind, 2);
    // The second argument picks the trace whose memories are listed: Tr1 has two, Tr2 has none.
    EXPECT_TRUE(BuildMemoryRows(memories, 2).empty());

    const auto left = BuildLeftOperandRows(screen, memories);
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[2].text, "MEM1(Tr1)");
    const auto right = BuildRightOperandRows(left, 0); // S-parameter rows but Tr1 itself
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].text, "MEM1(Tr1)");
    EXPECT_EQ(right[1].text, "MEM2(Tr1)");
    EXPECT_TRUE(BuildRightOperandRows(left, 1).empty()); // no other material row
    // Index 9 lies past the four rows, and the result is an empty list.
    EXPECT_TRUE(BuildRightOperandRows(left, 9).empty());
}

// An index that still fits is kept, one past the end moves to the last row (4 of 3 rows gives 2),
// and no selection becomes the first row. An empty list gives -1.
TEST_F(TraceMathRows, SelectionAfterARefill) {
    EXPECT_EQ(KeepSelection(2, 5), 2);
    EXPECT_EQ(KeepSelection(4, 3), 2);
    EXPECT_EQ(KeepSelection(-1, 3), 0);
    EXPECT_EQ(KeepSelection(1, 0), -1);
}

TEST_F(TraceMathRows, EquationNames) {
    const auto left = BuildLeftOperandRows(screen, memories);
    // The middle argument is the operator: 1 adds, 2 subtracts, 3 multiplies and 4 divides. An
    // operand appears by its number or memory label, without the trace's own name such as S11.
    EXPECT_EQ(EquationName(left[0], 3, left[3]), "Tr1 * MEM2(Tr1)");
    EXPECT_EQ(EquationName(left[3], 4, left[0]), "MEM2(Tr1) / Tr1");
    EXPECT_EQ(EquationName(left[1], 1, left[1]), "Tr2 + Tr2");
}

TEST_F(TraceMathRows, EquationTraceOfATraceAndAMemory) {
    const auto left = BuildLeftOperandRows(screen, memories);
    auto eq = MakeEquationTrace(screen, memories, maths, left[0], 2, left[2]); // Tr1 - MEM1
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->GetName(), "Eq");
    EXPECT_EQ(eq->GetType(), CNewTrace::kTypeMath);
    EXPECT_EQ(eq->GetPlotFormat(), 9);
    // The definition carries the full equation text, while the trace itself is just called "Eq".
    EXPECT_EQ(eq->GetTraceMathInfo()->GetName(), "Tr1 - MEM1(Tr1)");
    EXPECT_EQ(eq->GetTraceMathInfo()->GetRightOperand().GetType(), CMathOperand::kMemory);
    // A trace minus its own copy is zero: the log floor.
    EXPECT_DOUBLE_EQ(eq->GetYValues()[0], -320.0);
    // The chart takes ownership here, so eq is empty afterwards. The new trace becomes Tr3 and
    // pushes the memories down one row, which is why the rows are built again instead of reusing
    // left.
    chart->InsertTrace(std::move(eq), -1, true);
    // A math trace can be an operand in turn (through its definition).
    const auto again = BuildLeftOperandRows(screen, memories);
    ASSERT_EQ(again[2].text, "Tr3 Eq");
    auto nested = MakeEquationTrace(screen, memories, maths, again[2], 1, again[0]);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetTraceMathInfo()->GetLeftOperand().GetType(), CMathOperand::kMath);
    // Eq is zero everywhere, so Eq + Tr1 gives back Tr1: 0.25 at the second point, or -12.04 dB.
    EXPECT_NEAR(nested->GetYValues()[1], 20 * std::log10(0.25), 1e-12);
    EXPECT_TRUE(op.Messages().empty());
}

TEST_F(TraceMathRows, AFailedEquationShowsTheErrorAndLeavesNoDefinition) {
    auto other = Trace({1, 1, 1}, 9); // three points: another sweep
    chart->InsertTrace(std::move(other), -1, false);
    const auto left = BuildLeftOperandRows(screen, memories);
    // With three traces in the chart, left[2] is the new Tr3 and no longer MEM1. Tr1 has two
    // points and Tr3 has three, so the sum is refused.
    auto eq = MakeEquationTrace(screen, memories, maths, left[0], 1, left[2]);
    EXPECT_EQ(eq, nullptr);
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "The two traces do not have same frequency settings!");
    // Goes through the slots one by one, because the test allows emptied slots to remain as long
    // as none holds a definition.
    for (int id = 0; id < maths.GetSize(); ++id)
        EXPECT_EQ(maths.Get(id), nullptr);
}

TEST_F(TraceMathRows, StatisticsTraces) {
    // Mixed material and S-parameter traces fail.
    EXPECT_EQ(AddStatisticsTrace(*chart, 7, maths), nullptr);
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "The traces are not of the same type!");
    EXPECT_EQ(maths.Get(0), nullptr);

    // Removes the material trace Tr2 by its index, so that the two traces left share one type and
    // the statistics can be made.
    chart->RemoveTrace(1);
    chart->InsertTrace(Trace({0.25, 0.5}, 9), -1, false);
    auto upper = AddStatisticsTrace(*chart, 5, maths);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->GetName(), "UPPER STD DEV");
    EXPECT_EQ(upper->GetPlotFormat(), 9);
    // dB values -6.02 and -12.04 at the first point: mean and the root of the plain sum of
    // squares of the deviations.
    const double a = 20 * std::log10(0.5), b = 20 * std::log10(0.25), m = (a + b) / 2;
    // With a = -6.02 and b = -12.04 the mean is -9.03 and each deviation 3.01, so the expected
    // value is -9.03 + 4.26 = -4.77. The sum of squares is not divided by the number of traces.
    EXPECT_NEAR(upper->GetYValues()[0], m + std::sqrt(2 * (a - m) * (a - m)), 1e-12);
    chart->InsertTrace(std::move(upper), -1, true);
    // The chart now also holds the upper deviation trace. If it counted as data, the first point
    // would be (-6.02 - 12.04 - 4.77) / 3 = -7.61 instead of -9.03.
    auto mean = AddStatisticsTrace(*chart, 7, maths); // over the two data traces only
    ASSERT_NE(mean, nullptr);
    EXPECT_NEAR(mean->GetYValues()[0], m, 1e-12);
    EXPECT_EQ(mean->GetName(), "MEAN");

    // A chart holding only statistics traces gives nothing.
    CPlotModel only(&screen, &global);
    only.InsertTrace(std::move(mean), -1, true);
    EXPECT_EQ(AddStatisticsTrace(only, 6, maths), nullptr);
}

} // namespace
