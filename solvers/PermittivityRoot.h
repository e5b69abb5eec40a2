#pragma once

#include "solvers/SplitCylinderModel.h"

// The relative permittivity near guess (non-zero) at which the resonance function
// vanishes at the model's frequency, by Muller's method (step criterion 1e-10 relative,
// at most 100 evaluations). Afterwards the model's trial permittivity is the last value
// evaluated. Throws SolverError when the search does not converge: its last iterate is
// no root of the model.
double CALCEPS(SplitCylinderModel& model, double guess);

// The sample-region term count whose attenuation constant is nearest that of the last
// cavity-region term, among N + extraTerms sample-region terms, at the model's
// frequency and trial permittivity. Ties go to the higher count. Returns the model's
// current NS when no difference is finite.
int CALCOPTIMALNS(const SplitCylinderModel& model, int extraTerms = 50);
