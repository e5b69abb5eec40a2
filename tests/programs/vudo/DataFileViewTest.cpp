// The chart view as the CSV export reads it.

#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "programs/vudo/VudoDataFileView.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DataFileView, ChartsTracesInTheirPairFormatTitlesAndDate) {
    velloran::ui::test::QtApp();
    // The container is shared through the measurement manager, so the trace created below from the
    // same key, 8 with id (3, 0), finds this data. The 3 comes back as the trace's channel.
    CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(3, 0));
    c.SetFrequencies({1e9, 2e9, 3e9});
    // Every value differs, so a swapped part or a shifted index shows up: the second point is 2.5
    // and 0.2, the third has a real part of 3.0.
    c.SetData(CDataContainer::kPermittivityKey, {{2.0, 0.1}, {2.5, 0.2}, {3.0, 0.3}});
    c.SetData(CDataContainer::kPermeabilityKey, {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}});
    c.timeStamp = 1'700'000'123;
    c.valid = true;

    // Must be declared before the file view, which follows this variable and not its value at
    // construction: null gives no titles and no charts, and the assignment below makes the same
    // object see the shown view.
    CNewView* view = nullptr;
    vudo::VudoDataFileView files(view);
    EXPECT_FALSE(files.ActiveChartTitles());
    EXPECT_TRUE(files.Charts(false).empty());

    CNewView shown;
    view = &shown;
    shown.OnInitialUpdate();
    std::unique_ptr<CNewTrace> trace(CreateTrace(*GetActiveMeasMgr(), 8, CMeasDataId(3, 0)));
    ASSERT_TRUE(trace);
    trace->SetPlotFormat(1); // e'
    shown.InsertTrace(0, -1, trace, true);
    shown.SetPlotTitle(0, "Title", nullptr);

    const auto titles = files.ActiveChartTitles();
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->first, "Title");
    const auto charts = files.Charts(true);
    ASSERT_EQ(charts.size(), 1u);
    ASSERT_EQ(charts[0].traces.size(), 1u);
    const auto& t = charts[0].traces[0];
    EXPECT_EQ(t.channel, 3);
    EXPECT_EQ(t.plotFormat, 1);
    ASSERT_EQ(t.frequencies.size(), 3u);
    // Format 1 exports its pair e', e''.
    ASSERT_EQ(t.x.size(), 3u);
    ASSERT_EQ(t.y.size(), 3u);
    EXPECT_DOUBLE_EQ(t.x[1], 2.5);
    EXPECT_DOUBLE_EQ(t.y[1], 0.2);
    // Looks up by frequency, not index: 3e9 is the third point, whose displayed value is its e',
    // 3.0.
    EXPECT_DOUBLE_EQ(t.displayAt(3e9).second, 3.0);
    EXPECT_EQ(files.ActiveTraceDate(), 1'700'000'123);
    // With false the count must equal the view's plot count, whereas true gave the single chart
    // holding the trace.
    EXPECT_EQ(files.Charts(false).size(), static_cast<std::size_t>(shown.GetPlotCount()));
}

} // namespace
