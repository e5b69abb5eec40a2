#pragma once

#include <complex>

// The complex sine and cosine of beta t divided by cosh(Im(beta) T), for 0 <= t <= T.
// Evanescent terms of high order have sinh and cosh beyond the range of a double while
// their ratio stays below 1, so the ratio is formed without forming either factor.
std::complex<double> sinOverCosh(std::complex<double> beta, double t, double T);
std::complex<double> cosOverCosh(std::complex<double> beta, double t, double T);
