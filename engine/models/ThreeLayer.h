#pragma once
// Transmission of a three-layer stack and its derivatives in the middle layer's material.
// Units and signs as in SlabKernels.h; each layer i has thickness di (m), epsi and mui.

#include "engine/models/LineConstants.h"
#include "model/data/Complex.h"

namespace velloran::engine {

// S21 of the stack layer 2, layer 1, layer 3 (port 1 to port 2).
CComplex ComputeThreeLayerS21(const LineConstants& constants, double d1, double fc, double f,
                              CComplex eps1, CComplex mu1, double d2, CComplex eps2, CComplex mu2,
                              double d3, CComplex eps3, CComplex mu3);
// dS21/deps1 and dS21/dmu1 by central difference: the step starts at 0.002 (1 + j) and
// doubles while both sides are equal (at most 2100 times; a layer that does not depend on
// its material then gives a value that is not a finite slope).
CComplex ThreeLayerS21DerivEps(const LineConstants& constants, double d1, double fc, double f,
                               CComplex eps1, CComplex mu1, double d2, CComplex eps2, CComplex mu2,
                               double d3, CComplex eps3, CComplex mu3);
CComplex ThreeLayerS21DerivMu(const LineConstants& constants, double d1, double fc, double f,
                              CComplex eps1, CComplex mu1, double d2, CComplex eps2, CComplex mu2,
                              double d3, CComplex eps3, CComplex mu3);

} // namespace velloran::engine
