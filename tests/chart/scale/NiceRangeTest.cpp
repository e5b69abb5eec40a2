// The rounding of autoscale ranges, against worked examples.
#include "chart/scale/NiceRange.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* why;
    double lo, hi;   // data extents
    double rlo, rhi; // rounded
};

TEST(NiceRange, WorkedExamples) {
    const Case cases[] = {
        // Step 0.5; the centre 2 (units) gives 1.75-2.25, too low; 2.5 (tenths) holds it.
        {"2.34 to 2.61", 2.34, 2.61, 2.25, 2.75},
        // Step 50; the centre -17.5 rounds to 0 at the hundreds (-25 to 25, too narrow),
        // then to -20 at the tens: -45 to 5.
        {"-40 to 5 dB", -40, 5, -45, 5},
        // Step 10; the middle 5.25 rounds at the units to 5: 0 to 10.
        {"1.5 to 9", 1.5, 9, 0, 10},
        // Step 100 around 50: the centre 50 at the tens gives 0 to 100.
        {"10 to 90", 10, 90, 0, 100},
        // Both in m: 200 to 600 m, step 500 around 400: 150 to 650 m.
        {"0.2 to 0.6", 0.2, 0.6, 0.15, 0.65},
        // The larger prefix (none) wins over m: step 5, the middle 1.75 rounds to 2, giving
        // -0.5 to 4.5; data above 0 shift the window to 0 to 5.
        {"0.5 to 3, shifted", 0.5, 3, 0, 5},
        // In G: 1.21 to 1.24, step 0.05 < 0.1, so 0.1 wide around the middle rounded one
        // digit finer than the accepted centre 1.23: 1.225 +- 0.05.
        {"1.21 to 1.24 GHz", 1.21e9, 1.24e9, 1.175e9, 1.275e9},
        // m = 0: centre 0, step 20.
        {"-10 to 10", -10, 10, -10, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        double hi = k.hi, lo = k.lo;
        NiceRange(hi, lo);
        EXPECT_NEAR(lo, k.rlo, 1e-9 * std::max(1.0, std::fabs(k.rlo)));
        EXPECT_NEAR(hi, k.rhi, 1e-9 * std::max(1.0, std::fabs(k.rhi)));
        EXPECT_LE(lo, k.lo);
        EXPECT_GE(hi, k.hi);
    }
}

TEST(NiceRange, NonFiniteBoundsAreLeftAlone) {
    double hi = INFINITY, lo = 1;
    NiceRange(hi, lo);
    EXPECT_EQ(hi, INFINITY);
    EXPECT_EQ(lo, 1);
    hi = 2;
    lo = NAN;
    NiceRange(hi, lo);
    EXPECT_TRUE(std::isnan(lo));
}

TEST(NiceRange, ExtremeSpansEnd) {
    double hi = 1e300, lo = -1e300;
    NiceRange(hi, lo);
    EXPECT_LE(lo, -1e300);
    EXPECT_GE(hi, 1e300);
    hi = 1.7e308; // a span beyond the largest double: left alone
    lo = -1.7e308;
    NiceRange(hi, lo);
    EXPECT_EQ(hi, 1.7e308);
    EXPECT_EQ(lo, -1.7e308);
    hi = 1e-14;
    lo = 1e-15;
    NiceRange(hi, lo);
    EXPECT_TRUE(std::isfinite(hi) && std::isfinite(lo));
}

} // namespace
