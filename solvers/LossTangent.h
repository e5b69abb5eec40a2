#pragma once

#include "solvers/SplitCylinderModel.h"

#include <complex>
#include <vector>

// Term amplitudes of the resonant field: the eigenvector of the resonance matrix (at the
// model's trial permittivity) whose eigenvalue has the smallest modulus; A holds the N
// cavity-region components, B the NS sample-region ones. Found by inverse iteration, by the
// complete eigen-decomposition where that does not settle; throws SolverError when the
// decomposition's eigenvalue iteration fails.
void CALCCOEFFICIENTS(const SplitCylinderModel& model, std::vector<std::complex<double>>& A,
                      std::vector<std::complex<double>>& B);

// Stored energies and wall losses of the mode with amplitudes A, B, for a sample of
// permittivity eps and walls of conductivity sigma (S/m), in the units of the
// amplitudes squared (only ratios matter).
struct LossSums {
    double omega = 0.0;   // angular frequency, rad/s
    double Ws = 0.0;      // electric energy in the sample
    double Wc = 0.0;      // electric energy in the cavity halves
    double Pend = 0.0;    // loss in the two end walls
    double Pside = 0.0;   // loss in the side wall
    double Pflange = 0.0; // loss in the flanges beside the sample
    double D = 0.0;       // omega times the sample energy, the dielectric loss per unit tan(delta)
};
LossSums lossSums(const SplitCylinderModel& model, double eps, double sigma,
                  const std::vector<std::complex<double>>& A,
                  const std::vector<std::complex<double>>& B);

// The loss tangent of the sample with permittivity eps from the measured quality
// factor Q and the wall conductivity sigma: ((Ws + Wc) omega / Q - losses) / D.
double CALCTANS(const SplitCylinderModel& model, double eps, double Q, double sigma);
