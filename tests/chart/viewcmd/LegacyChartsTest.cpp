// The rebuild of an older setup file's charts from its result slots on a chart document
// without a window: the slot label that becomes the "Data" trace's name, a document without
// channel, and a source the rebuild cannot work from.

#include "chart/viewcmd/LegacyCharts.h"

#include "chart/document/ChartDocument.h"
#include "chart/trace/NewTrace.h"
#include "model/containers/DataContainer.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Slots {
    Slots() {
        for (std::size_t k = 0; k < 4; ++k) {
            slot[k].eArray.Add(CComplex(2.0 + static_cast<double>(k), 0.5));
            slot[k].hasData = k == 0;
            source.resultSlots[k] = &slot[k];
        }
        source.title = "T";
        source.subtitle = "S";
        source.channel = 1;
        source.copyResults = [](const CMyTrace& s, CDataContainer& c) {
            c.SetFrequencies(std::vector<double>{1e9});
            c.SetData(CDataContainer::kPermittivityKey, {s.eArray[0]});
            c.valid = true;
        };
        charts.OnInitialUpdate();
    }
    CMyTrace slot[4];
    LegacyChartSource source;
    CChartDocument charts;
};

TEST(LegacyCharts, TheDataTraceTakesTheSlotLabelWithoutItsLead) {
    struct Case {
        const char* label;
        const char* name;
    };
    // A label of nothing but the lead keeps the trace's own name.
    for (const Case& c :
         {Case{"< Water", "Water"}, Case{"<< <x", "x"}, Case{"", "Data"}, Case{"< ", "Data"}}) {
        SCOPED_TRACE(c.label);
        Slots s;
        s.slot[0].label = c.label;
        ConvertLegacyTraces(s.charts, s.source);
        ASSERT_EQ(s.charts.GetPlotCount(), 1);
        CPlotModel& chart = *s.charts.GetPlot(0);
        EXPECT_EQ(chart.GetTitle(), "T");
        EXPECT_EQ(chart.GetSubtitle(), "S");
        ASSERT_EQ(chart.GetTraceCount(), 1);
        EXPECT_EQ(chart.GetTrace(0)->GetName(), c.name);
        EXPECT_EQ(chart.GetTrace(0)->GetPlotFormat(), 1);
        ASSERT_EQ(chart.GetTrace(0)->GetYValues().size(), 1u);
        EXPECT_EQ(chart.GetTrace(0)->GetYValues()[0], 2.0);
    }
}

TEST(LegacyCharts, WithoutAChannelTheChartKeepsOnlyItsTitles) {
    Slots s;
    s.source.channel = -1;
    ConvertLegacyTraces(s.charts, s.source);
    ASSERT_EQ(s.charts.GetPlotCount(), 1);
    EXPECT_EQ(s.charts.GetPlot(0)->GetTitle(), "T");
    EXPECT_EQ(s.charts.GetPlot(0)->GetTraceCount(), 0);
}

TEST(LegacyCharts, ASourceWithoutItsSlotsOrItsCopyIsRefusedBeforeAnythingChanges) {
    Slots s;
    s.charts.AddNewPlot();
    s.source.resultSlots[2] = nullptr;
    EXPECT_THROW(ConvertLegacyTraces(s.charts, s.source), std::invalid_argument);
    Slots t;
    t.charts.AddNewPlot();
    t.source.copyResults = nullptr;
    EXPECT_THROW(ConvertLegacyTraces(t.charts, t.source), std::invalid_argument);
    EXPECT_EQ(s.charts.GetPlotCount(), 2);
    EXPECT_EQ(t.charts.GetPlotCount(), 2);
}

} // namespace
