#pragma once

#include <functional>

struct MullerResult {
    double root = 0.0;      // last iterate
    bool converged = false; // false when the evaluation limit ended the search
    int evaluations = 0;    // evaluations of f, the three starting ones included
};

// Muller's method for a real root of f near guess (non-zero). The first evaluations
// are at 0.9 guess, 1.1 guess and guess; every further point comes from the parabola
// through the last three, keeping real iterates only. An iterate is accepted when the
// step that led to it is below relStep times its magnitude. A step whose value is ten
// or more times the previous one in magnitude is halved before going on.
MullerResult mullerRealRoot(const std::function<double(double)>& f, double guess, double relStep,
                            int maxEvaluations);
