#include "solvers/SmallestEigenvector.h"

#include <Eigen/LU>
#include <cmath>

namespace {

using cd = std::complex<double>;

// The largest turn of a settled direction between two steps. The vector's own rounding is
// near 1e-16 times the order; a turn below this leaves it fixed to far better than the
// results need, and a contraction that has not reached it within kMaxSteps means two
// eigenvalues too close in modulus to tell apart this way.
constexpr double kSettled = 1e-14;
constexpr int kMaxSteps = 60;

// A start with a share of every eigenvector: a fixed sequence of well-spread phases.
Eigen::VectorXcd startVector(Eigen::Index n) {
    Eigen::VectorXcd v(n);
    constexpr double golden = 0.6180339887498949;
    for (Eigen::Index k = 0; k < n; ++k) {
        const double t = std::fmod(static_cast<double>(k + 1) * golden, 1.0);
        v(k) = std::polar(1.0, 6.283185307179586 * t);
    }
    return v.normalized();
}

} // namespace

std::optional<Eigen::VectorXcd> inverseIterationEigenvector(const Eigen::MatrixXcd& M) {
    if (M.rows() == 0 || M.rows() != M.cols() || !M.allFinite())
        return std::nullopt;
    return inverseIterationEigenvector(Eigen::PartialPivLU<Eigen::MatrixXcd>(M));
}

std::optional<Eigen::VectorXcd> inverseIterationEigenvector(
    const Eigen::PartialPivLU<Eigen::MatrixXcd>& lu) {
    const Eigen::MatrixXcd& factors = lu.matrixLU();
    const Eigen::Index n = factors.rows();
    if (n == 0 || !factors.allFinite())
        return std::nullopt;
    for (Eigen::Index k = 0; k < n; ++k)
        if (factors(k, k) == cd(0.0, 0.0))
            return std::nullopt;
    Eigen::VectorXcd v = startVector(n);
    for (int step = 1; step <= kMaxSteps; ++step) {
        Eigen::VectorXcd w = lu.solve(v);
        const double norm = w.norm();
        if (!std::isfinite(norm) || norm == 0.0)
            return std::nullopt;
        w /= norm;
        // The turn between the directions, the phase of the new one aligned with the old.
        const cd overlap = v.dot(w);
        const double size = std::abs(overlap);
        const cd phase = size > 0.0 ? overlap / size : cd(1.0, 0.0);
        const double turn = (w - phase * v).norm();
        v = std::move(w);
        if (step >= 2 && turn <= kSettled)
            return v;
    }
    return std::nullopt;
}

Eigen::VectorXcd smallestEigenvector(const Eigen::MatrixXcd& M) {
    if (std::optional<Eigen::VectorXcd> v = inverseIterationEigenvector(M))
        return *std::move(v);
    return decompositionEigenvector(M);
}
