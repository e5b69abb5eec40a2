#pragma once
// The resonant frequency and loaded Q of one transmission peak. The power transmission of a
// resonator near its resonance is the Lorentzian of the series circuit,
//   |S21|^2 = A / (1 + Q^2 (f/f0 - f0/f)^2),
// fitted to the points of the peak by damped Gauss-Newton (Levenberg-Marquardt) from a start
// at the highest point and its half-power width. Fitting the whole curve, not only reading
// the 3 dB points between two sweep points, gives Q to a fraction of a per cent from a few
// hundred points.

#include <complex>
#include <string>
#include <vector>

namespace cavity {

struct FitResult {
    bool ok = false;
    std::string error; // why not, for the operator
    double frequency = 0.0; // Hz
    double q = 0.0;
    double peak = 0.0; // |S21| at the resonance
};

// frequencies in Hz, ascending, one per point of s21.
FitResult FitResonance(const std::vector<double>& frequencies,
                       const std::vector<std::complex<double>>& s21);

} // namespace cavity
