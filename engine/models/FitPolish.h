#pragma once
// The last steps of a fit: the pattern search moves one node value at a time, so on a magnetic
// sample it ends where an eps error and a mu error cancel in the transmission, some 1e-3 off in
// the losses. Gauss-Newton steps on all node values together, from the slab's derivatives,
// finish it; a step is kept only where it lowers the fit's own misfit.

#include "engine/models/SlabMisfit.h"

namespace velloran::engine {

// eps and mu (mu only with withMu): n node values each (kernel sign), changed in place; best is
// their misfit, lowered with them. Node values stay clamped as the search keeps them.
void PolishFit(const SlabMisfit& misfit, const CComplex* s11, const CComplex* s21, bool withMu,
               CComplex* eps, CComplex* mu, int n, double& best);

} // namespace velloran::engine
