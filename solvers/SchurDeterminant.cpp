#include "solvers/SchurDeterminant.h"

#include "solvers/InPlaceLU.h"

#include <algorithm>
#include <cmath>

namespace {

using cd = std::complex<double>;

// Entries of a packed block of the product that Eigen keeps on the stack (its 128 KiB limit).
constexpr Eigen::Index kPackedEntries = 128 * 1024 / sizeof(cd);

double cabs1(cd z) {
    return std::fabs(z.real()) + std::fabs(z.imag());
}

} // namespace

std::optional<ComplexDeterminant> schurDeterminant(const Eigen::MatrixXcd& X1,
                                                   const Eigen::VectorXcd& d,
                                                   const Eigen::VectorXcd& c,
                                                   const Eigen::MatrixXcd& X4) {
    const Eigen::Index N = c.size(), NS = d.size();
    if (N == 0 || NS == 0 || X1.rows() != NS || X1.cols() != N || X4.rows() != N || X4.cols() != NS)
        return std::nullopt;
    // The search evaluates many matrices of one order: the storage is kept.
    thread_local Eigen::MatrixXcd W;
    thread_local InPlaceLU lu;
    for (Eigen::Index j = 0; j < NS; ++j)
        if (!(cabs1(d(j)) > 0.0) || !std::isfinite(cabs1(d(j))))
            return std::nullopt;
    W.noalias() = d.cwiseInverse().asDiagonal() * X1;
    // The complement's column k is c_k e_k - X4 W(., k): its rounding, some units of
    // |X4| |W(., k)| <= (largest row sum of |X4|) max |W(., k)|, is that of a change of column k
    // of the whole matrix, whose own entries are c_k and X1(., k). Within the limit that change
    // is as small as the whole factorisation's own rounding may be.
    double x4RowSum = 0.0;
    for (Eigen::Index i = 0; i < N; ++i)
        x4RowSum = std::max(x4RowSum, X4.row(i).unaryExpr([](cd z) { return cabs1(z); }).sum());
    for (Eigen::Index k = 0; k < N; ++k) {
        double scale = cabs1(c(k));
        double w = 0.0;
        for (Eigen::Index j = 0; j < NS; ++j) {
            scale = std::max(scale, cabs1(X1(j, k)));
            w = std::max(w, cabs1(W(j, k)));
        }
        if (!(x4RowSum * w <= kSchurGrowthLimit * scale) || !std::isfinite(scale))
            return std::nullopt;
    }
    Eigen::MatrixXcd& S = lu.storage();
    S.setZero(N, N);
    S.diagonal() = c;
    // In slices of the inner dimension small enough for the product's packed blocks to live
    // on the stack: a block on the heap is a fresh mapping, paid in page faults, every call.
    const Eigen::Index slice = std::clamp<Eigen::Index>(kPackedEntries / N, 1, 64);
    for (Eigen::Index j = 0; j < NS; j += slice) {
        const Eigen::Index k = std::min(slice, NS - j);
        S.noalias() -= X4.middleCols(j, k) * W.middleRows(j, k);
    }
    lu.factorise();
    const bool odd = (NS * (N + 1)) % 2 != 0;
    ComplexDeterminant det{
        cd(odd ? -lu.permutationP().determinant() : lu.permutationP().determinant(), 0.0), 0.0};
    for (Eigen::Index j = 0; j < NS; ++j)
        if (!multiplyDeterminant(det, d(j)))
            return std::nullopt;
    const Eigen::MatrixXcd& factors = lu.matrixLU();
    for (Eigen::Index k = 0; k < N; ++k)
        if (factors(k, k) == cd(0.0, 0.0) || !multiplyDeterminant(det, factors(k, k)))
            return std::nullopt;
    return det;
}
