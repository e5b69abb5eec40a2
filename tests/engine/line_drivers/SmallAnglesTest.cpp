// The slab recompute skips the library's arctangent, sine, cosine and hyperbolic functions of
// arguments below 2^-30 on the grounds that the library gives the argument back (or 1) there,
// as the rounding of x - x^3/3 and 1 - x^2/2 must. This checks the library still does, over
// every binade below the bound and across it, so that a library that differs fails here
// instead of moving the calculated set's last digits.

#include "engine/models/SmallAngles.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace sa = velloran::engine::small_angles;

bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

// Both signs of zero, the smallest subnormal, the bound's neighbours, several values in every
// binade from the subnormals up to 2^-20, and the special values.
std::vector<double> Arguments() {
    std::vector<double> out = {0.0,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               std::nextafter(sa::kBound, 0.0),
                               sa::kBound,
                               std::nextafter(sa::kBound, 1.0),
                               1.0,
                               3.0,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    for (int e = -1074; e <= -20; ++e) {
        for (int k = 0; k < 40; ++k) {
            out.push_back(std::ldexp(mantissa(random), e));
        }
    }
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(-out[i]);
    }
    return out;
}

TEST(SmallAngles, EachEqualsTheLibraryFunctionToTheBit) {
    for (const double x : Arguments()) {
        SCOPED_TRACE(x);
        ASSERT_TRUE(Same(sa::Atan(x), std::atan(x)));
        ASSERT_TRUE(Same(sa::Sinh(x), std::sinh(x)));
        ASSERT_TRUE(Same(sa::Cosh(x), std::cosh(x)));
        double s = 0.0, c = 0.0;
        sa::SinCos(x, s, c);
        ASSERT_TRUE(Same(s, std::sin(x)));
        ASSERT_TRUE(Same(c, std::cos(x)));
        if (sa::Small(x)) {
            // What the skipped call stands for, from the series.
            ASSERT_TRUE(Same(std::atan(x), x));
            ASSERT_TRUE(Same(std::sin(x), x));
            ASSERT_EQ(std::cos(x), 1.0);
        }
    }
}

} // namespace
