#pragma once
// A resonator between the analyzer's ports, in place of the slab: a cavity with a small rod or
// bar sample at its electric-field maximum, or a split-post dielectric resonator with a flat
// sample between its posts. The sample shifts the resonance down and lowers its Q by the
// perturbation relations below; the analyzer sees one transmission peak.

#include "sim/vna/Slab.h"

namespace velloran::sim {

struct Resonator {
    enum class Kind { None, Cavity, SplitPost };

    Kind kind = Kind::None;
    double resonance = 0.0; // Hz, empty
    double q = 0.0;         // loaded Q, empty
    double peak = 0.1;      // |S21| at the empty resonance (-20 dB)
    // Cavity: its volume and the sample's (m^3); no sample while sampleVolume is 0.
    double volume = 0.0;
    double sampleVolume = 0.0;
    // Split post: the sample's thickness (m; no sample while 0) and the resonator's filling
    // constant K(e') = k0 + k1 (e' - 1) in 1/m, so that the relative shift is h K (e' - 1).
    double sampleThickness = 0.0;
    double k0 = 0.0, k1 = 0.0;

    bool HasSample() const {
        return kind == Kind::Cavity ? sampleVolume > 0.0 : sampleThickness > 0.0;
    }
};

struct Resonance {
    double frequency = 0.0; // Hz
    double q = 0.0;
};

// The resonance with the sample of relative permittivity `epsilon` (e' - j e'', e'' >= 0):
//   cavity:     fs = fc / (1 + 2 (e' - 1) Vs / Vc),   1/Qs = 1/Qc + 4 e'' Vs / Vc
//   split post: fs = fc (1 - h K(e') (e' - 1)),        1/Qs = 1/Qc + h K(e') e''
Resonance loadedResonance(const Resonator& resonator, cplx epsilon);

// S21 = S12 = p / (1 + j Q (f/fs - fs/f)) with the peak p scaled by Qs/Qc (the coupling stays,
// the losses grow), S11 = S22 = 1 - S21: a symmetric, series-coupled resonator.
SParameters resonatorSParameters(const Resonator& resonator, cplx epsilon, double frequency);

} // namespace velloran::sim
