#pragma once

#include <Eigen/Core> // declares PartialPivLU, which only the sources need whole
#include <complex>

// det(M) = mantissa * 10^exponent, with 1 <= |Re m| + |Im m| < 10 (or m = 0), from an LU
// factorisation with partial pivoting: the mantissa is the product of the pivots,
// renormalised by powers of ten as it grows, its sign following the row interchanges.
struct ComplexDeterminant {
    std::complex<double> mantissa;
    double exponent = 0.0;
};

// det times factor, renormalised as above; false when the product is not finite or zero (det
// then holds that product).
bool multiplyDeterminant(ComplexDeterminant& det, std::complex<double> factor);

// Throws SolverError when a pivot is exactly zero (a singular matrix).
ComplexDeterminant luDeterminant(const Eigen::MatrixXcd& M);

// The same from a factorisation already made.
ComplexDeterminant luDeterminant(const Eigen::PartialPivLU<Eigen::MatrixXcd>& lu);
