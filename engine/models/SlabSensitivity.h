#pragma once
// How a slab's S11 and S21 move with its eps and mu: central differences of any evaluation of
// the slab, for the fits' finishing steps and their checks.

#include "model/data/Complex.h"

namespace velloran::engine {

struct SlabSensitivity {
    CComplex d11e, d11u, d21e, d21u; // dS11/deps, dS11/dmu, dS21/deps, dS21/dmu
};

// slab(eps, mu, s11, s21) gives the slab's S-parameters (kernel sign). Without withMu the
// derivatives in mu are 0.
template <class Slab>
SlabSensitivity DifferentiateSlab(const Slab& slab, CComplex eps, CComplex mu, bool withMu) {
    constexpr double kStep = 1e-6; // of eps and mu
    const CComplex h(kStep, 0.0);
    auto slope = [&](CComplex e1, CComplex u1, CComplex e2, CComplex u2, CComplex& d11,
                     CComplex& d21) {
        CComplex a11, a21, b11, b21;
        slab(e2, u2, a11, a21);
        slab(e1, u1, b11, b21);
        d11 = CComplex::Sub(a11, b11) * (0.5 / kStep);
        d21 = CComplex::Sub(a21, b21) * (0.5 / kStep);
    };
    SlabSensitivity s{};
    slope(CComplex::Sub(eps, h), mu, CComplex::Add(eps, h), mu, s.d11e, s.d21e);
    if (withMu) {
        slope(eps, CComplex::Sub(mu, h), eps, CComplex::Add(mu, h), s.d11u, s.d21u);
    }
    return s;
}

} // namespace velloran::engine
