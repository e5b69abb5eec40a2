#include "methods/cavity/engine/Perturbation.h"

#include <cmath>

namespace cavity {
namespace {

bool Positive(double v) {
    return std::isfinite(v) && v > 0.0;
}

Permittivity Refused(std::string why) {
    Permittivity p;
    p.error = std::move(why);
    return p;
}

} // namespace

Permittivity CavityPerturbation(double vc, double fc, double qc, double vs, double fs, double qs) {
    if (!Positive(vc) || !Positive(vs))
        return Refused("The cavity and sample volumes must be greater than 0.");
    if (vs >= vc)
        return Refused("The sample volume must be smaller than the cavity volume.");
    if (!Positive(fc) || !Positive(fs) || !Positive(qc) || !Positive(qs))
        return Refused("The resonant frequencies and Q values must be greater than 0.");
    // A sample of e' >= 1 and e'' >= 0 lowers the resonance and its Q: values the other way
    // would give e' below 1 or negative losses, no material the formula describes.
    if (fs > fc)
        return Refused("The loaded resonance lies above the empty one: a sample lowers it.");
    if (qs > qc)
        return Refused("The loaded Q lies above the empty one: a sample's losses lower it.");
    Permittivity p;
    p.ok = true;
    p.real = 1.0 + (fc - fs) * vc / (2.0 * fs * vs);
    p.imag = vc / (4.0 * vs) * (1.0 / qs - 1.0 / qc);
    return p;
}

Permittivity SplitPost(const SpdrResonator& resonator, double h, double fc, double qc, double fs,
                       double qs) {
    if (!Positive(h))
        return Refused("The sample thickness must be greater than 0.");
    if (!Positive(fc) || !Positive(fs) || !Positive(qc) || !Positive(qs))
        return Refused("The resonant frequencies and Q values must be greater than 0.");
    if (fs > fc)
        return Refused("The loaded resonance lies above the empty one: a sample lowers it.");
    std::string why;
    if (!resonator.CoversThickness(h, why))
        return Refused(why);
    const double shift = (fc - fs) / fc;
    // g(e') = h K(h, e') (e' - 1) - shift is -shift at e' = 1; the first root above it (a
    // table need not make g monotonic) is bracketed on a grid, then bisected.
    const double top = resonator.MaxEpsilon(h);
    const auto g = [&](double e) { return h * resonator.K(h, e) * (e - 1.0) - shift; };
    constexpr int kGrid = 400;
    double lo = 1.0, hi = 1.0;
    bool bracketed = g(1.0) >= 0.0;
    for (int i = 1; i <= kGrid && !bracketed; ++i) {
        hi = 1.0 + (top - 1.0) * i / kGrid;
        if (g(hi) >= 0.0)
            bracketed = true;
        else
            lo = hi;
    }
    if (!bracketed)
        return Refused("The resonance shift needs a permittivity above the resonator file's "
                       "table (e' " + std::to_string(top) + ").");
    for (int i = 0; i < 200 && hi - lo > 1e-14 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (g(mid) < 0.0 ? lo : hi) = mid;
    }
    Permittivity p;
    p.ok = true;
    p.real = 0.5 * (lo + hi);
    const double pes = h * p.real * resonator.K(h, p.real);
    p.imag = p.real * (1.0 / qs - 1.0 / qc) / pes;
    return p;
}

} // namespace cavity
