#pragma once
// The last sweep and the results as comma-separated values: a heading block with the
// resonance, its Q and the calculated permittivity (when there are), then one row per point:
// frequency (Hz), S21 real and imaginary parts, |S21| in dB.

#include "methods/cavity/engine/CavitySetup.h"

#include <complex>
#include <string>
#include <vector>

namespace cavity {

std::string FormatSweepCsv(const std::vector<double>& frequencies,
                           const std::vector<std::complex<double>>& s21,
                           const CavityResults& results);

// Through the atomic writer; false with a sentence for the operator.
bool WriteSweepCsv(const std::string& path, const std::vector<double>& frequencies,
                   const std::vector<std::complex<double>>& s21, const CavityResults& results,
                   std::string& error);

} // namespace cavity
