// A raw item chosen in the Measurements dialog becomes a trace of the main window's active
// chart, and the Edit menu's undo and redo take it away and bring it back.

#include "app/document/TamrixDocRawItems.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

class VudoRawItems : public vudotest::OfflineWindow {
protected:
    void SetUp() override { Open("velloran-vudo-raw-", true); }
    void TearDown() override { Close(); }
};

TEST_F(VudoRawItems, TheItemsTraceIsAddedActiveAndUndoneAndRedone) {
    CTamrixDoc& doc = app->Document();
    const int channel = doc.channels.GetActiveChannelNumber();
    CLine& line = *doc.channels.GetActiveChannel();
    line.sweep.port1 = 3;
    line.sweep.port2 = 4;
    // The channel's isolation term as the current measurements hold it.
    CDataContainer* term = GetActiveMeasMgr()->GetContainer(19, CMeasDataId(channel, 3));
    ASSERT_NE(term, nullptr);
    term->SetFrequencies(std::vector<double>{1e9, 2e9, 3e9});
    ASSERT_TRUE(GetActiveMeasMgr()->HasData(19, CMeasDataId(channel, 3)));

    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    const int before = chart->GetTraceCount();
    const RawItem* item = FindRawItem(3, 19);
    ASSERT_NE(item, nullptr);
    doc.ShowRawItem(*item, channel);
    ASSERT_EQ(chart->GetTraceCount(), before + 1);
    ASSERT_NE(chart->GetActiveTrace(), nullptr);
    EXPECT_EQ(chart->GetActiveTrace()->GetName(), "EX43");
    EXPECT_EQ(chart->GetActiveTrace()->GetPlotFormat(), 9);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "New Trace");

    GetCommandHistory().Undo();
    EXPECT_EQ(chart->GetTraceCount(), before);
    GetCommandHistory().Redo();
    ASSERT_EQ(chart->GetTraceCount(), before + 1);
    EXPECT_EQ(chart->GetActiveTrace()->GetName(), "EX43");

    // A set the current measurements do not hold: nothing is added.
    doc.ShowRawItem(*FindRawItem(14, 24), channel);
    EXPECT_EQ(chart->GetTraceCount(), before + 1);
}

} // namespace
