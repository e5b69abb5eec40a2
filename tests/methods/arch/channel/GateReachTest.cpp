// How far a sweep's time domain reaches unrepeated (1/df), and the refusal of a gate search
// past it: what the sweep gives, the fewest points that reach the search, where it is set.

#include "methods/arch/channel/GateReach.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using velloran::arch::AliasFreeSpanNs;
using velloran::arch::PointsReaching;
using velloran::arch::SearchBeyondSpanRefusal;

CFreqList Linear(double start, double stop, int n) {
    CFreqList f;
    f.SetSize(n);
    for (int i = 0; i < n; ++i)
        f[i] = n == 1 ? start : start + (stop - start) * i / (n - 1);
    return f;
}

TEST(GateReach, TheSpanIsOneOverTheStepAndTheSearchIsRefusedPastIt) {
    struct Case {
        double start, stop;
        int points;
        double searchStop;
        bool refused;
        int needed; // the fewest points over the same band whose span reaches the search
    };
    // 1/df: 19 GHz over 50 steps is 2.63 ns; over 200 steps 10.5 ns. A search to 8 ns needs
    // steps of at most 125 MHz: ceil(19e9 * 8e-9) + 1 = 153 points, 2-18 GHz ceil(128) + 1.
    const Case cases[] = {
        {1e9, 20e9, 51, 8.0, true, 153},   {1e9, 20e9, 152, 8.0, true, 153},
        {1e9, 20e9, 153, 8.0, false, 153}, {1e9, 20e9, 201, 8.0, false, 153},
        {2e9, 18e9, 201, 8.0, false, 129}, {2e9, 18e9, 101, 8.0, true, 129},
        {8e9, 8.4e9, 5, 8.0, false, 5},
    };
    for (const Case& c : cases) {
        const CFreqList f = Linear(c.start, c.stop, c.points);
        const auto span = AliasFreeSpanNs(f);
        ASSERT_TRUE(span.has_value());
        EXPECT_NEAR(*span, 1e9 * (c.points - 1) / (c.stop - c.start), 1e-9) << c.points;
        EXPECT_EQ(PointsReaching(f, c.searchStop), c.needed) << c.points;
        const std::string refusal = SearchBeyondSpanRefusal(f, 4.0, c.searchStop);
        EXPECT_EQ(!refusal.empty(), c.refused) << c.points << ": " << refusal;
        if (c.refused) {
            EXPECT_NE(refusal.find("needs at least " + std::to_string(c.needed) + " points"),
                      std::string::npos)
                << refusal;
            EXPECT_NE(refusal.find("The calibration is not made over this sweep"),
                      std::string::npos)
                << refusal;
        }
    }
    // The sweep the refusal names reaches the search.
    const auto needed = AliasFreeSpanNs(Linear(1e9, 20e9, 153));
    EXPECT_GE(*needed, 8.0);
    EXPECT_LT(*AliasFreeSpanNs(Linear(1e9, 20e9, 152)), 8.0);
}

TEST(GateReach, ASweepWithoutOneStepHasNoSpanToRefuse) {
    // A logarithmic sweep: the analyzer transforms linear sweeps only.
    CFreqList log;
    log.SetSize(11);
    for (int i = 0; i < 11; ++i)
        log[i] = 1e9 * std::pow(20.0, i / 10.0);
    EXPECT_FALSE(AliasFreeSpanNs(log).has_value());
    EXPECT_EQ(SearchBeyondSpanRefusal(log, 4.0, 8.0), "");
    EXPECT_FALSE(AliasFreeSpanNs(Linear(5e9, 5e9, 1)).has_value());
    EXPECT_FALSE(AliasFreeSpanNs(Linear(5e9, 5e9, 3)).has_value());
}

} // namespace
