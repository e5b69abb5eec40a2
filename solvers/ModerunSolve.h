#pragma once

#include "solvers/ModerunInput.h"
#include "solvers/SplitCylinderModel.h"

#include <iosfwd>

struct ModerunResult {
    double eps = 0.0;       // relative permittivity of the sample
    double uEps = 0.0;      // its uncertainty
    double tanDelta = 0.0;  // loss tangent
    double uTanDelta = 0.0; // its uncertainty
    int NS = 0;             // sample-region terms used
};

// The model of a Moderun input: sample region of radius 1.2 a, air of 1.00055.
SplitCylinderModel moderunModel(const ModerunInput& input);

// Permittivity, loss tangent and their uncertainties of a checked input: the root from
// the starting value with NS = N, the sample-region term count chosen there, the root
// again with that count, the loss tangent, then the uncertainties. Progress lines go to
// console. A loss tangent below zero by no more than its uncertainty is reported as 0, said
// on console. Throws SolverError when a root search does not converge, when no finite
// positive permittivity comes out, or when the loss tangent is not finite or below zero by
// more than its uncertainty.
ModerunResult solveModerun(const ModerunInput& input, std::ostream& console);
