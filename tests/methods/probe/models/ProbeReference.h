#pragma once
// The probe's forward model and the relaxation models written a second way, in std::complex
// from the closed forms (explicit powers instead of Horner sums, the library's principal
// roots), so that the tests check the library against something it did not compute.

#include "methods/probe/models/ProbeCoefficients.h"

#include <cmath>
#include <complex>

namespace probetest {

using cd = std::complex<double>;

// y = eps f a0 d (sum a_{2m+2} s^{2m+1} + j sum a_{2m+1} s^{2m}), s = K f d sqrt(eps).
inline cd SeriesAdmittance(const velloran::probe::ProbeModel& m, double f, cd eps) {
    const cd s = 2.09439510239e-10 * f * m.d * std::sqrt(eps);
    cd odd = 0.0;
    cd even = 0.0;
    for (int k = 0; k <= 13; ++k)
        odd += m.A(2 * k + 2) * std::pow(s, 2 * k + 1);
    for (int k = 0; k <= 14; ++k)
        even += m.A(2 * k + 1) * std::pow(s, 2 * k);
    return eps * f * m.coef.a0 * m.d * (odd + cd(0.0, 1.0) * even);
}

// y = (1 / fG) sum_k (a_{2k+1} + j a_{2k+2}) (fG sqrt(eps))^k.
inline cd PolynomialAdmittance(const velloran::probe::ProbeModel& m, double f, cd eps) {
    const double fG = f / 1e9;
    const cd r = fG * std::sqrt(eps);
    cd p = 0.0;
    for (int k = 0; k <= 5; ++k)
        p += cd(m.A(2 * k + 1), m.A(2 * k + 2)) * std::pow(r, k);
    return p / fG;
}

inline cd Admittance(const velloran::probe::ProbeModel& m, double f, cd eps) {
    return velloran::probe::UsesSeriesModel(m) ? SeriesAdmittance(m, f, eps)
                                               : PolynomialAdmittance(m, f, eps);
}

inline cd Reflection(const velloran::probe::ProbeModel& m, double f, cd eps) {
    const cd y = Admittance(m, f, eps);
    return (1.0 - y) / (1.0 + y);
}

inline velloran::probe::ProbeModel Model(int type) {
    velloran::probe::ProbeModel m;
    m.coef = *velloran::probe::BuiltInCoefficients(type, "");
    m.probeType = type;
    return m;
}

// eps_inf + (eps_s - eps_inf) / D, D by model: 0 Debye, 1 Cole-Cole, 2 Cole-Davidson; w = j 2 pi f
// tau.
inline cd Relaxation(int model, double epsS, double epsInf, double p, double tau, double f) {
    const cd w(0.0, 2.0 * M_PI * f * tau);
    cd d;
    if (model == 0)
        d = 1.0 + w;
    else if (model == 2)
        d = std::pow(1.0 + w, 1.0 - p);
    else
        d = 1.0 + std::pow(w, 1.0 - p);
    return epsInf + (epsS - epsInf) / d;
}

inline double RelativeError(cd got, cd want) {
    return std::abs(got - want) / std::abs(want);
}

} // namespace probetest
