#include "sim/vna/Resonator.h"

namespace velloran::sim {

Resonance loadedResonance(const Resonator& r, cplx epsilon) {
    if (!r.HasSample())
        return {r.resonance, r.q};
    const double e1 = epsilon.real();
    const double e2 = -epsilon.imag();
    if (r.kind == Resonator::Kind::Cavity) {
        const double fill = r.sampleVolume / r.volume;
        return {r.resonance / (1.0 + 2.0 * (e1 - 1.0) * fill), 1.0 / (1.0 / r.q + 4.0 * e2 * fill)};
    }
    const double hk = r.sampleThickness * (r.k0 + r.k1 * (e1 - 1.0));
    return {r.resonance * (1.0 - hk * (e1 - 1.0)), 1.0 / (1.0 / r.q + hk * e2)};
}

SParameters resonatorSParameters(const Resonator& r, cplx epsilon, double frequency) {
    const Resonance loaded = loadedResonance(r, epsilon);
    const double detune = frequency / loaded.frequency - loaded.frequency / frequency;
    const cplx s21 = r.peak * (loaded.q / r.q) / cplx(1.0, loaded.q * detune);
    return {1.0 - s21, s21, s21, 1.0 - s21};
}

} // namespace velloran::sim
