#pragma once
// Literals the kernels and models share. The inverse models fit to exactly these values, so
// they are written once and never replaced by the library's pi.

#include "model/data/UnsolvedMark.h"

namespace velloran::engine {

inline constexpr double kKernelPi = 3.14159265358979;
inline constexpr double kKernelHalfPi = 1.570796326794895;
inline constexpr double kKernelTwoPi = 6.28318530718; // the transmission term's own 2 pi
inline constexpr double kLightCmPerS = 2.99792458e10;
// Cutoff wavelength of a line without cutoff, cm: 1/lambda_c^2 vanishes.
inline constexpr double kNoCutoffWavelengthCm = 1e308;
// The real (and imaginary) part of a point a model could not solve.
inline constexpr double kUnsolvedMark = kUnsolvedMarkValue;

} // namespace velloran::engine
