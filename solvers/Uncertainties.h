#pragma once

#include "solvers/ModerunInput.h"
#include "solvers/SplitCylinderModel.h"

struct ModerunUncertainties {
    double uEps = 0.0;      // of the relative permittivity
    double uTanDelta = 0.0; // of the loss tangent, including a fixed 2e-5
};

// Central differences of the permittivity and loss tangent with respect to the cavity
// radius, cavity length, sample thickness, frequency, quality factor and wall
// conductivity, each times its uncertainty, combined as a root sum of squares. Each
// input of model, Q and sigma is moved up and down by its step in place and put back;
// every root search starts from the trial permittivity the previous one left. Q and sigma,
// which do not move the resonance, take the trial permittivity model holds on entry (the
// nominal root), and the model ends there. The sample-region radius stays that of the
// nominal cavity radius.
ModerunUncertainties calcUncertainties(SplitCylinderModel& model, double& Q, double& sigma,
                                       const ModerunInput& uncertainties);
