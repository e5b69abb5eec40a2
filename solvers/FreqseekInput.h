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

// Throws SolverError when a value lies outside what the model can take.
void checkFreqseekInput(const FreqseekInput& input);
