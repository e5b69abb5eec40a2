#pragma once

#include <Eigen/Core> // declares PartialPivLU, which only the sources need whole
#include <optional>

// The eigenvector of a square complex matrix whose eigenvalue has the smallest modulus, with
// unit 2-norm (its phase is arbitrary, as a decomposition's is).

// By inverse iteration with the shift at zero: one LU factorisation, then one solve per step
// until the direction stops turning. Nothing when it does not settle within its steps (two
// eigenvalues of nearly the same modulus, where the choice is the full decomposition's), when
// the factorisation has an exactly zero pivot or when the matrix holds non-finite values.
std::optional<Eigen::VectorXcd> inverseIterationEigenvector(const Eigen::MatrixXcd& M);

// The same from the matrix's factorisation, already made.
std::optional<Eigen::VectorXcd> inverseIterationEigenvector(
    const Eigen::PartialPivLU<Eigen::MatrixXcd>& lu);

// From the complete eigen-decomposition: the smallest modulus, ties keeping the lower index of
// the solver's order. Throws SolverError when the eigenvalue iteration fails.
Eigen::VectorXcd decompositionEigenvector(const Eigen::MatrixXcd& M);

// The inverse iteration, or the decomposition where the iteration gives nothing.
Eigen::VectorXcd smallestEigenvector(const Eigen::MatrixXcd& M);
