// The "Data To Memory" and "Trace Math" dialogs driven as an operator would, under offscreen
// Qt, over a chart view with two data traces (e' = 2, 3, 4 and 4, 0, 8 at 1, 2 and 3 GHz);
// each change lands in the view and comes off it again with one undo.

#include "chart/math/TraceMathInfo.h"
#include "chart/memory/ui/MemoryTraceDialog.h"
#include "chart/memory/ui/TraceMathDialog.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/view/NewView.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/ScriptedOperator.h"
#include "programs/vudo/VudoMemoryDialogs.h"
#include "tests/chart/view/widget/ChartTestSupport.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

namespace velloran::chart::test {
namespace {

// Clicks the real widgets of both dialogs and reads the outcome from their lists, the chart's
// traces and the command history. The fixture sets up a view with two traces over the global
// registries before each test; a click runs its command at once, so the results can be checked on
// the next line. Refusals reach a scripted operator that records the message text. The last test
// goes through the modal entry functions instead of building the dialogs itself.
std::vector<std::string> Texts(const QListWidget& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text().toStdString());
    return out;
}

// The base class opens its registries before the view is made and closes them after the view is
// gone, so the view and its traces live wholly inside that span.
class MemoryDialogs : public ChartRegistries {
protected:
    void SetUp() override {
        ChartRegistries::SetUp();
        view = std::make_unique<CNewView>();
        view->resize(800, 500);
        view->show();
        // Delivers the pending resize and show events, so the view has its size before the initial
        // update.
        QApplication::processEvents();
        view->OnInitialUpdate();
        AddDataTrace(1, {2, 3, 4}, {1e9, 2e9, 3e9});
        AddDataTrace(2, {4, 0, 8}, {1e9, 2e9, 3e9});
    }
    void TearDown() override {
        // The history goes first, while the view and registries still exist: its commands can hold
        // on to traces, as the undone deletion below shows by bringing back the same object.
        GetCommandHistory().Clear();
        view.reset();
        ChartRegistries::TearDown();
    }
    // The results of channel `channel` as a trace "Data" of the active chart.
    CDataContainer* AddDataTrace(int channel, const std::vector<double>& re,
                                 const std::vector<double>& f) {
        const CMeasDataId id(channel, 0);
        CDataContainer* c = GetActiveMeasMgr()->GetContainer(8, id);
        c->SetFrequencies(f);
        SetValues(*c, re);
        std::unique_ptr<CNewTrace> t(CreateTrace(*GetActiveMeasMgr(), 8, id));
        t->SetName("Data");
        // Position -1 appends, so trace numbers follow the order of the calls. Inserting through
        // the view leaves the command history empty, on which the test of the refused equation
        // relies.
        view->InsertTrace(view->GetActivePlotIndex(), -1, t, true);
        return c;
    }
    // Every value gets the same small imaginary part; the expected curves below use only the real
    // parts. The valid flag is set by hand because no measurement runs here.
    static void SetValues(CDataContainer& c, const std::vector<double>& re) {
        CDataContainer::Array z;
        for (double v : re)
            z.emplace_back(v, -0.01);
        c.SetData(CDataContainer::kPermittivityKey, z);
        c.valid = true;
    }
    CPlotModel& Chart() { return *view->GetActivePlot(); }
    std::vector<std::string> TraceNames() {
        std::vector<std::string> out;
        for (int i = 0; i < Chart().GetTraceCount(); ++i)
            out.push_back(Chart().GetTrace(i)->GetName());
        return out;
    }
    // A failed size check ends only this helper, not the calling test, but it keeps the loop from
    // reading past the end. The tolerance grows with the value: 1e-12 up to 1, and 1e-6 for an
    // expected 1e6.
    static void ExpectValues(const CNewTrace& t, const std::vector<double>& y) {
        ASSERT_EQ(t.GetYValues().size(), y.size()) << t.GetName();
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(t.GetYValues()[i], y[i], 1e-12 * std::max(1.0, std::abs(y[i])))
                << t.GetName() << " " << i;
    }

    // Declared before the scope object that installs it, so it is still alive when that scope
    // ends.
    op::ScriptedOperator ops;
    op::ScopedOperator useOps{ops};
    std::unique_ptr<CNewView> view;
};

TEST_F(MemoryDialogs, MemoriesAreMadeShownOverwrittenAndDeleted) {
    CMemoryTraceDialog dialog(nullptr, view.get());
    EXPECT_EQ(dialog.windowTitle(), "Data To Memory");
    EXPECT_EQ(Texts(*dialog.DataList()), (std::vector<std::string>{"Tr1 Data", "Tr2 Data"}));
    EXPECT_EQ(dialog.DataList()->currentRow(), 0);
    EXPECT_TRUE(Texts(*dialog.MemoryList()).empty());
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());

    dialog.NewButton()->click();
    EXPECT_EQ(Texts(*dialog.MemoryList()), (std::vector<std::string>{"MEM1(Tr1)"}));
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "New Memory");
    dialog.NewButton()->click();
    EXPECT_EQ(Texts(*dialog.MemoryList()), (std::vector<std::string>{"MEM1(Tr1)", "MEM2(Tr1)"}));
    dialog.DataList()->setCurrentRow(1); // Tr2 has none yet
    EXPECT_TRUE(Texts(*dialog.MemoryList()).empty());
    dialog.DataList()->setCurrentRow(0);
    // Coming back to Tr1 selects its first memory, so Display, Overwrite and Delete below all act
    // on MEM1.
    ASSERT_EQ(dialog.MemoryList()->currentRow(), 0);

    dialog.DisplayButton()->click();
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data", "MEM1(Tr1)"}));
    // The pointer is kept to check at the end that undo restores this very trace and not a copy.
    const CNewTrace* memoryTrace = Chart().GetTrace(2);
    EXPECT_TRUE(memoryTrace->IsActive());
    EXPECT_EQ(memoryTrace->GetType(), CNewTrace::kTypeMemory);
    ExpectValues(*memoryTrace, {2, 3, 4});

    // The data move on; the memory keeps the old ones until it is overwritten.
    SetValues(*GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0)), {7, 8, 9});
    ExpectValues(*memoryTrace, {2, 3, 4});
    dialog.OverwriteButton()->click();
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Overwrite Memory");
    // The shown trace follows the overwritten memory, and its undo, without any refresh by the
    // test.
    ExpectValues(*memoryTrace, {7, 8, 9});
    GetCommandHistory().Undo();
    ExpectValues(*memoryTrace, {2, 3, 4});

    // Deleting a memory also takes its trace off the chart, as one step for undo. MEM2 keeps its
    // number although it is now the first row.
    dialog.DeleteButton()->click();
    EXPECT_EQ(Texts(*dialog.MemoryList()), (std::vector<std::string>{"MEM2(Tr1)"}));
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data"}));
    GetCommandHistory().Undo();
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data", "MEM1(Tr1)"}));
    EXPECT_EQ(Chart().GetTrace(2), memoryTrace);
}

TEST_F(MemoryDialogs, EquationOfTwoTracesIsShownAndUndone) {
    CTraceMathDialog dialog(view.get(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Trace Math");
    EXPECT_EQ(Texts(*dialog.OperatorList()), (std::vector<std::string>{"+", "-", "*", "/"}));
    EXPECT_EQ(Texts(*dialog.LeftList()), (std::vector<std::string>{"Tr1 Data", "Tr2 Data"}));
    // Tr1 is preselected on the left and drops out on the right, so Tr2 is the only choice and is
    // selected already. Only the operator is missing.
    EXPECT_EQ(Texts(*dialog.RightList()), (std::vector<std::string>{"Tr2 Data"}));
    EXPECT_FALSE(dialog.EquationButton()->isEnabled()); // no operator yet

    dialog.OperatorList()->setCurrentRow(3);
    ASSERT_TRUE(dialog.EquationButton()->isEnabled());
    dialog.EquationButton()->click();
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data", "Eq"}));
    const CNewTrace* eq = Chart().GetTrace(2);
    EXPECT_TRUE(eq->IsActive());
    EXPECT_EQ(eq->GetTraceMathInfo()->GetName(), "Tr1 / Tr2");
    // 2 / 4, 3 / 0 (a zero divisor gives a million), 4 / 8.
    ExpectValues(*eq, {0.5, 1e6, 0.5});
    // An equation trace can serve as an operand in turn, so the lists refill after the insertion.
    EXPECT_EQ(Texts(*dialog.LeftList()),
              (std::vector<std::string>{"Tr1 Data", "Tr2 Data", "Tr3 Eq"}));
    EXPECT_TRUE(ops.Messages().empty());

    GetCommandHistory().Undo();
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data"}));
}

TEST_F(MemoryDialogs, EquationOverOtherFrequenciesIsRefusedWithTheEnginesText) {
    // Only the last point differs, 3.1 instead of 3 GHz, which is enough for the refusal against
    // Tr1.
    AddDataTrace(3, {1, 1, 1}, {1e9, 2e9, 3.1e9});
    CTraceMathDialog dialog(view.get(), nullptr);
    dialog.OperatorList()->setCurrentRow(0);
    // With Tr1 on the left the right rows are Tr2 and Tr3, so row 1 is Tr3.
    dialog.RightList()->setCurrentRow(1); // Tr3
    ASSERT_EQ(dialog.RightList()->currentItem()->text(), "Tr3 Data");
    dialog.EquationButton()->click();
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "The two traces do not have same frequency settings!");
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data", "Data"}));
    // A refused equation must leave no entry behind, or the next undo would seem to do nothing.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
}

TEST_F(MemoryDialogs, StatisticsTracesComeInTheOrderMeanUpperLower) {
    CTraceMathDialog dialog(view.get(), nullptr);
    EXPECT_FALSE(dialog.StatisticsButton()->isEnabled());
    // Ticked in reverse on purpose: the traces must still come with the mean first.
    dialog.StatisticBox(2)->setChecked(true);
    dialog.StatisticBox(0)->setChecked(true);
    dialog.StatisticsButton()->click();
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data", "MEAN", "LOWER STD DEV"}));
    // Over 2, 3, 4 and 4, 0, 8: mean 3, 1.5, 6; the band is the mean less the root of the
    // plain sum of squares (sqrt 2, sqrt 4.5, sqrt 8).
    ExpectValues(*Chart().GetTrace(2), {3, 1.5, 6});
    ExpectValues(*Chart().GetTrace(3),
                 {3 - std::sqrt(2.0), 1.5 - std::sqrt(4.5), 6 - std::sqrt(8.0)});
    // Statistics traces are no operands.
    EXPECT_EQ(Texts(*dialog.LeftList()), (std::vector<std::string>{"Tr1 Data", "Tr2 Data"}));
    // Each statistic is a command of its own, so undo takes them off singly, the last one first.
    GetCommandHistory().Undo();
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data", "MEAN"}));
    GetCommandHistory().Undo();
    EXPECT_EQ(TraceNames(), (std::vector<std::string>{"Data", "Data"}));
}

// The document's entries open the dialogs modally; OK answers true, Cancel false, and what
// was done in the dialog stays either way.
TEST_F(MemoryDialogs, DocumentEntriesRunTheDialogsModally) {
    struct Case {
        bool (*run)(QWidget*, CNewView&);
        const char* title;
        QDialogButtonBox::StandardButton close;
        bool answer;
    } const cases[] = {
        {vudo::RunDataToMemoryDialog, "Data To Memory", QDialogButtonBox::Ok, true},
        {vudo::RunDataToMemoryDialog, "Data To Memory", QDialogButtonBox::Cancel, false},
        {vudo::RunTraceMathDialog, "Trace Math", QDialogButtonBox::Ok, true},
    };
    for (const Case& c : cases) {
        std::string seen;
        // Set up before the run call, which blocks until the dialog closes; the callback then
        // works inside that modal dialog. For Trace Math the cast gives null and the dialog is
        // only closed.
        ui::test::WhenModal([&](QWidget* modal) {
            seen = modal->windowTitle().toStdString();
            if (auto* memory = qobject_cast<CMemoryTraceDialog*>(modal))
                memory->NewButton()->click();
            modal->findChild<QDialogButtonBox*>()->button(c.close)->click();
        });
        EXPECT_EQ(c.run(nullptr, *view), c.answer) << c.title;
        EXPECT_EQ(seen, c.title);
    }
    // The first two cases each press New, one closed with OK and one with Cancel. A second memory
    // of Tr1 therefore exists only if the work before Cancel was kept.
    EXPECT_EQ(GetDataMemoryMgr()->GetMemory(1, 2) != nullptr, true);
}

} // namespace
} // namespace velloran::chart::test
