// The per-point GRL algebra against the quadratic solved here with std::complex.

#include "engine/models/GrlPoint.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <limits>

namespace {

using cd = std::complex<double>;
using velloran::engine::SolveGrl;
using velloran::engine::SolveGrlPoint;

// Holds the single-point solver to a reference worked out beside it, then checks how the sweep
// solver deals with points that have no finite answer. C and D carry values between std::complex,
// where the reference is computed, and the engine's CComplex. The first two tests compare roots
// and the corrections derived from them; the last feeds five-point arrays and reads back which
// points were solved and which were filled from a neighbour.
CComplex C(cd z) {
    return {z.real(), z.imag()};
}
cd D(CComplex z) {
    return {z.re, z.im};
}

struct Inputs {
    cd e11, e22, p11, p22, ph;
};

TEST(GrlPoint, SmallerRootOfTheQuadraticAndTheDerivedCorrections) {
    const Inputs cases[] = {
        {{0.05, -0.02}, {0.03, 0.04}, {-0.93, 0.11}, {-0.91, -0.08}, std::polar(1.0, -0.7)},
        {{-0.2, 0.1}, {0.15, -0.05}, {-0.7, 0.4}, {-0.8, -0.3}, std::polar(1.0, 2.9)},
        {{0.01, 0.0}, {-0.01, 0.02}, {-0.99, 0.0}, {-0.98, 0.05}, std::polar(1.0, 0.01)},
    };
    for (const Inputs& in : cases) {
        const cd a = in.p22 * in.ph * in.ph * (in.p11 - in.e11);
        const cd b =
            in.p11 * in.p22 * in.ph * in.ph - in.e11 * in.p22 * in.ph + in.e22 * in.p11 * in.ph;
        const cd c = in.e22 * in.p11 * in.ph;
        const cd disc = std::sqrt(b * b - 4.0 * a * c);
        const cd r1 = (-b - disc) / (2.0 * a);
        const cd r2 = (-b + disc) / (2.0 * a);
        // The strict comparison leaves a tie with r1, the root with the minus sign, which is the
        // rule the next test pins down.
        const cd x = std::abs(r2) < std::abs(r1) ? r2 : r1;
        const cd y = -in.e11 / (in.ph * (x * (in.p11 - in.e11) + in.p11));
        const auto got = SolveGrlPoint(C(in.e11), C(in.e22), C(in.p11), C(in.p22), C(in.ph));
        // The solution satisfies the quadratic.
        const cd gx = D(got.sourceMatch1);
        // The residual is measured against the size of the terms that cancel in it, so the bound
        // keeps its meaning whether the coefficients are large or small.
        EXPECT_LT(std::abs(a * gx * gx + b * gx + c), 1e-12 * (std::abs(b * gx) + std::abs(c)));
        EXPECT_NEAR(std::abs(gx - x), 0.0, 1e-12 * std::abs(x));
        EXPECT_NEAR(std::abs(D(got.sourceMatch2) - y), 0.0, 1e-12 * std::abs(y));
        // Both scales are expected as -p(1 + correction), so adding p(1 + correction) must leave
        // zero.
        EXPECT_NEAR(std::abs(D(got.scale1) + in.p11 * (1.0 + x)), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(D(got.scale2) + in.p22 * (1.0 + y)), 0.0, 1e-12);
    }
}

TEST(GrlPoint, EqualMagnitudesTakeTheMinusRoot) {
    // b = 0: the roots are +-sqrt(-c/a), equal in magnitude.
    // e22 p11 ph = c; p22 ph^2 (p11 - e11) = a; b = ph (p11 p22 ph - e11 p22 + e22 p11) = 0.
    const cd ph = 1.0, p11 = -1.0, e11 = 0.5;
    const cd p22 = -1.0;
    // With these numbers e22 = (-0.5 - 1) / -1 = 1.5, so a = 1.5, c = -1.5, disc = 3 and the
    // expected minus root is -1.
    const cd e22 = (e11 * p22 - p11 * p22 * ph) / p11; // makes b = 0
    const cd a = p22 * ph * ph * (p11 - e11);
    const auto got = SolveGrlPoint(C(e11), C(e22), C(p11), C(p22), C(ph));
    const cd c = e22 * p11 * ph;
    const cd disc = std::sqrt(-4.0 * a * c);
    const cd minusRoot = -disc / (2.0 * a);
    EXPECT_NEAR(std::abs(D(got.sourceMatch1) - minusRoot), 0.0, 1e-12);
}

TEST(GrlPoint, PointsWithoutAFiniteSolutionTakeTheNearestEarlierOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CData e11, e22, p11, p22, ph;
    const cd good[] = {{0.05, -0.02}, {0.03, 0.04}, {-0.93, 0.11}, {-0.91, -0.08}};
    for (int i = 0; i < 5; ++i) {
        e11.Add(C(good[0]));
        e22.Add(C(good[1]));
        // p11 changes by one percent a point, so each point has its own solution and exact
        // equality between two points reveals a copy.
        p11.Add(C(good[2] * (1.0 + 0.01 * i)));
        p22.Add(C(good[3]));
        ph.Add(CComplex(1.0, 0.0));
    }
    p11[0] = CComplex(nan, 0.0); // before any finite point: takes the first finite one
    p11[3] = CComplex(nan, 0.0); // takes point 2's
    const auto s = SolveGrl(e11, e22, p11, p22, ph, 5);
    ASSERT_TRUE(s.solved);
    EXPECT_EQ(s.unsolved, 2);
    EXPECT_EQ(s.sourceMatch1[0].re, s.sourceMatch1[1].re);
    EXPECT_EQ(s.scale1[3].re, s.scale1[2].re);
    EXPECT_NE(s.scale1[4].re, s.scale1[2].re);

    // With p11 NaN at every point there is no finite solution to copy from, so the whole solve
    // must report failure. The count check after it passes p22 in p11's place for the same reason.
    for (int i = 0; i < 5; ++i) {
        p11[i] = CComplex(nan, nan);
    }
    EXPECT_FALSE(SolveGrl(e11, e22, p11, p22, ph, 5).solved);
    // Counts beyond the arrays are cut to what they hold.
    EXPECT_EQ(SolveGrl(e11, e22, p22, p22, ph, 99).scale1.GetSize(), 5);
}

} // namespace
