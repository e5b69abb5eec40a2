// Shared display formats: the coupling registry, coupling modes and group autoscale.
#include "model/format/DisplayFormat.h"
#include "tests/chart/plot/PlotFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class ScaleCoupling : public ::testing::Test, public PlotFixture {};

TEST_F(ScaleCoupling, OneGroupSharesOneFormat) {
    CScaleCouplingMgr mgr;
    auto e1 = Trace({1, 2}, 1, 1, 8);
    auto e2 = Trace({1, 2}, 2, 1, 8);
    e2->GetDisplayFormat()->GetScale()->yMax = 42;
    CDisplayFormat* first = e1->GetDisplayFormat();
    mgr.Register(e1.get(), false, false);
    EXPECT_EQ(mgr.GetFormat(1), first);
    EXPECT_EQ(first->GetRefCount(), 2); // the trace and the registry
    mgr.Register(e2.get(), true, false);
    EXPECT_EQ(e2->GetDisplayFormat(), first);
    EXPECT_EQ(mgr.GetFormat(2), first);
    EXPECT_EQ(first->GetScale()->yMax, 42); // copy-on-group took e2's settings
    EXPECT_EQ(first->GetRefCount(), 3);
    EXPECT_EQ(mgr.GetCount(1), 1);
    EXPECT_EQ(mgr.GetCount(2), 1);
    EXPECT_EQ(mgr.FindGroupFormat(5), first); // u' is in the same group
    EXPECT_EQ(mgr.FindGroupFormat(4), nullptr);

    // Cole-Cole and every network format are groups of their own.
    auto cole = Trace({1, 2}, 4, 1, 8);
    mgr.Register(cole.get(), true, true);
    EXPECT_NE(cole->GetDisplayFormat(), first);
    EXPECT_EQ(mgr.FindGroupFormat(8), cole->GetDisplayFormat());

    mgr.Unregister(e2.get());
    EXPECT_NE(e2->GetDisplayFormat(), first); // a private copy
    EXPECT_EQ(e2->GetDisplayFormat()->GetScale()->yMax, 42);
    EXPECT_EQ(mgr.GetFormat(2), nullptr);
    EXPECT_EQ(first->GetRefCount(), 2);
    mgr.Unregister(e1.get());
    EXPECT_EQ(mgr.GetFormat(1), nullptr);
    EXPECT_EQ(e1->GetDisplayFormat()->GetRefCount(), 1);
    mgr.Unregister(e1.get()); // not registered any more: nothing
}

TEST_F(ScaleCoupling, SameFormatWithCopyOnFormat) {
    CScaleCouplingMgr mgr;
    auto a = Trace({1, 2}, 9);
    auto b = Trace({1, 2}, 9);
    b->GetDisplayFormat()->GetScale()->yMin = -99;
    mgr.Register(a.get(), false, false);
    mgr.Register(b.get(), false, false);
    EXPECT_EQ(a->GetDisplayFormat()->GetScale()->yMin, -50); // a's scale is the shared one
    auto c = Trace({1, 2}, 9);
    c->GetDisplayFormat()->GetScale()->yMin = -7;
    mgr.Register(c.get(), false, true);
    EXPECT_EQ(a->GetDisplayFormat()->GetScale()->yMin, -7);
    EXPECT_EQ(mgr.GetCount(9), 3);
}

TEST_F(ScaleCoupling, ChartCouplingWithinAndAcrossCharts) {
    CPlotModel one(&screen, &global), two(&screen, &global);
    one.InsertTrace(Trace({1, 2}, 9), -1, false);
    one.InsertTrace(Trace({1, 2}, 9), -1, true);
    two.InsertTrace(Trace({1, 2}, 9), -1, true);
    CNewTrace* inactive = one.GetTrace(0);
    CNewTrace* active = one.GetTrace(1);
    EXPECT_EQ(one.GetScaleCoupling(), 1);
    EXPECT_EQ(inactive->GetDisplayFormat(), active->GetDisplayFormat());
    EXPECT_NE(two.GetTrace(0)->GetDisplayFormat(), active->GetDisplayFormat());

    active->GetDisplayFormat()->GetScale()->yMax = 11; // shared: both see it
    EXPECT_EQ(inactive->GetDisplayFormat()->GetScale()->yMax, 11);

    one.SetScaleCoupling(0);
    EXPECT_NE(inactive->GetDisplayFormat(), active->GetDisplayFormat());
    EXPECT_EQ(inactive->GetDisplayFormat()->GetScale()->yMax, 11);
    inactive->GetDisplayFormat()->GetScale()->yMax = 3;

    // Across charts: the active trace registers first, so its scale wins.
    one.SetScaleCoupling(2);
    two.SetScaleCoupling(2);
    EXPECT_EQ(inactive->GetDisplayFormat(), active->GetDisplayFormat());
    EXPECT_EQ(two.GetTrace(0)->GetDisplayFormat(), active->GetDisplayFormat());
    EXPECT_EQ(active->GetDisplayFormat()->GetScale()->yMax, 11);
    EXPECT_EQ(global.GetCount(9), 3);
    EXPECT_TRUE(one.GetChartScaleCouplingMgr().GetFormats().empty());

    // Back within the chart: private copies first, then the chart's own sharing.
    one.SetScaleCoupling(1);
    EXPECT_EQ(global.GetCount(9), 1);
    EXPECT_NE(two.GetTrace(0)->GetDisplayFormat(), active->GetDisplayFormat());
    EXPECT_EQ(inactive->GetDisplayFormat(), active->GetDisplayFormat());
    one.SetScaleCoupling(7); // stored, nothing else
    EXPECT_EQ(one.GetScaleCoupling(), 7);
}

TEST_F(ScaleCoupling, CoupledAutoscaleRoundsTheGroupsMergedExtents) {
    CPlotModel chart(&screen, &global);
    // Log Mag data from -40 to -3 dB and -20 to 4.5 dB: step 50, the centre -17.75 rounds to
    // 0 at the hundreds (-25 to 25, too narrow), then to -20 at the tens: -45 to 5.
    auto dB = [](double v) { return std::pow(10.0, v / 20.0); };
    chart.InsertTrace(Trace({dB(-40), dB(-3)}, 9), -1, true);
    chart.InsertTrace(Trace({dB(-20), dB(4.5)}, 9), -1, false);
    chart.InsertTrace(Trace({0.5, 0.7}, 17), -1, false);
    chart.Autoscale();
    const CScale* shared = chart.GetTrace(0)->GetDisplayFormat()->GetScale();
    EXPECT_EQ(chart.GetTrace(1)->GetDisplayFormat()->GetScale(), shared);
    EXPECT_NEAR(shared->yMin, -45, 1e-9);
    EXPECT_NEAR(shared->yMax, 5, 1e-9);
    EXPECT_EQ(shared->xMin, 1e9); // a frequency format keeps its x range
    EXPECT_EQ(shared->xMax, 2e9);
    // "Real" is a group of its own: 500 to 700 m, step 200 around 600, stays 0.5 to 0.7.
    const CScale* real = chart.GetTrace(2)->GetDisplayFormat()->GetScale();
    EXPECT_NE(real, shared);
    EXPECT_NEAR(real->yMin, 0.5, 1e-12);
    EXPECT_NEAR(real->yMax, 0.7, 1e-12);
}

TEST_F(ScaleCoupling, CoupledAutoscaleWithoutVisiblePointsChangesNothing) {
    CPlotModel chart(&screen, &global);
    chart.InsertTrace(Trace({1, 2}, 17), -1, true);
    CScale* s = chart.GetTrace(0)->GetDisplayFormat()->GetScale();
    s->xMin = 5e9;
    s->xMax = 6e9;
    const CScale before = *s;
    chart.Autoscale();
    EXPECT_EQ(s->yMin, before.yMin);
    EXPECT_EQ(s->yMax, before.yMax);
}

TEST_F(ScaleCoupling, UncoupledAutoscaleScalesEachTraceAlone) {
    CPlotModel chart(&screen, &global);
    chart.SetScaleCoupling(0);
    chart.InsertTrace(Trace({2.34, 2.61}, 17), -1, true);
    chart.InsertTrace(Trace({-40, 5}, 17), -1, false);
    chart.Autoscale();
    EXPECT_NEAR(chart.GetTrace(0)->GetDisplayFormat()->GetScale()->yMin, 2.25, 1e-12);
    EXPECT_NEAR(chart.GetTrace(1)->GetDisplayFormat()->GetScale()->yMin, -45, 1e-12);
}

TEST_F(ScaleCoupling, DefaultScalesEndWithTheActiveTracesDefaults) {
    CPlotModel chart(&screen, &global);
    chart.InsertTrace(Trace({1, 2, 3}, 17), -1, true);
    chart.InsertTrace(Trace({1, 2}, 17), -1, false);
    chart.SetDefaultScales();
    const CScale* s = chart.GetScale();
    EXPECT_EQ(s->xMin, 1e9);
    EXPECT_EQ(s->xMax, 3e9); // the active trace's sweep, not the other's
    double lo = 0, hi = 0;
    chart.GetXRange(hi, lo);
    EXPECT_EQ(hi, 3e9);
    chart.SetYLogScale(true);
    EXPECT_TRUE(chart.IsYLog());
    EXPECT_TRUE(chart.GetTrace(1)->GetDisplayFormat()->IsLogY()); // shared
}

TEST_F(ScaleCoupling, FormatOfAKindRecouplesTheChart) {
    CPlotModel chart(&screen, &global);
    chart.InsertTrace(Trace({1, 2}, 9), -1, true);
    chart.InsertTrace(Trace({1, 2}, 10), -1, false);
    chart.InsertTrace(Trace({1, 2}, 1, 1, 8), -1, false);
    EXPECT_NE(chart.GetTrace(0)->GetDisplayFormat(), chart.GetTrace(1)->GetDisplayFormat());
    chart.SetPlotFormatOfKind(2, 17);
    EXPECT_EQ(chart.GetTrace(0)->GetPlotFormat(), 17);
    EXPECT_EQ(chart.GetTrace(1)->GetPlotFormat(), 17);
    EXPECT_EQ(chart.GetTrace(2)->GetPlotFormat(), 1);
    EXPECT_EQ(chart.GetTrace(0)->GetDisplayFormat(), chart.GetTrace(1)->GetDisplayFormat());
    EXPECT_EQ(chart.GetChartScaleCouplingMgr().GetCount(17), 2);
    EXPECT_EQ(chart.GetChartScaleCouplingMgr().GetCount(9), 0);
}

} // namespace
