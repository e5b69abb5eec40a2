/*
 * Checks two batch passes over arrays of points, Invert and Material, against a one-point
 * reference built here from CComplex operations. InvertOne takes an S11/S21 pair to a reflection
 * coefficient and a logarithm, and MaterialOne takes those with frequency and length to eps and
 * mu. The test runs Invert first, compares it, shifts the branch of its logarithms and hands them
 * to Material. Because equality is exact, the order of operations in the reference matters: an
 * algebraically equal rewrite can round differently and fail.
 */
#include "engine/models/NrwPoints.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/KernelConstants.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

// The blocked point passes against the same point worked one at a time by the CComplex
// operations: every value the same to the bit (a NaN stays a NaN, whatever its sign), over
// inputs that take each branch of those operations and over block edges.

namespace {

using namespace velloran::engine::complex_ops;
namespace points = velloran::engine::nrw_points;

struct Inverted {
    CComplex gamma;
    CComplex log;
};

// The reflection coefficient solves gamma^2 - 2*x*gamma + 1 = 0 with x = (a^2 - b^2 + 1) / (2a),
// where a is S11 and b is S21.
Inverted InvertOne(CComplex a, CComplex b) {
    const CComplex one = Make(1.0, 0.0);
    const CComplex x = Div(Add(Sub(Mul(a, a), Mul(b, b)), one), a * 2.0);
    const CComplex root = Sqrt(Sub(Mul(x, x), one));
    CComplex gamma = Add(x, root);
    // The two roots multiply to 1, so the one outside the unit circle is swapped for the other.
    // For a = 0.2, b = 0: x = 2.6, root = 2.4, the sum 5.0 is rejected and gamma = 0.2. A NaN
    // magnitude fails the comparison and keeps the sum.
    if (Abs(gamma) > 1.0) {
        gamma = Sub(x, root);
    }
    const CComplex sum = Add(a, b);
    const CComplex t = Div(Sub(sum, gamma), Sub(one, Mul(sum, gamma)));
    return {gamma, Log(Div(one, t))};
}

struct Solved {
    CComplex eps;
    CComplex mu;
};

// Lengths are in centimetres throughout. The logarithm's imaginary part must already be on the
// wanted branch, since nothing here adds turns.
Solved MaterialOne(double f, CComplex gamma, CComplex log, double lengthCm, double invLambdaC2) {
    const CComplex one = Make(1.0, 0.0);
    const double lambda0 = velloran::engine::kLightCmPerS / f;
    CComplex q = log / (kTwoPi * lengthCm);
    const CComplex q2 = Mul(q, q);
    q = Sqrt(Make(-q2.re, -q2.im));
    // Either square root fits q^2; the one with a non-negative real part is taken.
    if (q.re < 0.0) {
        q = Make(-q.re, -q.im);
    }
    // Below cutoff the radicand is negative and guide is NaN, which the pass has to reproduce as
    // NaN.
    const double guide = std::sqrt(1.0 / (lambda0 * lambda0) - invLambdaC2);
    const CComplex mu = Mul(Div(Add(one, gamma), Sub(one, gamma)), q) / guide;
    const CComplex eps = Div(Add(Mul(q, q), Make(invLambdaC2, 0.0)) * (lambda0 * lambda0), mu);
    // Conjugated into the stored form, where a loss is positive.
    return {Make(eps.re, -eps.im), Make(mu.re, -mu.im)};
}

// Comparing bit patterns tells 0.0 from -0.0, which == would accept as equal.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

#define EXPECT_SAME(actual, expected, i)                                                           \
    do {                                                                                           \
        EXPECT_TRUE(Same((actual).re, (expected).re))                                              \
            << "point " << (i) << ": " << (actual).re << " against " << (expected).re;             \
        EXPECT_TRUE(Same((actual).im, (expected).im))                                              \
            << "point " << (i) << ": " << (actual).im << " against " << (expected).im;             \
    } while (0)

// Points that take every branch: a lossy and a lossless slab, zero reflection (the division by
// zero that returns the dividend), both half-planes of every argument, S21 = 0, infinities and
// NaN; then random points in and beyond the unit disk.
std::vector<CComplex> Reflections(int n, std::vector<CComplex>& transmissions) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CComplex> r = {{0.3, -0.2}, {0.0, 0.0},  {-0.4, 0.1}, {-0.4, -0.1},
                               {0.2, 0.0},  {0.0, 0.5},  {0.5, 0.5},  {inf, 0.0},
                               {nan, 0.1},  {0.9, -0.4}, {-0.0, 0.0}, {1.0, 0.0}};
    std::vector<CComplex> t = {{0.5, 0.6}, {0.7, -0.1}, {0.1, 0.8},  {-0.6, -0.3},
                               {0.0, 0.0}, {0.5, 0.0},  {0.0, -0.5}, {0.3, 0.1},
                               {0.2, 0.2}, {-0.1, 0.2}, {0.6, 0.0},  {0.0, 0.0}};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1.5, 1.5);
    while (static_cast<int>(r.size()) < n) {
        r.push_back({u(rng), u(rng)});
        t.push_back({u(rng), u(rng)});
    }
    // The random tail grows both lists in step; a count under 12 cuts the fixed rows instead.
    r.resize(static_cast<std::size_t>(n));
    t.resize(static_cast<std::size_t>(n));
    transmissions = t;
    return r;
}

} // namespace

TEST(NrwPoints, EveryPointAsTheComplexOperationsGiveItAcrossBlockEdges) {
    struct Case {
        int begin;
        int end;
    };
    // Lengths of 127, 128 and 129 sit around one edge; 3 to 260 is 257 points, two runs of 128 and
    // one over, from an offset start.
    const Case cases[] = {{0, 1}, {0, 127}, {0, 128}, {0, 129}, {3, 260}, {100, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.begin << " to " << c.end);
        std::vector<CComplex> s21;
        const std::vector<CComplex> s11 = Reflections(c.end, s21);
        // The -7 filler shows whether the pass writes ahead of begin.
        std::vector<CComplex> gammas(s11.size(), Make(-7.0, -7.0));
        std::vector<CComplex> logs(s11.size(), Make(-7.0, -7.0));
        points::Invert(s11.data(), s21.data(), c.begin, c.end, gammas.data(), logs.data());
        for (int i = 0; i < c.begin; ++i) {
            EXPECT_EQ(gammas[i].re, -7.0) << "point " << i << " lies before the range";
        }
        std::vector<double> f(s11.size());
        for (int i = c.begin; i < c.end; ++i) {
            const Inverted expected = InvertOne(s11[i], s21[i]);
            EXPECT_SAME(gammas[i], expected.gamma, i);
            EXPECT_SAME(logs[i], expected.log, i);
            f[i] = 1e8 * (1 + i);
            // Done after the logarithm is compared, as it overwrites the pass's output. Point 7
            // gains two turns, 4 pi.
            logs[i].im += kTwoPi * (i % 5); // a branch other than the principal one
        }
        // Zero means no cutoff; the other value is a cutoff wavelength of 4.57 cm.
        for (const double invLambdaC2 : {0.0, 1.0 / (4.57 * 4.57)}) {
            std::vector<CComplex> eps(s11.size());
            std::vector<CComplex> mu(s11.size());
            points::Material(f.data(), gammas.data(), logs.data(), 2.5, invLambdaC2, c.begin, c.end,
                             eps.data(), mu.data());
            for (int i = c.begin; i < c.end; ++i) {
                const Solved expected = MaterialOne(f[i], gammas[i], logs[i], 2.5, invLambdaC2);
                EXPECT_SAME(eps[i], expected.eps, i);
                EXPECT_SAME(mu[i], expected.mu, i);
            }
        }
    }
}
