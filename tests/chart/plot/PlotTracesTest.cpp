// A chart's traces: insertion, removal, activation, colours, events and the limit test.
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "model/format/Scale.h"
#include "tests/chart/plot/PlotFixture.h"
#include "tests/chart/trace/TraceFixture.h"

#include <gtest/gtest.h>

namespace {

// Builds charts of short traces with known values and checks what each operation does to
// positions, ids, palette use, the active trace and the events heard. Traces move into the chart
// by unique_ptr and come back out of RemoveTrace the same way, while the `screen` registry finds
// them by id as long as they are in a chart. The later tests cover markers, limit lines and
// statistics, which are worked out from the same traces.
class PlotTraces : public ::testing::Test, public PlotFixture {
protected:
    CountingListener listener;
    std::unique_ptr<CPlotModel> chart;
    void SetUp() override {
        chart = std::make_unique<CPlotModel>(&screen, &global);
        chart->GetEventDispatcher()->AddListener(&listener);
    }
    // Drops the chart while its listener and the registries of the base are still there.
    void TearDown() override { chart.reset(); }
};

TEST_F(PlotTraces, InsertRegistersColoursBindsAndActivates) {
    // Position 5 lies beyond the end of an empty chart, so the trace lands at 0. The return value
    // is the trace's id, not its position.
    const int id = chart->InsertTrace(Trace({1, 2}, 17), 5, true);
    EXPECT_EQ(id, 1);
    CNewTrace* t = chart->GetTrace(0);
    EXPECT_EQ(t->GetNumber(), 1);
    EXPECT_EQ(t->GetAttribute().paletteIndex, 0);
    EXPECT_EQ(chart->GetPalette()[0].useCount, 1);
    EXPECT_EQ(t->GetPlot(), chart.get());
    EXPECT_TRUE(t->IsShown());
    EXPECT_EQ(chart->GetActiveTrace(), t);
    // The activation is announced before the insertion, so a listener hears of the active trace
    // first.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"TraceActivated", "TraceInserted"}));
    chart->InsertTrace(Trace({1, 2}, 17), -1, true);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(chart->GetActiveTracePosition(), 1);
    EXPECT_EQ(chart->GetTrace(1)->GetAttribute().paletteIndex, 1);
    // Inserting at the front shifts the other positions but no ids: the newcomer has id 3 at
    // position 0, and id 1 still finds the first trace.
    chart->InsertTrace(Trace({1, 2}, 17), 0, false);
    EXPECT_EQ(chart->GetTrace(0)->GetId(), 3);
    EXPECT_EQ(chart->FindTracePositionById(3), 0);
    EXPECT_EQ(chart->FindTraceById(1), t);
    EXPECT_EQ(chart->FindTraceById(9), nullptr);
    int kind = 0, format = 0;
    EXPECT_TRUE(chart->GetActiveTraceKindAndFormat(kind, format));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(format, 17);
}

TEST_F(PlotTraces, RemovingTheActiveTraceActivatesTheOneBefore) {
    struct Case {
        int active, removed, expected;
    };
    for (const Case& k : {Case{0, 0, 1}, Case{2, 2, 1}, Case{1, 1, 0}, Case{2, 0, 1}}) {
        chart = std::make_unique<CPlotModel>(&screen, &global);
        for (int i = 0; i < 3; ++i)
            chart->InsertTrace(Trace({1, 2}, 17), -1, i == k.active);
        const bool wasActive = k.active == k.removed;
        // Taken before the removal, because positions shift afterwards. Removing the active trace
        // passes activity to the one before it, wrapping round: position 2 gives (3 + 2 - 1) % 3 =
        // 1, and position 0 gives 2, the last. Removing another trace leaves the active one alone.
        CNewTrace* expected = chart->GetTrace(wasActive ? (3 + k.removed - 1) % 3 : k.active);
        auto removed = chart->RemoveTrace(k.removed);
        ASSERT_NE(removed, nullptr);
        // The removed trace is still alive in the caller's hands, but has lost its chart and its
        // place in the registry.
        EXPECT_EQ(removed->GetPlot(), nullptr);
        EXPECT_EQ(screen.GetTrace(removed->GetId()), nullptr);
        EXPECT_EQ(chart->GetActiveTrace(), expected) << k.active << " " << k.removed;
    }
    EXPECT_EQ(chart->RemoveTrace(2), nullptr); // position equal to the count
    EXPECT_EQ(chart->RemoveTrace(-1), nullptr);
}

TEST_F(PlotTraces, RemovalGivesTheColourBack) {
    for (int i = 0; i < 16; ++i)
        chart->InsertTrace(Trace({1}, 17), -1, false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(chart->GetTrace(i)->GetAttribute().paletteIndex, i);
    // All sixteen colours are in use once, so the seventeenth trace shares colour 0.
    chart->InsertTrace(Trace({1}, 17), -1, false);
    EXPECT_EQ(chart->GetTrace(16)->GetAttribute().paletteIndex, 0);
    auto removed = chart->RemoveTrace(3);
    EXPECT_EQ(removed->GetAttribute().paletteIndex, 3);
    // Removing position 3 left colour 3 as the only unused one, so the new trace, again at
    // position 16, gets it rather than the next in turn.
    chart->InsertTrace(Trace({1}, 17), -1, false);
    EXPECT_EQ(chart->GetTrace(16)->GetAttribute().paletteIndex, 3);
}

TEST_F(PlotTraces, EventsOfTheChartModel) {
    chart->InsertTrace(Trace({1, 2}, 17), -1, false);
    listener.heard.clear();
    chart->SetActive(true);
    // Activating an active chart again fires nothing, so PlotActivated is heard once.
    chart->SetActive(true);
    chart->SetActive(false);            // turning inactive fires nothing
    chart->SetActiveTracePlotFormat(9); // no active trace: nothing
    chart->GetTrace(0)->SetActive(true);
    chart->SetActiveTracePlotFormat(9);
    // This and the next four calls fire one ScaleChanged each, whether they scale the whole chart
    // or the active trace.
    chart->Autoscale();
    chart->SetDefaultScales();
    chart->SetScale(CScale());
    chart->AutoscaleActiveTrace();
    chart->SetDefaultScaleActiveTrace();
    chart->TurnMarkerOn(1, 0, 1.5e9, false, false);
    // No trace is left to take over, so only the deletion is announced.
    chart->RemoveTrace(0);
    chart->AutoscaleActiveTrace(); // no active trace: nothing
    chart->SetDefaultScaleActiveTrace();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{
                                  "PlotActivated", "TraceActivated", "FormatChanged",
                                  "ScaleChanged", "ScaleChanged", "ScaleChanged", "ScaleChanged",
                                  "ScaleChanged", "MarkerActivated", "TraceDeleted"}));
}

TEST_F(PlotTraces, AChartGoingAwayAnnouncesNothing) {
    chart->InsertTrace(Trace({1, 2}, 17), -1, true);
    chart->InsertTrace(Trace({1, 2}, 17), -1, false);
    listener.heard.clear();
    chart.reset();
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(screen.GetTrace(1), nullptr); // and its traces left the registry
}

TEST_F(PlotTraces, MarkerOperationsByIdMarkTheMarkerLayer) {
    chart->InsertTrace(Trace({1, 2, 3}, 17), -1, true);
    // Inserting a trace marks layers as well; clearing them lets the next check see the marker's
    // effect alone.
    chart->ClearDirty();
    // 9 GHz is past the last point, so the marker stops at 3 GHz, the end of the sweep.
    chart->TurnMarkerOn(1, 2, 9e9, false, false);
    EXPECT_EQ(chart->GetDirtyLayers(), unsigned(CPlotModel::kLayer3));
    EXPECT_EQ(chart->GetTrace(0)->GetMarker(2)->GetPosition(), 3e9);
    chart->ClearDirty();
    chart->SetMarkerPosition(1, 2, 3e9); // unchanged: no redraw
    EXPECT_EQ(chart->GetDirtyLayers(), 0u);
    chart->SetMarkerPosition(1, 2, 2e9);
    EXPECT_EQ(chart->GetTrace(0)->GetMarker(2)->GetPosition(), 2e9);
    chart->SetMarkerDelta(1, 2, true);
    chart->SetMarkerDiscrete(1, 2, true);
    EXPECT_TRUE(chart->GetTrace(0)->GetMarker(2)->IsDelta());
    // A second marker is needed so that another one can become active when marker 2 goes off.
    chart->TurnMarkerOn(1, 4, 1e9, false, false);
    chart->ActivateMarker(1, 2);
    EXPECT_EQ(chart->GetTrace(0)->GetActiveMarkerIndex(), 2);
    chart->TurnMarkerOff(1, 2);
    EXPECT_EQ(chart->GetTrace(0)->GetActiveMarkerIndex(), 4); // searched 1, 0, 9, ..., 4
    chart->TurnMarkerOn(77, 1, 1e9, false, false);            // unknown id: nothing
}

TEST_F(PlotTraces, TracesRunTheChartsLimitTest) {
    CLimitTestMgr* limits = chart->GetLimitTestSettings();
    // With the channels set separately, the switch and lines of channel 1 leave channel 2
    // untested.
    limits->SetAllChannels(false);
    limits->SetTestOn(1, true);
    LimitLine upper;
    upper.format = 17;
    // A level line at 2.5 from 0 to 10 GHz, each point joined to the next. Of the values 1, 2 and
    // 3 only the last exceeds it, which gives point results 0, 0, 1.
    upper.points = {{0, 2.5, true}, {1e10, 2.5, true}};
    limits->SetLines(1, {upper});
    chart->InsertTrace(Trace({1, 2, 3}, 17, 1), -1, true);
    chart->InsertTrace(Trace({1, 2, 3}, 17, 2), -1, false);
    // The result is 0 for a pass, 1 for a failure and 2 when no test applies.
    EXPECT_EQ(chart->GetTrace(0)->GetLimitTestResult(), 1);
    EXPECT_EQ(chart->GetTrace(0)->GetLimitPointResults(), (std::vector<int>{0, 0, 1}));
    CNewTrace::IndexPairs runs;
    chart->GetTrace(0)->GetFailedSegments(runs);
    // A run holds its first and last failing index, both included, so a single failing point gives
    // {2, 2}.
    EXPECT_EQ(runs, (CNewTrace::IndexPairs{{2, 2}}));
    EXPECT_EQ(chart->GetTrace(1)->GetLimitTestResult(), 2); // channel 2 is not tested
    // An unconnected point between the sweep frequencies is tested at its own stimulus.
    LimitLine single;
    single.format = 17;
    single.points = {{1.5e9, 1.2, false}};
    limits->SetLines(1, {single});
    limits->ApplyToChart(*chart, 1);
    // The failure lies between the sweep points, so no point is marked although the trace as a
    // whole fails.
    EXPECT_EQ(chart->GetTrace(0)->GetLimitPointResults(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(chart->GetTrace(0)->GetLimitTestResult(), 1); // 1.5 at 1.5 GHz is above 1.2
    // The value interpolated at 1.5 GHz is 1.5, now below the limit of 1.6, so the trace passes.
    single.points[0].response = 1.6;
    limits->SetLines(1, {single});
    limits->ApplyToAllTraces(*chart);
    EXPECT_EQ(chart->GetTrace(0)->GetLimitTestResult(), 0);
    limits->SetTestOn(1, false);
    limits->ApplyToChart(*chart, 1);
    EXPECT_EQ(chart->GetTrace(0)->GetLimitTestResult(), 2);
}

TEST_F(PlotTraces, StatisticsTracesFollowTheChartsOtherTraces) {
    CTraceMathMgr maths(&registry);
    chart->InsertTrace(Trace({1, 4}, 17), -1, true);
    chart->InsertTrace(Trace({3, 4}, 17), -1, false);
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(CTraceMathInfo::kUpperStdDev);
    auto stats = std::make_unique<CNewTrace>();
    // Kind 2 is the kind of the data traces above, so the statistic has traces of its own sort to
    // work on.
    stats->SetDataKind(2);
    stats->SetType(CNewTrace::kTypeMath);
    stats->SetTraceMathInfo(info);
    stats->SetPlotFormat(17);
    chart->InsertTrace(std::move(stats), -1, false);
    CNewTrace* s = chart->GetTrace(2);
    // Mean 2 and 4; the band adds sqrt(1 + 1) and sqrt(0).
    ASSERT_EQ(s->GetYValues().size(), 2u);
    EXPECT_DOUBLE_EQ(s->GetYValues()[0], 2 + std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(s->GetYValues()[1], 4.0);
    // Only the two data traces are counted; the statistics trace is not its own input.
    EXPECT_EQ(info->GetStatisticsTraces().size(), 2u);
    // A trace that leaves the chart leaves the statistic's list too.
    auto removed = chart->RemoveTrace(0);
    EXPECT_EQ(info->GetStatisticsTraces().size(), 1u);
    // The chart belongs to the fixture and would outlive the local `maths`, so it and the removed
    // trace must go before the test returns.
    chart.reset();
    removed.reset();
}

} // namespace
