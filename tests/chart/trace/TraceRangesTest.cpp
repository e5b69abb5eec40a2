// Default, data and automatic ranges of a trace, and fitting x scales to the sweep.
#include "chart/trace/NewTrace.h"
#include "model/format/DisplayFormat.h"
#include "tests/chart/trace/TraceFixture.h"

#include <gtest/gtest.h>

namespace {

class TraceRanges : public ::testing::Test {
protected:
    CDataContainerMgr registry;
    std::vector<double> freq{1e9, 2e9, 3e9, 4e9, 5e9};

    std::unique_ptr<CNewTrace> RealTrace(const std::vector<double>& re) {
        std::vector<Cplx> s;
        for (double v : re)
            s.emplace_back(v, 0.0);
        return MakeDataTrace(MakeContainer(registry, 21, freq, s), 17);
    }
};

TEST_F(TraceRanges, DefaultRangesPerFormat) {
    struct Case {
        int format;
        double x0, x1, y0, y1;
    };
    // "data" x ranges run from the first to the last frequency.
    const std::vector<Case> cases{
        {9, 1e9, 5e9, -50, 50},    {10, 1e9, 5e9, 0, 1},  {11, 1e9, 5e9, -225, 225},
        {12, 1e9, 5e9, -225, 225}, {13, 0, 1, 0, 1},      {14, 0, 1, 0, 1},
        {15, 1e9, 5e9, -50, 50},   {16, 1e9, 5e9, 1, 11}, {17, 1e9, 5e9, -10, 10},
        {18, 1e9, 5e9, -10, 10},
    };
    std::vector<Cplx> s(freq.size(), Cplx(0.5, 0.1));
    CDataContainer* c = MakeContainer(registry, 21, freq, s);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        auto t = MakeDataTrace(c, k.format);
        const CScale* scale = t->GetDisplayFormat()->GetScale();
        EXPECT_DOUBLE_EQ(scale->xMin, k.x0);
        EXPECT_DOUBLE_EQ(scale->xMax, k.x1);
        EXPECT_DOUBLE_EQ(scale->yMin, k.y0);
        EXPECT_DOUBLE_EQ(scale->yMax, k.y1);
    }
    CDataContainer* m =
        MakeMaterial(registry, freq, std::vector<Cplx>(5, {3, -1}), std::vector<Cplx>(5, {1, 0}));
    const std::vector<Case> material{
        {1, 1e9, 5e9, 0, 100}, {2, 1e9, 5e9, 0, 20}, {3, 1e9, 5e9, 0, 10},  {4, 0, 100, 0, 100},
        {7, 1e9, 5e9, 0, 10},  {8, 0, 100, 0, 100},  {0, 1e9, 5e9, 0, 100}, {25, 1e9, 5e9, 0, 100}};
    for (const Case& k : material) {
        SCOPED_TRACE(k.format);
        auto t = MakeDataTrace(m, k.format);
        const CScale* scale = t->GetDisplayFormat()->GetScale();
        EXPECT_DOUBLE_EQ(scale->xMin, k.x0);
        EXPECT_DOUBLE_EQ(scale->xMax, k.x1);
        EXPECT_DOUBLE_EQ(scale->yMin, k.y0);
        EXPECT_DOUBLE_EQ(scale->yMax, k.y1);
    }
}

TEST_F(TraceRanges, LogarithmicAxesStartAtOne) {
    auto t = RealTrace({1, 2, 3, 4, 5});
    t->GetDisplayFormat()->SetLogY(true);
    double lo = 0, hi = 0;
    t->GetDefaultYRange(lo, hi); // -10 to 10: the minimum becomes 1, the maximum stays
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 10.0);
    t->SetPlotFormat(10); // 0 to 1 on a log axis: 1 to 2
    t->GetDisplayFormat()->SetLogY(true);
    t->GetDefaultYRange(lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 2.0);
}

TEST_F(TraceRanges, EqualDefaultEndsAreWidened) {
    freq = {2e9};
    auto t = RealTrace({1});
    const CScale* scale = t->GetDisplayFormat()->GetScale();
    EXPECT_EQ(scale->xMin, 2e9 - 1);
    EXPECT_EQ(scale->xMax, 2e9 + 1);
}

TEST_F(TraceRanges, AutoscaleRoundsTheVisibleValues) {
    // Values in the visible x range run from 2.34 to 2.61; outside it up to 40.
    freq = {1e9, 2e9, 3e9, 4e9, 5e9};
    auto t = RealTrace({40, 2.34, 2.5, 2.61, -40});
    t->GetDisplayFormat()->GetScale()->xMin = 1.5e9;
    t->GetDisplayFormat()->GetScale()->xMax = 4.5e9;
    double lo = 0, hi = 0;
    t->GetYDataRange(lo, hi);
    EXPECT_EQ(lo, 2.34);
    EXPECT_EQ(hi, 2.61);
    t->Autoscale();
    const CScale* scale = t->GetDisplayFormat()->GetScale();
    EXPECT_NEAR(scale->yMin, 2.25, 1e-12);
    EXPECT_NEAR(scale->yMax, 2.75, 1e-12);
    EXPECT_EQ(scale->xMin, 1.5e9); // the x range of a frequency format stays
    EXPECT_EQ(scale->xMax, 4.5e9);
}

TEST_F(TraceRanges, AutoscaleWithoutVisiblePointsChangesNothing) {
    auto t = RealTrace({1, 2, 3, 4, 5});
    CScale* scale = t->GetDisplayFormat()->GetScale();
    scale->xMin = 6e9;
    scale->xMax = 7e9;
    const CScale before = *scale;
    t->Autoscale();
    EXPECT_EQ(scale->yMin, before.yMin);
    EXPECT_EQ(scale->yMax, before.yMax);
}

TEST_F(TraceRanges, PolesAndNaNsStayOutOfTheExtents) {
    // SWR at |S| = 1 is infinite; a NaN point has no value.
    std::vector<Cplx> s{{0.5, 0}, {1.0, 0}, {std::nan(""), 0}, {0.2, 0}, {0, 0}};
    auto t = MakeDataTrace(MakeContainer(registry, 21, freq, s), 16);
    double lo = 0, hi = 0;
    t->GetYDataRange(lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_DOUBLE_EQ(hi, 3.0);
    t->Autoscale();
    EXPECT_TRUE(std::isfinite(t->GetDisplayFormat()->GetScale()->yMax));
}

// A point without a value carries the project's mark 9999 in its real and imaginary parts, in
// every application's results (a model that could not solve it, a reading the gate moved): it
// makes no extent, so autoscale scales to the values alone, on frequency, Cole-Cole and polar
// charts.
TEST_F(TraceRanges, TheUnsolvedMarkStaysOutOfTheExtents) {
    const Cplx mark(9999.0, 9999.0);
    CDataContainer* material =
        MakeMaterial(registry, freq, {{3.1, -0.2}, mark, {2.9, -0.4}, mark, {3.0, -0.3}},
                     std::vector<Cplx>(5, {1, 0}));
    auto eps = MakeDataTrace(material, 1); // e' over the frequency
    double lo = 0, hi = 0;
    eps->GetYDataRange(lo, hi);
    EXPECT_EQ(lo, 2.9);
    EXPECT_EQ(hi, 3.1);
    eps->Autoscale();
    EXPECT_GE(eps->GetDisplayFormat()->GetScale()->yMin, 2.0);
    EXPECT_LE(eps->GetDisplayFormat()->GetScale()->yMax, 4.0);

    auto coleCole = MakeDataTrace(material, 4); // e'' against e'
    coleCole->GetXDataRange(lo, hi);
    EXPECT_EQ(lo, 2.9);
    EXPECT_EQ(hi, 3.1);
    coleCole->GetYDataRange(lo, hi);
    EXPECT_LE(hi, 1.0);

    std::vector<Cplx> s{{0.3, 0.4}, mark, {0.1, 0}, {9999.0, 0.0}, {0.5, 0}};
    auto polar = MakeDataTrace(MakeContainer(registry, 21, freq, s), 13);
    polar->GetXDataRange(lo, hi);
    EXPECT_DOUBLE_EQ(hi, 0.5); // |0.3 + j0.4| and 0.5
}

TEST_F(TraceRanges, PolarAutoscaleUsesTheLargestRadius) {
    std::vector<Cplx> s{{0.3, 0.4}, {-0.6, 0.8}, {0.1, 0}, {0, 0.2}, {0.5, 0}};
    auto t = MakeDataTrace(MakeContainer(registry, 21, freq, s), 13);
    double lo = 0, hi = 0;
    t->GetXDataRange(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 1.0); // |-0.6 + j0.8|
    t->GetAutoXRange(lo, hi);
    // Step 1: the centre 1 (0.5 to 1.5) misses 0, one digit finer the centre 0.5 gives 0 to
    // 1; then |1| + |0| = 1 from 0.
    EXPECT_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 1.0);
}

TEST_F(TraceRanges, FitXScalesToFrequencyRange) {
    struct Case {
        double x0, x1, e0, e1;
    };
    // Sweep 1 to 5 GHz.
    const std::vector<Case> cases{
        {0.1e9, 0.5e9, 1e9, 5e9}, // wholly below
        {6e9, 8e9, 1e9, 5e9},     // wholly above
        {0.5e9, 3e9, 1e9, 3e9},   // starts below
        {0.5e9, 9e9, 1e9, 9e9},   // starts below, the maximum stays beyond
        {2e9, 9e9, 2e9, 5e9},     // ends above
        {2e9, 3e9, 2e9, 3e9},     // inside
        {1e9, 1e9, 1e9, 5e9},     // at the first frequency: both ends at most fmin
    };
    for (const Case& k : cases) {
        auto t = RealTrace({1, 2, 3, 4, 5});
        CScale* scale = t->GetDisplayFormat()->GetScale();
        scale->xMin = k.x0;
        scale->xMax = k.x1;
        t->FitXScalesToFrequencyRange();
        EXPECT_EQ(scale->xMin, k.e0) << k.x0 << " " << k.x1;
        EXPECT_EQ(scale->xMax, k.e1) << k.x0 << " " << k.x1;
    }
    // Polar keeps its own x range; every frequency format stored is fitted.
    auto t = RealTrace({1, 2, 3, 4, 5});
    t->GetDisplayFormat()->GetScale()->xMin = 7e9;
    t->GetDisplayFormat()->GetScale()->xMax = 8e9;
    t->SetPlotFormat(13);
    t->GetDisplayFormat()->GetScale()->xMin = 7e9;
    t->GetDisplayFormat()->GetScale()->xMax = 8e9;
    t->FitXScalesToFrequencyRange();
    EXPECT_EQ(t->FindDisplayFormat(13)->GetScale()->xMin, 7e9);
    EXPECT_EQ(t->FindDisplayFormat(17)->GetScale()->xMin, 1e9);
    EXPECT_EQ(t->FindDisplayFormat(17)->GetScale()->xMax, 5e9);
}

// Refreshes that follow the sweep: after one of [old0, old1] Hz, the data become the 1 to
// 5 GHz sweep. A range that showed the whole old sweep shows the new one whole, a narrowed one
// is only fitted; the first refresh only fits, as nothing was seen before it.
TEST_F(TraceRanges, FollowFrequencyRangeWidensWhatShowedTheWholeSweep) {
    struct Case {
        double old0, old1; // Hz
        double x0, x1, e0, e1;
    };
    const std::vector<Case> cases{
        {2e9, 3e9, 2e9, 3e9, 1e9, 5e9},     // showed the old sweep exactly: wider
        {2e9, 3e9, 1.8e9, 3.2e9, 1e9, 5e9}, // showed more than it
        {1e9, 9e9, 1e9, 9e9, 1e9, 5e9},     // narrower sweep: narrower
        {1e9, 9e9, 2e9, 3e9, 2e9, 3e9},     // zoomed in: kept
        {1e9, 5e9, 2e9, 9e9, 2e9, 5e9},     // the same sweep: only fitted
    };
    for (const Case& k : cases) {
        CDataContainer* c = MakeContainer(registry, 21, {k.old0, k.old1}, {{1, 0}, {2, 0}});
        auto t = MakeDataTrace(c, 17);
        CScale* scale = t->GetDisplayFormat()->GetScale();
        scale->xMin = k.old0;
        scale->xMax = k.old1;
        t->FollowFrequencyRange(); // the old sweep seen
        scale->xMin = k.x0;
        scale->xMax = k.x1;
        c->SetFrequencies(freq);
        c->SetData(21, std::vector<CComplex>(freq.size(), CComplex{1.0, 0.0}));
        t->UpdateData();
        t->FollowFrequencyRange();
        EXPECT_EQ(scale->xMin, k.e0) << k.old0 << " " << k.x0 << " " << k.x1;
        EXPECT_EQ(scale->xMax, k.e1) << k.old0 << " " << k.x0 << " " << k.x1;
    }
    // The first refresh of a trace: fitted only.
    auto t = RealTrace({1, 2, 3, 4, 5});
    CScale* scale = t->GetDisplayFormat()->GetScale();
    scale->xMin = 2e9;
    scale->xMax = 3e9;
    t->FollowFrequencyRange();
    EXPECT_EQ(scale->xMin, 2e9);
    EXPECT_EQ(scale->xMax, 3e9);
}

TEST_F(TraceRanges, EveryFormatKeepsItsOwnScale) {
    auto t = RealTrace({1, 2, 3, 4, 5});
    t->GetDisplayFormat()->GetScale()->yMin = -3;
    t->SetPlotFormat(9);
    EXPECT_EQ(t->GetDisplayFormat()->GetScale()->yMin, -50);
    t->SetPlotFormat(17);
    EXPECT_EQ(t->GetDisplayFormat()->GetScale()->yMin, -3);
    EXPECT_EQ(t->GetDisplayFormats().size(), 2u);
}

} // namespace
