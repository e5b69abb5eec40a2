#include "solvers/ComplexDeterminant.h"

#include "solvers/SolverError.h"

#include <Eigen/LU>
#include <cmath>

namespace {
double cabs1(std::complex<double> z) {
    return std::fabs(z.real()) + std::fabs(z.imag());
}
} // namespace

ComplexDeterminant luDeterminant(const Eigen::MatrixXcd& M) {
    return luDeterminant(Eigen::PartialPivLU<Eigen::MatrixXcd>(M));
}

ComplexDeterminant luDeterminant(const Eigen::PartialPivLU<Eigen::MatrixXcd>& lu) {
    const Eigen::MatrixXcd& factors = lu.matrixLU();
    ComplexDeterminant det{std::complex<double>(lu.permutationP().determinant(), 0.0), 0.0};
    for (Eigen::Index k = 0; k < factors.rows(); ++k) {
        const std::complex<double> pivot = factors(k, k);
        if (pivot == std::complex<double>(0.0, 0.0))
            throw SolverError("the resonance matrix is singular (zero pivot in row " +
                              std::to_string(k + 1) + " of " + std::to_string(factors.rows()) +
                              ")");
        if (!multiplyDeterminant(det, pivot))
            throw SolverError("the resonance matrix holds values that are not finite");
    }
    return det;
}

bool multiplyDeterminant(ComplexDeterminant& det, std::complex<double> factor) {
    det.mantissa *= factor;
    // A product that underflowed to zero would never renormalise.
    if (!std::isfinite(cabs1(det.mantissa)) || det.mantissa == std::complex<double>(0.0, 0.0))
        return false;
    while (cabs1(det.mantissa) < 1.0) {
        det.mantissa *= 10.0;
        det.exponent -= 1.0;
    }
    while (cabs1(det.mantissa) >= 10.0) {
        det.mantissa /= 10.0;
        det.exponent += 1.0;
    }
    return true;
}
