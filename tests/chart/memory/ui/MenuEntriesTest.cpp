// The two dialogs opened from the transmission-line application's Chart menu, as an operator
// opens them, over the reset document's "Data" trace: a memory made and shown, then a mean.

#include "chart/memory/ui/MemoryTraceDialog.h"
#include "chart/memory/ui/TraceMathDialog.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

namespace ui = velloran::ui;

class MenuEntries : public vudotest::OfflineWindow {
protected:
    void SetUp() override {
        Open("velloran-memoryui-");
    }
    void TearDown() override {
        GetCommandHistory().Clear();
        Close();
    }
    // Opens the Chart menu's entry and lets act work the dialog it opens.
    std::string Run(int command, const std::function<void(QDialog&)>& act) {
        return RunChartDialog(command, [&](QWidget& modal) {
            if (auto* dialog = qobject_cast<QDialog*>(&modal))
                act(*dialog);
        });
    }
    CPlotModel& Chart() { return *app->View().GetActivePlot(); }
};

TEST_F(MenuEntries, MemoryAndTraceMathChangeTheChartUndoably) {
    ASSERT_GE(Chart().GetTraceCount(), 1);
    const int number = Chart().GetTrace(0)->GetNumber();
    // Results as a measurement would leave them (offline, the document has none).
    CDataContainer* results = Chart().GetTrace(0)->GetDataContainer();
    ASSERT_NE(results, nullptr);
    results->SetFrequencies(std::vector<double>{1e9, 2e9});
    results->SetData(CDataContainer::kPermittivityKey, CDataContainer::Array{{3, -0.1}, {4, -0.2}});
    results->valid = true;
    Chart().GetTrace(0)->UpdateData();
    const std::string title = Run(32787, [](QDialog& d) {
        auto& memory = dynamic_cast<CMemoryTraceDialog&>(d);
        ASSERT_GE(memory.DataList()->count(), 1);
        memory.NewButton()->click();
        memory.DisplayButton()->click();
    });
    EXPECT_EQ(title, "Data To Memory");
    EXPECT_NE(GetDataMemoryMgr()->GetMemory(static_cast<std::uint16_t>(number), 1), nullptr);
    const CNewTrace* shown = Chart().GetTrace(Chart().GetTraceCount() - 1);
    EXPECT_EQ(shown->GetType(), CNewTrace::kTypeMemory);
    EXPECT_EQ(shown->GetName(), "MEM1(Tr" + std::to_string(number) + ")");
    GetCommandHistory().Undo();
    GetCommandHistory().Undo();
    EXPECT_EQ(GetDataMemoryMgr()->GetMemory(static_cast<std::uint16_t>(number), 1), nullptr);

    const int before = Chart().GetTraceCount();
    const std::string math = Run(32791, [](QDialog& d) {
        auto& math = dynamic_cast<CTraceMathDialog&>(d);
        math.StatisticBox(0)->setChecked(true);
        math.StatisticsButton()->click();
    });
    EXPECT_EQ(math, "Trace Math");
    ASSERT_EQ(Chart().GetTraceCount(), before + 1);
    EXPECT_EQ(Chart().GetTrace(before)->GetName(), "MEAN");
    // The mean of the one trace is the trace itself.
    EXPECT_EQ(Chart().GetTrace(before)->GetYValues(), (std::vector<double>{3, 4}));
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "New Trace");
}

} // namespace
