#pragma once
// Delay spectrum of a transmission sweep: for delays tau_j = j * dt,
//   A(j) = ( sum_i Re s(i) * cos(2 pi f(i) tau_j),  sum_i Im s(i) * sin(2 pi f(i) tau_j) ),
// each part weighted separately, with 2 pi = CComplex::kTwoPi. The peak is the j in
// 0 .. n/2 - 1 with the largest |A(j)|, a later j replacing an earlier one only when strictly
// larger (j = 0 when all are equal or not numbers).
//
// The plain form costs n * n/2 cosines. The fast form gives the identical index: it finds the
// few delays whose |A| may be the largest from a fast approximation with a proven error bound
// (a chirp transform on uniform frequency grids, a phasor recurrence on any other grid), then
// evaluates exactly those delays with the plain sums and picks among them by the same rule.

#include "model/data/Complex.h"

namespace velloran::engine {

// |A(j)| evaluated by the plain sums.
double DelayMagnitude(const double* f, const CComplex* s, int n, double dt, int j);

// The peak index by the plain double loop.
int DelayPeakIndexPlain(const double* f, const CComplex* s, int n, double dt);

// How the fast form found its index.
struct DelaySearch {
    enum class Path { Plain, Chirp, Recurrence };
    Path path = Path::Plain;
    int candidates = 0; // delays evaluated exactly
};

// The same index, fast. search (optional) tells how it was found.
int DelayPeakIndex(const double* f, const CComplex* s, int n, double dt,
                   DelaySearch* search = nullptr);

} // namespace velloran::engine
