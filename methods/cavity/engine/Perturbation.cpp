#include "methods/cavity/engine/Perturbation.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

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
    const double shift = (fc - fs) / fs; // = 2 (e' - 1) Vs / Vc
    if (shift > kFirstOrderShift) {
        std::ostringstream text;
        text << std::setprecision(3) << "The sample shifts the resonance by " << 100.0 * shift
             << " % (2 (e' - 1) Vs / Vc = " << shift
             << "): the first-order perturbation holds only while this stays well below "
             << 100.0 * kFirstOrderShift
             << " %, where the sample leaves the cavity's field as it is empty. This result is "
                "outside that range; a smaller sample gives a sound one.";
        p.caution = text.str();
    }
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
    // g(e') = h K(h, e') (e' - 1) - shift is -shift at e' = 1. A table need not make g
    // monotonic: where K falls fast enough with e', g rises and falls again and the same shift
    // belongs to two permittivities, which nothing measured tells apart. Every root on the
    // table's range is bracketed on a grid and bisected; more than one is refused.
    const double top = resonator.MaxEpsilon(h);
    const auto g = [&](double e) { return h * resonator.K(h, e) * (e - 1.0) - shift; };
    const auto bisect = [&](double lo, double hi) {
        const bool rising = g(lo) < 0.0;
        for (int i = 0; i < 200 && hi - lo > 1e-14 * hi; ++i) {
            const double mid = 0.5 * (lo + hi);
            ((g(mid) < 0.0) == rising ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    std::vector<double> roots;
    if (g(1.0) >= 0.0)
        roots.push_back(1.0);
    constexpr int kGrid = 4000;
    double previous = 1.0;
    for (int i = 1; i <= kGrid; ++i) {
        const double e = 1.0 + (top - 1.0) * i / kGrid;
        if ((g(previous) < 0.0) != (g(e) < 0.0)) {
            const double root = bisect(previous, e);
            // g touching 0 on a grid point and turning back is one root, not two.
            if (roots.empty() || root - roots.back() > 1e-9 * root)
                roots.push_back(root);
        }
        previous = e;
    }
    if (roots.empty())
        return Refused("The resonance shift needs a permittivity above the resonator file's "
                       "table (e' " + std::to_string(top) + ").");
    if (roots.size() > 1) {
        std::ostringstream t;
        t << std::fixed << std::setprecision(2)
          << "The resonator file's table gives this resonance shift for more than one "
             "permittivity (e' ";
        for (std::size_t i = 0; i < roots.size(); ++i)
            t << (i == 0 ? "" : i + 1 == roots.size() ? " and " : ", ") << roots[i];
        t << "): its filling constant falls so fast with e' that the shift cannot tell them "
             "apart.";
        return Refused(t.str());
    }
    Permittivity p;
    p.ok = true;
    p.real = roots.front();
    const double pes = h * p.real * resonator.K(h, p.real);
    p.imag = p.real * (1.0 / qs - 1.0 / qc) / pes;
    return p;
}

} // namespace cavity
