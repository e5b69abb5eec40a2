#pragma once
// The test's own view of how far a measurement's uncertainty moves a solved loss: a slab in a
// TEM line (fc = 0) or a waveguide's TE mode, written with std::complex, whose propagation
// constant takes the principal root of the index (a sample with gain then grows along the
// slab, as a real one does), and the first-order error of eps and mu through the inverse of
// its derivatives. eps and mu in the kernel sign: loss negative, gain positive.

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace lossref {

using cd = std::complex<double>;
constexpr double kC = 299792458.0;

struct Pair {
    cd s11;
    cd s21;
};

inline Pair Slab(double f, double fc, double d, cd eps, cd mu) {
    const double k0 = 2.0 * std::numbers::pi * f / kC;
    const double kc = 2.0 * std::numbers::pi * fc / kC;
    const double beta0 = std::sqrt(k0 * k0 - kc * kc);
    const cd g = cd(0.0, 1.0) * std::sqrt(k0 * k0 * eps * mu - kc * kc);
    const cd z = mu * cd(0.0, beta0) / g;
    const cd gamma = (z - 1.0) / (z + 1.0);
    const cd t = std::exp(-g * d);
    const cd den = 1.0 - gamma * gamma * t * t;
    return {gamma * (1.0 - t * t) / den, t * (1.0 - gamma * gamma) / den};
}

inline cd Backed(double f, double fc, double d, cd eps, cd mu, cd load) {
    const Pair p = Slab(f, fc, d, eps, mu);
    return p.s11 + p.s21 * p.s21 * load / (1.0 - p.s11 * load);
}

// What the model inverted.
enum class From { SlabPair, Transmission, BackedReflection, TwoThicknesses };

inline Pair Observed(From from, double f, double fc, double d, cd eps, cd mu, cd load) {
    switch (from) {
    case From::SlabPair:
        return Slab(f, fc, d, eps, mu);
    case From::Transmission:
        return {0.0, Slab(f, fc, d, eps, mu).s21};
    case From::BackedReflection:
        return {Backed(f, fc, d, eps, mu, load), 0.0};
    default:
        return {Backed(f, fc, d, eps, mu, -1.0), Backed(f, fc, 2.0 * d, eps, mu, -1.0)};
    }
}

struct Sigma {
    double eps;
    double mu;
};

// Moves of at most reflection (S11 or a backed reflection) and transmission (S21), in any
// direction, to first order; infinite where the data do not fix the quantity.
inline Sigma Uncertainty(From from, double f, double fc, double d, cd eps, cd mu, cd load = -1.0,
                         double reflection = 0.03, double transmission = 0.001) {
    const double h = 1e-5;
    auto diff = [&](bool ofMu) {
        const cd de = ofMu ? 0.0 : h, du = ofMu ? h : 0.0;
        const Pair a = Observed(from, f, fc, d, eps + de, mu + du, load);
        const Pair b = Observed(from, f, fc, d, eps - de, mu - du, load);
        return Pair{(a.s11 - b.s11) / (2.0 * h), (a.s21 - b.s21) / (2.0 * h)};
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Pair je = diff(false);
    if (from == From::Transmission) {
        return {transmission / std::abs(je.s21), 0.0};
    }
    if (from == From::BackedReflection) {
        return {reflection / std::abs(je.s11), 0.0};
    }
    const Pair ju = diff(true);
    // [[a, b], [c, d]] = d(first, second)/d(eps, mu); its inverse maps the moves.
    const cd a = je.s11, b = ju.s11, c = je.s21, dd = ju.s21;
    const double det = std::abs(a * dd - b * c);
    const double second = from == From::SlabPair ? transmission : reflection;
    if (det == 0.0) {
        return {inf, inf};
    }
    return {(std::abs(dd) * reflection + std::abs(b) * second) / det,
            (std::abs(c) * reflection + std::abs(a) * second) / det};
}

} // namespace lossref
