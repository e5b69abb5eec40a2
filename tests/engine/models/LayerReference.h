#pragma once
// Layered samples by chain (ABCD) matrices, a second method besides the slab closed form of
// tests/engine/models/SlabReference.h: each layer of a TEM line (fc = 0) or of a waveguide in its
// TE mode is a piece of line of normalised wave impedance z and propagation constant g, and a
// stack is the product of its layers' matrices. eps and mu use the engine's sign (loss
// negative).

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace layerref {

using cd = std::complex<double>;
constexpr double kC = 299792458.0;

struct Layer {
    double d; // m
    cd eps;
    cd mu;
};

struct Chain {
    cd a{1.0, 0.0}, b{0.0, 0.0}, c{0.0, 0.0}, d{1.0, 0.0};
};

inline Chain Multiply(const Chain& x, const Chain& y) {
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d};
}

inline Chain OfLayer(double f, double fc, const Layer& l) {
    const double k0 = 2.0 * std::numbers::pi * f / kC;
    const double kc = 2.0 * std::numbers::pi * fc / kC;
    const cd g0(0.0, std::sqrt(k0 * k0 - kc * kc));
    cd g = std::sqrt(cd(kc * kc, 0.0) - k0 * k0 * l.eps * l.mu);
    if (g.real() < 0.0) {
        g = -g;
    }
    const cd z = l.mu * g0 / g;
    const cd ch = std::cosh(g * l.d);
    const cd sh = std::sinh(g * l.d);
    return {ch, z * sh, sh / z, ch};
}

// The stack in the order given, from port 1 to port 2.
inline Chain OfStack(double f, double fc, const std::vector<Layer>& layers) {
    Chain m;
    for (const Layer& l : layers) {
        m = Multiply(m, OfLayer(f, fc, l));
    }
    return m;
}

inline cd S21(const Chain& m) {
    return 2.0 / (m.a + m.b + m.c + m.d);
}
inline cd S11(const Chain& m) {
    return (m.a + m.b - m.c - m.d) / (m.a + m.b + m.c + m.d);
}

// Input reflection of the stack terminated by a load of reflection loadGamma.
inline cd Backed(const Chain& m, cd loadGamma) {
    const cd zl = (1.0 + loadGamma) / (1.0 - loadGamma);
    const cd zin = (m.a * zl + m.b) / (m.c * zl + m.d);
    return (zin - 1.0) / (zin + 1.0);
}
// The same for a short (the load impedance 0).
inline cd ShortBacked(const Chain& m) {
    const cd zin = m.b / m.d;
    return (zin - 1.0) / (zin + 1.0);
}

} // namespace layerref
