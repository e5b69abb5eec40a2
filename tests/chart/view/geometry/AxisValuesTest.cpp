#include "chart/view/geometry/AxisValues.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The rounding agrees with lround on halves, just below and above them, on both signs and
// far from zero.
TEST(RoundToPixel, RoundsAsLroundDoes) {
    const double below = std::nextafter(0.5, 0.0);
    const double cases[] = {0.0,    -0.0,   0.5,       -0.5,      1.5,      -1.5,    2.5,
                            -2.5,   below,  -below,    0.5000001, 1.4999999, 1e9 + 0.5, -1e9 - 0.5,
                            1e12 + 0.25, 4503599627370495.5, -4503599627370495.5, 683.0, 682.999};
    for (double v : cases) {
        SCOPED_TRACE(v);
        EXPECT_EQ(RoundToPixel(v), std::lround(v));
    }
}

// On a logarithmic axis each value becomes its log10, the same bits as the library's; a
// linear axis answers the list itself.
TEST(AxisValues, LogAxisGivesTheLibrarysLogarithmsLinearTheListItself) {
    const std::vector<double> values = {1e9, 2.5e9, 1.0, 0.0, -1.0,
                                        std::numeric_limits<double>::quiet_NaN(), 18e9};
    CAxisValues axis;
    EXPECT_EQ(&axis.Of(values, false), &values);
    const std::vector<double>& mapped = axis.Of(values, true);
    ASSERT_EQ(mapped.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_TRUE(SameBits(mapped[i], std::log10(values[i]))) << i;
}

// A changed list (the same size, one value, a NaN, a longer or an empty one) is mapped
// again; an unchanged one, also one holding NaN, gives the same mapping.
TEST(AxisValues, ChangedListsAreMappedAgain) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> lists = {
        {10, 100, 1000},  {10, 100, 1000}, {10, 100, 10000}, {10, nan, 10000},
        {10, nan, 10000}, {10, 100},       {},               {10, 100, 1000, 1e4},
    };
    CAxisValues axis;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<double> copy = lists[k]; // a new list each time, same values
        const std::vector<double>& mapped = axis.Of(copy, true);
        ASSERT_EQ(mapped.size(), copy.size());
        for (std::size_t i = 0; i < copy.size(); ++i)
            EXPECT_TRUE(SameBits(mapped[i], std::log10(copy[i]))) << i;
    }
}

} // namespace
