#pragma once
// Permittivity from the shift of a resonance that a small sample causes.
//
// Cavity perturbation (ASTM D2520, a rod or bar sample through the electric-field maximum
// of a rectangular cavity):
//   e'  = 1 + (fc - fs) Vc / (2 fs Vs)
//   e'' = Vc / (4 Vs) (1/Qs - 1/Qc)
// Split-post dielectric resonator (a flat sample of thickness h between the posts):
//   (fc - fs) / fc = h K(h, e') (e' - 1)        solved for e'
//   e'' = e' tan d,  tan d = (1/Qs - 1/Qc) / pes,  pes = h e' K(h, e')
// with the resonator's filling constant K from its constants file (SpdrResonatorFile.h).
// The loaded Q values are used as measured: the couplings are taken as weak and unchanged.

#include "methods/cavity/engine/SpdrResonatorFile.h"

#include <string>

namespace cavity {

struct Permittivity {
    bool ok = false;
    std::string error; // why not, for the operator
    double real = 0.0; // e'
    double imag = 0.0; // e'', losses positive
    // Where the result stands outside the method's own assumptions: what the operator is told
    // beside it. Empty otherwise.
    std::string caution;
};

// The largest relative shift of the resonance, (fc - fs) / fs = 2 (e' - 1) Vs / Vc, for which
// the first-order perturbation is taken to hold: beyond it the sample changes the cavity's
// field, which the formula takes as the empty cavity's.
inline constexpr double kFirstOrderShift = 0.02;

// Volumes in m^3, frequencies in Hz.
Permittivity CavityPerturbation(double vc, double fc, double qc, double vs, double fs, double qs);

// thickness in m, frequencies in Hz. Refused where the table gives the shift for more than
// one e' on its range, naming them.
Permittivity SplitPost(const SpdrResonator& resonator, double thickness, double fc, double qc,
                       double fs, double qs);

} // namespace cavity
