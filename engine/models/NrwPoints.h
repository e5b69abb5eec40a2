#pragma once
// The two independent point passes of the Nicolson-Ross model over points [begin, end). Each
// point's value is, to the bit, what the CComplex operations give it; the points are worked in
// short blocks so that the arithmetic runs on whole vectors and each library function is
// called in a loop of its own, with nothing else live across the call.

#include "model/data/Complex.h"

namespace velloran::engine::nrw_points {

// For each point's S11 and S21: gammas[i], the interface reflection (the root inside the unit
// circle), and logs[i] = log(1/T) of the transmission term T on the principal branch.
void Invert(const CComplex* s11, const CComplex* s21, int begin, int end, CComplex* gammas,
            CComplex* logs);

// eps[i] and mu[i], losses positive, from gammas[i] and logs[i] (log(1/T) on its branch), at
// f[i] Hz, for a sample of lengthCm cm in a line of invLambdaC2 = 1 / lambda_c^2 (1/cm^2).
void Material(const double* f, const CComplex* gammas, const CComplex* logs, double lengthCm,
              double invLambdaC2, int begin, int end, CComplex* eps, CComplex* mu);

} // namespace velloran::engine::nrw_points
