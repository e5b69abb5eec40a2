#pragma once
// The determinant of a matrix of the resonance matrix's shape,
//   M = [ X1  -diag(d) ]   X1 NS x N, d NS,
//       [ diag(c)  -X4 ]   c N, X4 N x NS,
// through the Schur complement of its diagonal block:
//   det M = (-1)^(NS (N + 1)) prod d_j det(diag(c) - X4 diag(d)^-1 X1),
// a factorisation of order N instead of N + NS.

#include "solvers/ComplexDeterminant.h"

#include <Eigen/Core>
#include <optional>

// Eliminating the diagonal block first is sound while the complement's rounding stays that of
// a change of the whole matrix within this many of its own units, column by column; beyond,
// the whole matrix is factorised instead.
inline constexpr double kSchurGrowthLimit = 1e3;

// det M as luDeterminant gives it (up to rounding). Nothing where the elimination is not as
// sound as the factorisation of M: a d_j zero or not finite, a column beyond
// kSchurGrowthLimit, a zero pivot of the complement or a product that is not finite or zero.
// The caller then factorises M, which also tells a singular matrix from a lost digit.
std::optional<ComplexDeterminant> schurDeterminant(const Eigen::MatrixXcd& X1,
                                                   const Eigen::VectorXcd& d,
                                                   const Eigen::VectorXcd& c,
                                                   const Eigen::MatrixXcd& X4);
