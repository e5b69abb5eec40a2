#include "solvers/BesselZeros.h"

#include "solvers/BrentRoot.h"

#include <boost/math/special_functions/bessel.hpp>
#include <mutex>

double besselJ0(double x) {
    return boost::math::cyl_bessel_j(0, x);
}

double besselJ1(double x) {
    return boost::math::cyl_bessel_j(1, x);
}

double FNH(double x) {
    return besselJ1(x);
}

namespace {

bool sameStrictSign(double u, double v) {
    return (u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0);
}

// Extends zeros to hold at least n zeros of J1, continuing the scan after the last one.
void extendZeros(std::vector<double>& zeros, int n) {
    constexpr double step = 0.1;
    double xa = zeros.empty() ? 1e-10 : zeros.back() + step;
    double xb = xa;
    double fa = FNH(xa);
    double fb = fa;
    while (static_cast<int>(zeros.size()) < n) {
        if (sameStrictSign(fa, fb)) {
            xa = xb;
            fa = fb;
            xb += step;
            fb = FNH(xb);
            continue;
        }
        const double zero = brentRoot(FNH, xa, xb, fa, fb, 1e-15, 10000);
        zeros.push_back(zero);
        xa = xb = zero + step;
        fa = fb = FNH(xa);
    }
}

} // namespace

std::vector<double> CALCH(int n, double R) {
    static std::mutex lock;
    static std::vector<double> zeros;
    std::vector<double> h(n > 0 ? static_cast<std::size_t>(n) : 0);
    {
        std::lock_guard<std::mutex> guard(lock);
        extendZeros(zeros, n);
        for (std::size_t k = 0; k < h.size(); ++k)
            h[k] = zeros[k] / R;
    }
    return h;
}
