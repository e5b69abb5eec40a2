#pragma once

#include <string>

// The 14 records of "ModerunInput.dat" (SI units).
struct ModerunInput {
    int N = 0;             // cavity-region terms
    double a = 0.0;        // cavity radius, m
    double ua = 0.0;       // its uncertainty, m
    double L = 0.0;        // length of one cavity half, m
    double uL = 0.0;       // its uncertainty, m
    double d = 0.0;        // sample thickness, m
    double ud = 0.0;       // its uncertainty, m
    double sigma = 0.0;    // wall conductivity, S/m
    double usigma = 0.0;   // its uncertainty, S/m
    double f = 0.0;        // resonant frequency with the sample, Hz
    double uf = 0.0;       // its uncertainty, Hz
    double Q = 0.0;        // quality factor with the sample
    double uQ = 0.0;       // its uncertainty
    double epsGuess = 0.0; // starting value of the permittivity search
};

// Reads and checks the file; throws SolverError naming the record at fault.
ModerunInput readModerunInput(const std::string& path);

// Throws SolverError when a value lies outside what the model can take.
void checkModerunInput(const ModerunInput& input);
