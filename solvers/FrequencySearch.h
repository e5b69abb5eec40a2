#pragma once

#include "solvers/SplitCylinderModel.h"

#include <vector>

// The frequency (Hz) at which the first cavity-region term turns from evanescent to
// propagating.
double CALCFC(const SplitCylinderModel& model);

namespace freqseek {
// The resonance function of the frequency: stores f in the model and returns
// determinantPartRealFirst.
double FNDET(SplitCylinderModel& model, double f);
} // namespace freqseek

// The lowest NF resonant frequencies (Hz, increasing) of the model at its sample
// permittivity: an upward scan from 100 MHz in 50 MHz steps, each sign change refined by
// Brent's method (1e-6 relative), the scan going on 100 MHz above each root found. The
// cutoff of each cavity-region term (fc the first) ends a scan step just below it and
// starts the next just above it, so that a resonance beside a cutoff is found and the
// cutoff's own zero is not.
// Throws SolverError when the scan passes 1000 GHz.
std::vector<double> CALCFMODES(SplitCylinderModel& model, int NF, double fc);
