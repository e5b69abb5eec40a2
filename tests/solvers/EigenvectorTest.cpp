// The eigenvector of the smallest eigenvalue: matrices whose eigenvectors are known by
// construction, ties, a singular matrix, and the shipped example's resonance matrix at small
// term counts against the complete decomposition.
#include "solvers/SmallestEigenvector.h"

#include "solvers/ComplexDeterminant.h"
#include "solvers/ResonanceMatrix.h"
#include "tests/solvers/EigenvectorCheck.h"

#include <Eigen/LU>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using cd = std::complex<double>;

// |v - phase u| for unit vectors, the phase that brings u nearest v.
double distanceUpToPhase(const Eigen::VectorXcd& v, const Eigen::VectorXcd& u) {
    const cd overlap = u.dot(v);
    const double size = std::abs(overlap);
    return (v - (size > 0 ? overlap / size : cd(1.0, 0.0)) * u.normalized()).norm();
}

// A fixed well-conditioned basis with complex entries.
Eigen::MatrixXcd basis(int n) {
    Eigen::MatrixXcd S(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            S(r, c) = cd(std::cos(1.3 * r + 0.7 * c * c), std::sin(0.4 * r * c + 0.9));
    S += 3.0 * Eigen::MatrixXcd::Identity(n, n);
    return S;
}

TEST(SmallestEigenvector, MatricesWithKnownEigenvectors) {
    const struct {
        const char* name;
        std::vector<cd> values;
        int smallest; // index of the eigenvalue of smallest modulus
        bool settles; // the inverse iteration tells it from the next one
    } cases[] = {
        {"near zero", {{5, 1}, {1e-9, 2e-9}, {3, 0}, {0, -2}, {-1, 1}}, 1, true},
        {"last", {{5, 1}, {2, 0}, {3, 0}, {0, -2}, {0.2, -0.1}}, 4, true},
        {"ratio 0.5", {{0, 1}, {-0.5, 0}, {4, 4}, {1, 0}}, 1, true},
        // |0.99e-3| beside |1e-3|: slower than the iteration waits for.
        {"nearly tied", {{1, 2}, {1e-3, 0}, {0, 0.99e-3}, {7, 0}}, 2, false},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.values.size());
        Eigen::VectorXcd d(n);
        for (int k = 0; k < n; ++k)
            d(k) = c.values[static_cast<std::size_t>(k)];
        const Eigen::MatrixXcd S = basis(n);
        const Eigen::MatrixXcd M = S * d.asDiagonal() * S.inverse();
        const Eigen::VectorXcd want = S.col(c.smallest);

        const std::optional<Eigen::VectorXcd> iterated = inverseIterationEigenvector(M);
        EXPECT_EQ(iterated.has_value(), c.settles) << c.name;
        if (iterated) {
            EXPECT_NEAR(iterated->norm(), 1.0, 1e-14) << c.name;
            EXPECT_LT(distanceUpToPhase(*iterated, want), 1e-12) << c.name;
        }
        const Eigen::VectorXcd chosen = smallestEigenvector(M);
        EXPECT_LT(distanceUpToPhase(chosen, want), 1e-10) << c.name;
        EXPECT_LT(distanceUpToPhase(decompositionEigenvector(M), want), 1e-10) << c.name;
    }
}

TEST(SmallestEigenvector, TiesKeepTheLowerIndex) {
    // Equal moduli on a diagonal: the decomposition's order is the diagonal's, and the
    // inverse iteration turns between the two for ever.
    const struct {
        const char* name;
        std::vector<cd> diagonal;
        int chosen;
    } cases[] = {
        {"opposite signs", {{3, 0}, {1e-3, 0}, {-1e-3, 0}, {2, 0}}, 1},
        {"quarter turn", {{3, 0}, {2, 0}, {0, -0.5}, {0.5, 0}}, 2},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.diagonal.size());
        Eigen::MatrixXcd M = Eigen::MatrixXcd::Zero(n, n);
        for (int k = 0; k < n; ++k)
            M(k, k) = c.diagonal[static_cast<std::size_t>(k)];
        EXPECT_FALSE(inverseIterationEigenvector(M).has_value()) << c.name;
        const Eigen::VectorXcd v = smallestEigenvector(M);
        EXPECT_LT(distanceUpToPhase(v, Eigen::VectorXcd::Unit(n, c.chosen)), 1e-15) << c.name;
    }
}

TEST(SmallestEigenvector, SingularAndNonFiniteMatrices) {
    // A zero column: an exact zero pivot, so the decomposition answers; the null vector is e2.
    Eigen::MatrixXcd singular(2, 2);
    singular << cd(1, 0), cd(0, 0), cd(2, 1), cd(0, 0);
    EXPECT_FALSE(inverseIterationEigenvector(singular).has_value());
    EXPECT_LT(distanceUpToPhase(smallestEigenvector(singular), Eigen::VectorXcd::Unit(2, 1)),
              1e-15);

    Eigen::MatrixXcd bad = Eigen::MatrixXcd::Identity(3, 3);
    bad(1, 2) = cd(std::nan(""), 0.0);
    EXPECT_FALSE(inverseIterationEigenvector(bad).has_value());
    EXPECT_FALSE(inverseIterationEigenvector(Eigen::MatrixXcd(0, 0)).has_value());
}

TEST(SmallestEigenvector, ExampleAmplitudesAtSmallTermCounts) {
    for (int N = 1; N <= 20; ++N) {
        const AmplitudeAgreement a = compareAtExampleRoot(N);
        ASSERT_TRUE(a.iterationSettled) << "N " << N;
        EXPECT_LT(a.vectorDifference, 1e-11) << "N " << N << " NS " << a.NS;
        EXPECT_LT(a.tanDeltaDifference, 1e-12) << "N " << N << " NS " << a.NS;
    }
}

TEST(ResonanceFactorisation, FollowsEveryPartOfTheModelState) {
    SplitCylinderModel base;
    base.N = 6;
    base.NS = 7;
    base.a = 0.019;
    base.b = 1.2 * base.a;
    base.L = 0.0205;
    base.d = 0.000508;
    base.f = 9.9e9;
    base.eps = 3.4;
    base.epsAir = 1.00055;
    const struct {
        const char* field;
        void (*change)(SplitCylinderModel&);
    } cases[] = {
        {"N", [](SplitCylinderModel& m) { m.N = 5; }},
        {"NS", [](SplitCylinderModel& m) { m.NS = 8; }},
        {"a", [](SplitCylinderModel& m) { m.a *= 1.001; }},
        {"b", [](SplitCylinderModel& m) { m.b *= 1.001; }},
        {"L", [](SplitCylinderModel& m) { m.L *= 1.001; }},
        {"d", [](SplitCylinderModel& m) { m.d *= 1.001; }},
        {"f", [](SplitCylinderModel& m) { m.f *= 1.001; }},
        {"eps", [](SplitCylinderModel& m) { m.eps *= 1.001; }},
        {"epsAir", [](SplitCylinderModel& m) { m.epsAir = 1.0005; }},
    };
    // A fresh factorisation of a freshly built matrix is the second way.
    const auto fresh = [](const SplitCylinderModel& m) {
        return luDeterminant(resonanceMatrix(m));
    };
    for (const auto& c : cases) {
        SplitCylinderModel changed = base;
        c.change(changed);
        const ComplexDeterminant want = fresh(changed);
        luDeterminant(resonanceFactorisation(base));
        const ComplexDeterminant got = luDeterminant(resonanceFactorisation(changed));
        EXPECT_EQ(got.mantissa, want.mantissa) << c.field;
        EXPECT_EQ(got.exponent, want.exponent) << c.field;
        EXPECT_NE(got.mantissa, fresh(base).mantissa) << c.field;
        // Asked again for the same state: the same factorisation.
        EXPECT_EQ(&resonanceFactorisation(changed), &resonanceFactorisation(changed)) << c.field;
        EXPECT_EQ(luDeterminant(resonanceFactorisation(changed)).mantissa, want.mantissa)
            << c.field;
    }
}

} // namespace
