#pragma once

#include <string>

// The 5 records of "FreqseekInput.dat" (SI units).
struct FreqseekInput {
    int NF = 0;       // resonant frequencies to compute
    double a = 0.0;   // cavity radius, m
    double L = 0.0;   // length of one cavity half, m
    double d = 0.0;   // sample thickness, m
    double eps = 0.0; // relative permittivity of the sample
};

// Reads the file; throws SolverError naming the record at fault.
FreqseekInput readFreqseekInput(const std::string& path);

// Above this permittivity the lowest resonances of a resonator of usual size fall below the
// scan's start at 0.1 GHz, and the scan reports the cut-off and higher modes in their place.
inline constexpr double kMaxFreqseekPermittivity = 10000.0;

// Throws SolverError when a value lies outside what the model can take: NF from 1 to 1000;
// a and L above 0; d not negative (0 is the empty resonator); ε from 1 to
// kMaxFreqseekPermittivity.
void checkFreqseekInput(const FreqseekInput& input);
