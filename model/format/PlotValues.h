#pragma once
// The x and y values of every plot format, computed from complex points and frequencies.

#include "model/data/Complex.h"

#include <vector>

// Fills x and y (resized to the point count n of `values`, which must equal the count of
// `frequencies`) with the values of `format`:
//   1, 5, 17 real part; 2, 6, 18 imaginary part; 3, 7 im/re (1000000 where re is 0);
//   4, 8, 13, 14 x = re, y = im; 9 20 log10(max(|z|, 1e-16)); 10 |z|; 11 phase in degrees;
//   12 unwrapped phase in degrees; 15 group delay in seconds (the last point repeats the
//   one before; a single point gets 0); 16 SWR (1+|z|)/(1-|z|); other formats x = f, y = re.
void ComputePlotValues(int format, const double* frequencies, const CComplex* values, int n,
                       std::vector<double>& x, std::vector<double>& y);
