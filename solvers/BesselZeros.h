#pragma once

#include <vector>

// Ordinary Bessel functions of the first kind of orders 0 and 1 at real arguments.
double besselJ0(double x);
double besselJ1(double x);

// The function whose zeros CALCH finds: J1(x).
double FNH(double x);

// x_k / R for k = 1..n, x_k the k-th positive zero of J1 (the zero at the origin is not
// counted). Index 0 of the result holds x_1 / R. The zeros are found once by an upward
// scan with Brent refinement and kept for the life of the process.
std::vector<double> CALCH(int n, double R);
