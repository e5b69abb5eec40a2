#include "solvers/CoshScaled.h"

#include <cmath>

namespace {

// cosh(y t) / cosh(y T) and sinh(y t) / cosh(y T) from exponentials that cannot overflow
// for t <= T.
struct HyperbolicRatios {
    double c = 1.0;
    double s = 0.0;
};

HyperbolicRatios hyperbolicRatios(double y, double t, double T) {
    const double u = std::fabs(y) * t;
    const double U = std::fabs(y) * T;
    const double common = std::exp(u - U) / (1.0 + std::exp(-2.0 * U));
    return {common * (1.0 + std::exp(-2.0 * u)), std::copysign(common * -std::expm1(-2.0 * u), y)};
}

} // namespace

std::complex<double> sinOverCosh(std::complex<double> beta, double t, double T) {
    // sin(x + iy) = sin x cosh y + i cos x sinh y
    const double x = beta.real() * t;
    const HyperbolicRatios r = hyperbolicRatios(beta.imag(), t, T);
    return {std::sin(x) * r.c, std::cos(x) * r.s};
}

std::complex<double> cosOverCosh(std::complex<double> beta, double t, double T) {
    // cos(x + iy) = cos x cosh y - i sin x sinh y
    const double x = beta.real() * t;
    const HyperbolicRatios r = hyperbolicRatios(beta.imag(), t, T);
    return {std::cos(x) * r.c, -std::sin(x) * r.s};
}
