// The determinant through the Schur complement of the diagonal block, against closed forms
// and the factorisation of the whole matrix, and the cases it leaves to that factorisation.
#include "solvers/SchurDeterminant.h"

#include "solvers/ComplexDeterminant.h"
#include "solvers/ModerunSolve.h"
#include "solvers/ResonanceMatrix.h"

#include <Eigen/Core>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

using cd = std::complex<double>;

struct Blocks {
    Eigen::MatrixXcd X1; // NS x N
    Eigen::VectorXcd d;  // NS
    Eigen::VectorXcd c;  // N
    Eigen::MatrixXcd X4; // N x NS
};

// [X1 -diag(d); diag(c) -X4], as the resonance matrix is laid out.
Eigen::MatrixXcd whole(const Blocks& b) {
    const Eigen::Index N = b.c.size(), NS = b.d.size();
    Eigen::MatrixXcd M = Eigen::MatrixXcd::Zero(N + NS, N + NS);
    M.topLeftCorner(NS, N) = b.X1;
    M.topRightCorner(NS, NS).diagonal() = -b.d;
    M.bottomLeftCorner(N, N).diagonal() = b.c;
    M.bottomRightCorner(N, NS) = -b.X4;
    return M;
}

Blocks randomBlocks(int N, int NS, unsigned stream) {
    std::mt19937 rng(stream);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const auto z = [&] { return cd(u(rng), u(rng)); };
    Blocks b{Eigen::MatrixXcd(NS, N), Eigen::VectorXcd(NS), Eigen::VectorXcd(N),
             Eigen::MatrixXcd(N, NS)};
    for (int j = 0; j < NS; ++j) {
        b.d(j) = 2.0 + z(); // well away from zero
        for (int i = 0; i < N; ++i)
            b.X1(j, i) = 0.3 * z();
    }
    for (int i = 0; i < N; ++i) {
        b.c(i) = 2.0 + z();
        for (int j = 0; j < NS; ++j)
            b.X4(i, j) = 0.3 * z();
    }
    return b;
}

cd value(const ComplexDeterminant& d) {
    return d.mantissa * std::pow(10.0, d.exponent);
}

TEST(SchurDeterminant, ClosedFormsOfEveryParityOfTheBlockOrders) {
    // 1 + 1: det [x1 -d; c -x4] = d c - x1 x4.
    const Blocks one{Eigen::MatrixXcd::Constant(1, 1, cd(0.5, 1.0)),
                     Eigen::VectorXcd::Constant(1, cd(2.0, -1.0)),
                     Eigen::VectorXcd::Constant(1, cd(-3.0, 0.5)),
                     Eigen::MatrixXcd::Constant(1, 1, cd(1.5, 2.0))};
    const cd expected = cd(2.0, -1.0) * cd(-3.0, 0.5) - cd(0.5, 1.0) * cd(1.5, 2.0);
    const std::optional<ComplexDeterminant> got = schurDeterminant(one.X1, one.d, one.c, one.X4);
    ASSERT_TRUE(got);
    EXPECT_NEAR(std::abs(value(*got) - expected), 0.0, 1e-14 * std::abs(expected));

    // X1 = 0: a block triangular matrix after moving the NS right-hand columns to the front,
    // det = (-1)^(N NS) det(-diag d) prod c = (-1)^(NS (N + 1)) prod d prod c.
    for (const auto& [N, NS] : {std::pair{1, 2}, {2, 1}, {2, 2}, {3, 3}, {3, 4}, {4, 5}}) {
        Blocks b = randomBlocks(N, NS, 7u * N + NS);
        b.X1.setZero();
        cd product = (NS * (N + 1)) % 2 ? cd(-1.0, 0.0) : cd(1.0, 0.0);
        for (int j = 0; j < NS; ++j)
            product *= b.d(j);
        for (int i = 0; i < N; ++i)
            product *= b.c(i);
        const std::optional<ComplexDeterminant> d = schurDeterminant(b.X1, b.d, b.c, b.X4);
        ASSERT_TRUE(d) << N << " + " << NS;
        EXPECT_NEAR(std::abs(value(*d) - product), 0.0, 1e-13 * std::abs(product))
            << N << " + " << NS;
    }
}

TEST(SchurDeterminant, AgreesWithTheWholeFactorisation) {
    for (const auto& [N, NS] : {std::pair{5, 6}, {12, 14}, {40, 48}, {7, 30}}) {
        const Blocks b = randomBlocks(N, NS, 100u + N);
        const std::optional<ComplexDeterminant> got = schurDeterminant(b.X1, b.d, b.c, b.X4);
        ASSERT_TRUE(got) << N << " + " << NS;
        const ComplexDeterminant want = luDeterminant(whole(b));
        EXPECT_EQ(got->exponent, want.exponent) << N << " + " << NS;
        EXPECT_NEAR(std::abs(got->mantissa - want.mantissa), 0.0, 1e-12 * std::abs(want.mantissa))
            << N << " + " << NS;
    }
}

TEST(SchurDeterminant, TheResonanceDeterminantKeepsItsPhaseAndValue) {
    // Every column of the resonance matrix carries one phase: the determinant's other part is
    // exactly zero by either way, and the two agree where it is not near a root.
    ModerunInput in;
    in.N = 30;
    in.a = 0.019;
    in.L = 0.0205;
    in.d = 0.000508;
    in.f = 9.944305e9;
    SplitCylinderModel m = moderunModel(in);
    m.NS = 36;
    for (double eps : {1.5, 2.2, 3.0, 8.0, 40.0}) {
        m.eps = eps;
        const Eigen::MatrixXcd M = resonanceMatrix(m);
        const Blocks b{M.topLeftCorner(m.NS, m.N), -M.topRightCorner(m.NS, m.NS).diagonal(),
                       M.bottomLeftCorner(m.N, m.N).diagonal(), -M.bottomRightCorner(m.N, m.NS)};
        const std::optional<ComplexDeterminant> got = schurDeterminant(b.X1, b.d, b.c, b.X4);
        ASSERT_TRUE(got) << eps;
        const ComplexDeterminant want = luDeterminant(M);
        EXPECT_EQ(got->mantissa.real() == 0.0, want.mantissa.real() == 0.0) << eps;
        EXPECT_EQ(got->mantissa.imag() == 0.0, want.mantissa.imag() == 0.0) << eps;
        EXPECT_EQ(got->exponent, want.exponent) << eps;
        EXPECT_NEAR(std::abs(got->mantissa - want.mantissa), 0.0, 1e-12 * std::abs(want.mantissa))
            << eps;
    }
}

TEST(SchurDeterminant, LeavesUnsoundEliminationsToTheWholeFactorisation) {
    const struct {
        const char* what;
        void (*spoil)(Blocks&);
    } cases[] = {
        {"a zero diagonal entry", [](Blocks& b) { b.d(2) = 0.0; }},
        {"a diagonal entry not a number",
         [](Blocks& b) { b.d(0) = cd(std::numeric_limits<double>::quiet_NaN(), 0.0); }},
        {"an infinite coupling", [](Blocks& b) { b.X1(1, 1) = cd(HUGE_VAL, 0.0); }},
        // A diagonal entry 1e-9 of its column: the complement's rows are differences of
        // terms some 1e8 times larger than themselves.
        {"a small diagonal entry", [](Blocks& b) { b.d(3) = 1e-9; }},
        // A singular complement: the whole factorisation tells singular from a lost digit.
        {"a zero pivot",
         [](Blocks& b) {
             b.X1.setZero();
             b.c(0) = 0.0;
         }},
    };
    for (const auto& c : cases) {
        Blocks b = randomBlocks(6, 7, 3u);
        ASSERT_TRUE(schurDeterminant(b.X1, b.d, b.c, b.X4)) << "before spoiling: " << c.what;
        c.spoil(b);
        EXPECT_FALSE(schurDeterminant(b.X1, b.d, b.c, b.X4)) << c.what;
    }
    // Blocks that do not fit each other.
    const Blocks b = randomBlocks(4, 5, 9u);
    EXPECT_FALSE(schurDeterminant(b.X1, b.d.head(4), b.c, b.X4));
    EXPECT_FALSE(schurDeterminant(Eigen::MatrixXcd(0, 0), Eigen::VectorXcd(0), Eigen::VectorXcd(0),
                                  Eigen::MatrixXcd(0, 0)));
}

} // namespace
