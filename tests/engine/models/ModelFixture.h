#pragma once
// Small helpers of the model tests: sweeps and the conversions between the engine's complex
// type and std::complex.

#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <complex>
#include <functional>

namespace modeltest {

using cd = std::complex<double>;

inline CComplex ToEngine(cd z) {
    return CComplex(z.real(), z.imag());
}
inline cd FromEngine(CComplex z) {
    return cd(z.re, z.im);
}

inline CFreqList LinearSweep(double start, double stop, int points) {
    CFreqList f;
    for (int i = 0; i < points; ++i) {
        f.Add(points == 1 ? start : start + (stop - start) * i / (points - 1));
    }
    return f;
}

// One point per frequency of value(f).
inline CData Fill(const CFreqList& f, const std::function<cd(double)>& value) {
    CData d;
    for (int i = 0; i < f.GetSize(); ++i) {
        d.Add(ToEngine(value(f[i])));
    }
    return d;
}

inline bool IsUnsolved(CComplex z) {
    return z.re == 9999.0 && z.im == 9999.0;
}

// |d value / d eps| at eps by a central difference of the test's own model, for turning a
// solver's residual target into a bound on the error of eps.
inline double Sensitivity(const std::function<cd(cd)>& value, cd eps) {
    const double h = 1e-5 * std::max(1.0, std::abs(eps));
    return std::abs((value(eps + h) - value(eps - h)) / (2.0 * h));
}

} // namespace modeltest

namespace modeltest {

// A dispersive material: eps plus a Debye relaxation of strength delta at 5 GHz (engine sign,
// loss negative); delta 0 leaves eps constant.
inline cd Debye(cd eps, double delta, double f) {
    return eps + delta / cd(1.0, f / 5e9);
}

} // namespace modeltest
