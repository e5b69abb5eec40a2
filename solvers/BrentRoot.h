#pragma once

#include <functional>

// Brent's method for a zero of f bracketed by [xa, xb], where fa = f(xa) and fb = f(xb)
// are known and differ in sign (or one is zero). A candidate x is accepted when f(x) is
// exactly zero or when the bracket is at most relTol * max(|x|, 0.1) wide (plus a few
// rounding units, so that a tolerance below the spacing of doubles still ends). At most
// maxEvaluations new evaluations of f are made; more throws SolverError.
double brentRoot(const std::function<double(double)>& f, double xa, double xb, double fa, double fb,
                 double relTol, int maxEvaluations);
