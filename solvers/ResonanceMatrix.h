#pragma once

#include "solvers/SplitCylinderModel.h"

#include <Eigen/Core> // declares PartialPivLU, which only the sources need whole
#include <complex>
#include <vector>

// Radial wave numbers and axial propagation constants of one evaluation.
struct PropagationConstants {
    double omega = 0.0;         // angular frequency, rad/s
    double k0 = 0.0;            // wave number in the air of the cavity halves, 1/m
    double ks = 0.0;            // wave number in the sample, 1/m
    std::vector<double> hA, hB; // x_k / a and x_k / b
    std::vector<std::complex<double>> betaA, betaB; // sqrt(k^2 - h^2), principal roots
};

// sqrt of a real argument taken as a complex number with imaginary part +0: real and
// non-negative for a propagating term, positive imaginary for an evanescent one.
std::complex<double> principalSqrt(double argument);

// Constants for nA cavity-region and nB sample-region terms at the model's frequency,
// with the sample permittivity eps.
PropagationConstants propagationConstants(const SplitCylinderModel& model, double eps, int nA,
                                          int nB);

// The four coupling blocks of the field match at the sample surface:
// X1 (NS x N), X2 (NS x NS, diagonal), X3 (N x N, diagonal), X4 (N x NS).
struct CouplingBlocks {
    Eigen::MatrixXcd X1, X2, X3, X4;
};

// Builds the blocks from the model state, at its trial permittivity.
void CALCMATRICES(const SplitCylinderModel& model, CouplingBlocks& blocks);

// The resonance matrix of order N + NS: [X1 -X2; X3 -X4].
Eigen::MatrixXcd resonanceMatrix(const SplitCylinderModel& model);

// resonanceMatrix into M, resized to the order, reusing M's storage when it has that order.
void fillResonanceMatrix(const SplitCylinderModel& model, Eigen::MatrixXcd& M);

// The LU factorisation with partial pivoting of resonanceMatrix(model). The reference stays
// valid until the next call on the same thread; asking again for the state factorised last
// gives that factorisation without a new one.
const Eigen::PartialPivLU<Eigen::MatrixXcd>& resonanceFactorisation(
    const SplitCylinderModel& model);

// The determinant of the resonance matrix as a real number. Every column carries one
// phase (1 or i), so the determinant is real or imaginary and its other part is exactly
// zero: determinantPartImagFirst returns the imaginary part unless that is exactly zero,
// then the real part; determinantPartRealFirst the real part unless that is exactly
// zero, then the imaginary part. Both are scaled by the exponent of the mantissa.
double determinantPartImagFirst(const SplitCylinderModel& model);
double determinantPartRealFirst(const SplitCylinderModel& model);

// A value part * 10^exponent, for values whose power of ten may lie beyond a double's.
struct ScaledValue {
    double part = 0.0;
    double exponent = 0.0;
};

// The resonance function of the permittivity: stores x as the trial permittivity and
// returns determinantPartImagFirst. Throws SolverError for x <= 0, where the model has
// no real wave number in the sample.
double FNDET(SplitCylinderModel& model, double x);

// FNDET with its power of ten kept apart: the determinant of a matrix of order 400 can
// pass 1e308 while its zeros are as well defined as ever.
ScaledValue scaledFNDET(SplitCylinderModel& model, double x);
