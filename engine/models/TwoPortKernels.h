#pragma once
// Two-port algebra of the slab models on S-parameters (order S11, S21, S12, S22, normalised
// to the empty line).

#include "model/data/Complex.h"

namespace velloran::engine {

// Network a followed by network b; the outputs may alias the inputs.
void CascadeTwoPorts(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex b11,
                     CComplex b21, CComplex b12, CComplex b22, CComplex& s11, CComplex& s21,
                     CComplex& s12, CComplex& s22);
// The network that cascaded after (a11, a21, a12, a22) gives the perfect thru.
void InvertTwoPort(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex& b11,
                   CComplex& b21, CComplex& b12, CComplex& b22);
// Normalised ABCD of a symmetric reciprocal network (s22 is not read).
void SymmetricSToAbcd(CComplex s11, CComplex s21, CComplex s12, CComplex s22, CComplex& a,
                      CComplex& b, CComplex& c, CComplex& dOut);

} // namespace velloran::engine
