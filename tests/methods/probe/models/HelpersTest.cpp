// The complex power with the probe's angle rule, and the small matrix inverse and product.

#include "methods/probe/models/ComplexMatrix.h"
#include "methods/probe/models/Power.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

namespace {

using velloran::probe::MatrixInverse;
using velloran::probe::MatrixMultiply;
using velloran::probe::Power;

// Checks the complex power against std::pow and written-out roots, and the matrix routines by
// multiplying results back or against products worked by hand. Matrices are flat arrays in row
// order, and the routines return 0 on success and -1 on refusal. A refusal must leave the output
// alone, so the tests fill it with this value first and look for it afterwards.
constexpr CComplex kSentinel(123.0, -456.0);

// Real and imaginary parts are checked separately, and a tolerance of 0 demands equal values.
void ExpectNear(CComplex got, CComplex want, double tol) {
    EXPECT_NEAR(got.re, want.re, tol);
    EXPECT_NEAR(got.im, want.im, tol);
}

TEST(ProbePower, ZeroRealPartTakesPlusHalfPi) {
    // A zero real part has the angle +pi/2 whatever the sign of the imaginary part.
    ExpectNear(Power(CComplex(0.0, -4.0), 0.5), CComplex(std::sqrt(2.0), std::sqrt(2.0)), 1e-14);
    ExpectNear(Power(CComplex(0.0, 4.0), 0.5), CComplex(std::sqrt(2.0), std::sqrt(2.0)), 1e-14);
    // CComplex keeps its own rule: the square root of 0 - 4j lies below the axis.
    const CComplex root = CComplex::Sqrt(CComplex(0.0, -4.0));
    ExpectNear(root, CComplex(std::sqrt(2.0), -std::sqrt(2.0)), 1e-14);
}

TEST(ProbePower, AgreesWithTheOrdinaryPowerAwayFromTheImaginaryAxis) {
    // Squaring 1 + j doubles its angle of 45 degrees and gives 2j.
    ExpectNear(Power(CComplex(1.0, 1.0), 2.0), CComplex(0.0, 2.0), 1e-14);
    struct Case {
        CComplex z;
        double x;
    };
    // The bases lie on both sides of the imaginary axis and of the real axis, where a wrong
    // quadrant would change the angle. The last one has exponent 0 and must give 1.
    for (const Case& c : {Case{{3.0, -4.0}, 0.5}, Case{{-2.0, 0.5}, 1.0 / 3.0},
                          Case{{0.1, 7.0}, 5.0}, Case{{-1.5, -2.5}, 0.8}, Case{{2.0, 0.0}, 0.0}}) {
        // The tolerance below grows with the result: 0.1 + 7j to the fifth has a magnitude near
        // 16800, which allows an error of about 1.7e-9.
        const std::complex<double> want = std::pow(std::complex<double>(c.z.re, c.z.im), c.x);
        ExpectNear(Power(c.z, c.x), CComplex(want.real(), want.imag()),
                   1e-13 * std::max(1.0, std::abs(want)));
    }
}

TEST(ProbePower, ZeroBase) {
    // Zero to the power 0 is 1, while a positive exponent gives 0. Both are expected exactly.
    ExpectNear(Power(CComplex(0.0, 0.0), 0.0), CComplex(1.0, 0.0), 0.0);
    ExpectNear(Power(CComplex(0.0, 0.0), 0.7), CComplex(0.0, 0.0), 0.0);
}

// a * b for n x n matrices, in std::complex.
std::vector<std::complex<double>> Product(const std::vector<CComplex>& a,
                                          const std::vector<CComplex>& b, int n) {
    // The vector starts with zeros, which the sums below need.
    std::vector<std::complex<double>> c(static_cast<std::size_t>(n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                c[i * n + j] += std::complex<double>(a[i * n + k].re, a[i * n + k].im) *
                                std::complex<double>(b[k * n + j].re, b[k * n + j].im);
    return c;
}

// The tolerance applies to each entry, and the message names row and column.
void ExpectIdentity(const std::vector<std::complex<double>>& c, int n, double tol) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(c[i * n + j].real(), i == j ? 1.0 : 0.0, tol) << i << "," << j;
            EXPECT_NEAR(c[i * n + j].imag(), 0.0, tol) << i << "," << j;
        }
}

TEST(ProbeMatrixInverse, InvertsMatricesOfEveryOrder) {
    // The entries run row by row, and the four matrices have the orders 1, 2, 3 and 4.
    const std::vector<std::vector<CComplex>> cases = {
        {{2.0, -1.0}},
        {{1.0, 2.0}, {0.5, -1.0}, {-3.0, 0.25}, {2.0, 2.0}},
        // First column (0, 0, 5): rows 0 and 2 change places in the first step.
        {{0, 0}, {1, 1}, {2, 0}, {0, 0}, {3, -1}, {1, 0}, {5, 0}, {1, 0}, {0, 2}},
        {{0.9, 0.1},
         {0.2, -0.3},
         {0.0, 1.0},
         {-0.4, 0.0},
         {1.1, 0.0},
         {0.3, 0.3},
         {0.2, 0.1},
         {-0.7, 0.2},
         {0.5, 0.5},
         {0.0, -0.2},
         {1.3, 0.0},
         {0.1, 0.0},
         {0.6, 0.0},
         {0.2, 0.2},
         {-0.1, 0.9},
         {1.0, -1.0}},
    };
    for (const auto& a : cases) {
        // The order is recovered from the number of entries, 16 giving 4. Rounding keeps a root
        // slightly below the whole number from being cut to the order beneath.
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(a.size()))));
        // An entry the inverse failed to write would keep the sentinel and spoil the identity.
        std::vector<CComplex> inv(a.size(), kSentinel);
        ASSERT_EQ(MatrixInverse(a.data(), inv.data(), n), 0) << "order " << n;
        // Multiplying from both sides confirms a left and a right inverse, each with its own
        // rounding.
        ExpectIdentity(Product(a, inv, n), n, 1e-13);
        ExpectIdentity(Product(inv, a, n), n, 1e-13);
    }
}

TEST(ProbeMatrixInverse, IdentityAndDiagonal) {
    const std::vector<CComplex> identity = {{1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0},
                                            {0, 0}, {0, 0}, {0, 0}, {1, 0}};
    std::vector<CComplex> inv(9);
    ASSERT_EQ(MatrixInverse(identity.data(), inv.data(), 3), 0);
    // Inverting the identity needs no rounding, so the result has to be exact.
    for (int k = 0; k < 9; ++k)
        ExpectNear(inv[k], identity[k], 0.0);
    const std::vector<CComplex> diagonal = {{2, 0}, {0, 0}, {0, 0}, {0, 0},   {0, 4},
                                            {0, 0}, {0, 0}, {0, 0}, {-0.5, 0}};
    ASSERT_EQ(MatrixInverse(diagonal.data(), inv.data(), 3), 0);
    ExpectNear(inv[0], CComplex(0.5, 0.0), 1e-15);
    // The reciprocal of 4j is -0.25j, since 4j times -0.25j is 1.
    ExpectNear(inv[4], CComplex(0.0, -0.25), 1e-15);
    ExpectNear(inv[8], CComplex(-2.0, 0.0), 1e-15);
}

TEST(ProbeMatrixInverse, RefusesWithoutTouchingTheOutput) {
    struct Case {
        const char* what;
        std::vector<CComplex> a;
        int n;
    };
    // The first two cases are refused for their order, which must lie from 1 to 4, and the others
    // for their contents.
    const std::vector<Case> cases = {
        {"order 0", {{1, 0}}, 0},
        {"order 5", std::vector<CComplex>(25, CComplex(1, 0)), 5},
        {"equal rows", {{1, 0}, {2, 0}, {1, 0}, {2, 0}}, 2},
        {"zero column",
         {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}},
         3},
        // Rows proportional up to rounding: elimination leaves a pivot of about 5.6e-17, a
        // rounding residue at the matrix's scale, which is no pivot to divide by.
        {"dependent rows after rounding", {{0.1, 0}, {0.3, 0}, {0.3, 0}, {0.9, 0}}, 2},
        {"NaN", {{std::nan(""), 0}, {1, 0}, {1, 0}, {1, 0}}, 2},
    };
    // The residue is not exactly zero, so only the resolution test refuses that matrix.
    const volatile double tenth = 0.1;
    ASSERT_NE(0.3 - tenth * (0.9 / 0.3), 0.0);
    for (const Case& c : cases) {
        // Room for 25 entries covers the largest order asked for, and the whole buffer is compared
        // afterwards, not just the n by n part.
        std::vector<CComplex> out(25, kSentinel);
        EXPECT_EQ(MatrixInverse(c.a.data(), out.data(), c.n), -1) << c.what;
        for (const CComplex& z : out) {
            EXPECT_EQ(z.re, kSentinel.re) << c.what;
            EXPECT_EQ(z.im, kSentinel.im) << c.what;
        }
    }
}

TEST(ProbeMatrixInverse, SmallButRegularMatricesStillInvert) {
    // Scale alone never makes a matrix singular.
    const std::vector<CComplex> a = {{1e-30, 0}, {2e-30, 0}, {3e-30, 0}, {-1e-30, 1e-30}};
    std::vector<CComplex> inv(4);
    ASSERT_EQ(MatrixInverse(a.data(), inv.data(), 2), 0);
    // The scale cancels between a and its inverse, so the usual tolerance still applies.
    ExpectIdentity(Product(a, inv, 2), 2, 1e-13);
}

TEST(ProbeMatrixMultiply, ProductsAndRefusals) {
    // A 3 by 3 matrix in row order, multiplied by the column vector b.
    const CComplex a[9] = {{1, 0}, {2, 0}, {0, 1}, {0, 0}, {1, -1}, {3, 0}, {2, 2}, {0, 0}, {1, 0}};
    const CComplex b[3] = {{1, 1}, {0, 2}, {-1, 0}};
    CComplex c[3] = {kSentinel, kSentinel, kSentinel};
    ASSERT_EQ(MatrixMultiply(a, 3, 3, b, 3, 1, c), 0);
    // Row by row: (1+j) + 2(2j) + j(-1); (1-j)(2j) + 3(-1); (2+2j)(1+j) + (-1).
    ExpectNear(c[0], CComplex(1.0, 4.0), 1e-15);
    ExpectNear(c[1], CComplex(-1.0, 2.0), 1e-15);
    ExpectNear(c[2], CComplex(-1.0, 4.0), 1e-15);

    CComplex untouched[3] = {kSentinel, kSentinel, kSentinel};
    // Two columns against three rows do not fit together.
    EXPECT_EQ(MatrixMultiply(a, 3, 2, b, 3, 1, untouched), -1);
    const CComplex big[5] = {};
    // The inner sizes agree here, 1 and 1, so it is the five rows that are refused.
    EXPECT_EQ(MatrixMultiply(big, 5, 1, b, 1, 1, untouched), -1);
    for (const CComplex& z : untouched)
        EXPECT_EQ(z.re, kSentinel.re);
}

} // namespace
