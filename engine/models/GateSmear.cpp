/*
 * Estimates how far a time gate's smear could move a slab's solved material, and marks the points
 * where that is too much. GateSmearOfDelay sends a delayed unit response through transform, gate
 * and back, and returns its relative error at each frequency. GateSmearedPoints takes the worst
 * such error over several delays, scales it by the readings nearby, shifts both S-parameters by it
 * in several directions and lets SolveAt solve each shifted pair. The spread against the unshifted
 * solution decides. Both functions need a linear sweep; without one, no smear is reported and no
 * point marked.
 */
#include "engine/models/GateSmear.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>

namespace velloran::engine {
namespace {
using cd = std::complex<double>;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

cd Std(CComplex z) {
    return {z.re, z.im};
}

// The gate's weight at time t (s): flat about its centre, then a raised cosine across its
// edges; the response repeats every period, so the gate acts on the alias nearest it.
double GateWeight(double t, double centre, double period, double span, double fraction) {
    const double half = span / 2.0;
    const double edge = fraction * span;
    // The remainder lies within half a period of zero, so a time near the end of the period counts
    // as just before a gate centred near 0.
    const double d = std::abs(std::remainder(t - centre, period));
    if (d <= half - edge)
        return 1.0;
    // With no edge width this returns before the cosine below would divide by zero.
    if (d >= half + edge || edge <= 0.0)
        return 0.0;
    // The weight is one half at d = half, so the span runs between the half-amplitude points. A 10
    // ns span with fraction 0.15 is flat to 3.5 ns, 0.5 at 5 ns and zero from 6.5 ns.
    return 0.5 * (1.0 + std::cos(std::numbers::pi * (d - (half - edge)) / (2.0 * edge)));
}

// The step of a linear sweep of n points, or nothing: a time-domain gate needs one.
std::optional<double> LinearStep(const CFreqList& f, int n) {
    if (n < 2)
        return std::nullopt;
    const double df = (f[n - 1] - f[0]) / (n - 1);
    if (!(std::abs(df) > 0.0))
        return std::nullopt;
    // Each point is held against the line from the first to the last, not against its neighbour,
    // so small step errors cannot add up unseen. The sign is dropped on return, so a falling sweep
    // also qualifies.
    for (int i = 0; i < n; ++i)
        if (std::abs(f[i] - (f[0] + df * i)) > 1e-6 * std::abs(df))
            return std::nullopt;
    return std::abs(df);
}

// The slab's closed-form solution at one point (kernel sign: losses negative), its phase
// branch the one nearest phase (the turn of ln(1/T) the solved material gives).
std::optional<std::pair<cd, cd>> SolveAt(cd s11, cd s21, double d, double f, double fc, double c,
                                         double phase) {
    if (std::abs(s11) == 0.0)
        return std::nullopt;
    const cd x = (s11 * s11 - s21 * s21 + 1.0) / (2.0 * s11);
    const cd root = std::sqrt(x * x - 1.0);
    // The two roots are reciprocals, since (x + root)(x - root) = 1, so when one exceeds magnitude
    // 1 the other is the reflection of a passive slab's face.
    cd g = x + root;
    if (std::abs(g) > 1.0)
        g = x - root;
    const cd t = (s11 + s21 - g) / (1.0 - (s11 + s21) * g);
    if (std::abs(t) == 0.0)
        return std::nullopt;
    cd ln = std::log(1.0 / t);
    // The logarithm gives the phase only within half a turn of zero; whole turns are added to come
    // nearest the expected phase. For phase 10.05 and a principal value of -2.51, the quotient
    // rounds to 2 turns and gives about 10.06.
    ln += cd(0.0, kTwoPi * std::round((phase - ln.imag()) / kTwoPi));
    const cd inverse2 = -(ln / (kTwoPi * d)) * (ln / (kTwoPi * d));
    cd inverse = std::sqrt(inverse2);
    if ((1.0 / inverse).real() < 0.0)
        inverse = -inverse;
    const double lambda = c / f;
    const double cut = fc / c;
    // At or below cutoff no wave propagates in the empty line and the root of q2 in mu's formula
    // would not be real, so the point has no solution here. A cutoff of zero leaves plain
    // free-space propagation.
    const double q2 = 1.0 / (lambda * lambda) - cut * cut;
    if (!(q2 > 0.0))
        return std::nullopt;
    const cd mu = (1.0 + g) / (1.0 - g) * inverse / std::sqrt(q2);
    const cd eps = lambda * lambda * (inverse2 + cut * cut) / mu;
    if (!std::isfinite(eps.real()) || !std::isfinite(eps.imag()) || !std::isfinite(mu.real()) ||
        !std::isfinite(mu.imag()))
        return std::nullopt;
    return std::pair{eps, mu};
}

} // namespace

// GateWeight takes this fraction to either side of the half-amplitude point: at 0.45 the gate is
// flat to 0.05 of the span from its centre and zero from 0.95. The values stay below 0.5 so that a
// flat top remains.
double GateEdgeFraction(int shape) {
    switch (shape) {
    case 0:
        return 0.45;
    case 1:
        return 0.3;
    case 2:
        return 0.15;
    default:
        return 0.05;
    }
}

std::vector<double> GateSmearOfDelay(const CFreqList& frequencies, int n, double centreS,
                                     double spanS, int shape, double offsetS) {
    n = std::clamp(n, 0, frequencies.GetSize());
    std::vector<double> smear(static_cast<std::size_t>(n), 0.0);
    const std::optional<double> df = LinearStep(frequencies, n);
    if (!df || !(spanS > 0.0))
        return smear;
    const auto size = static_cast<std::size_t>(n);
    const double period = 1.0 / *df;
    const double fraction = GateEdgeFraction(shape);
    std::vector<cd> turn(size); // e^(j 2 pi m / n)
    for (std::size_t m = 0; m < size; ++m)
        turn[m] = std::polar(1.0, kTwoPi * static_cast<double>(m) / static_cast<double>(n));
    std::vector<cd> x(size);
    for (std::size_t i = 0; i < size; ++i)
        x[i] = std::polar(1.0, -kTwoPi * *df * static_cast<double>(i) * (centreS + offsetS));
    // The sweep's response at the transform's n times, the later half taken before 0.
    std::vector<cd> h(size);
    // The turn index i·k mod n is stepped, not divided: these two loops are the rule's cost.
    for (std::size_t k = 0; k < size; ++k) {
        cd sum = 0.0;
        for (std::size_t i = 0, at = 0; i < size; ++i) {
            sum += x[i] * turn[at];
            // Both at and k are below size, so one subtraction is enough to wrap. For n = 5 and k
            // = 3 the index runs 0, 3, 1, 4, 2.
            at += k;
            if (at >= size)
                at -= size;
        }
        double t = static_cast<double>(k) * period / static_cast<double>(n);
        if (k >= (size + 1) / 2)
            t -= period;
        h[k] = sum / static_cast<double>(n) * GateWeight(t, centreS, period, spanS, fraction);
    }
    for (std::size_t m = 0; m < size; ++m) {
        cd sum = 0.0;
        for (std::size_t k = 0, at = 0; k < size; ++k) {
            sum += h[k] * std::conj(turn[at]);
            at += m;
            if (at >= size)
                at -= size;
        }
        // Without the gate, sum would equal x[m] apart from rounding and the smear would be zero.
        // x[m] has magnitude 1, so the division is well defined.
        smear[m] = std::abs(sum / x[m] - 1.0);
    }
    return smear;
}

std::vector<bool> GateSmearedPoints(const CData& reflection, const CData& transmission,
                                    const CData& permittivity, const CData& permeability,
                                    const SlabGeometry& geometry, double gateSpanNs, int shape,
                                    const std::vector<double>& centresS) {
    const int n = std::min({geometry.count, geometry.frequencies.GetSize(), reflection.GetSize(),
                            transmission.GetSize(), permittivity.GetSize(),
                            permeability.GetSize()});
    std::vector<bool> marked(static_cast<std::size_t>(std::max(n, 0)), false);
    const std::optional<double> df = LinearStep(geometry.frequencies, n);
    const double span = gateSpanNs * 1e-9;
    const double d = geometry.thickness;
    if (!df || !(span > 0.0) || !(d > 0.0) || span * *df * (n - 1) >= 2.0 * (n - 1))
        return marked; // no linear sweep to gate, or a gate that passes every response whole
    const double c = geometry.constants.speedOfLight;
    const CFreqList& f = geometry.frequencies;
    // The sample's slowest response: its round trip at the largest index solved.
    double index = 0.0;
    // Conj turns the stored positive losses into the kernel's sign. If no solved point gives a
    // positive index, there is no echo delay to test and nothing is marked.
    for (int i = 0; i < n; ++i) {
        if (!IsUnsolvedMark(permittivity[i]) && !IsUnsolvedMark(permeability[i]))
            index = std::max(index, std::sqrt(Std(Conj(permittivity[i])) *
                                              Std(Conj(permeability[i])))
                                        .real());
    }
    if (!(index > 0.0))
        return marked;
    const double step = 1.0 / (n * *df); // the transform's time grid
    const double roundTrip = 2.0 * d * index / c;
    std::vector<double> smear(static_cast<std::size_t>(n), 0.0);
    std::vector<double> centres = centresS;
    // Each distinct centre costs four transforms quadratic in n, so repeated centres are dropped
    // first.
    std::sort(centres.begin(), centres.end());
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    for (double centre : centres) {
        for (double offset : {0.0, step / 2.0, roundTrip, roundTrip + step / 2.0}) {
            const std::vector<double> s = GateSmearOfDelay(f, n, centre, span, shape, offset);
            for (std::size_t i = 0; i < s.size(); ++i)
                smear[i] = std::max(smear[i], s[i]);
        }
    }
    // The smear comes from neighbouring readings too, so a dip is moved by a share of the largest
    // one near it: at a smear of 0.01, a reading of 0.05 beside 0.8 moves by 0.008, not 0.0005.
    const auto largestNear = [&](const CData& r, int i) {
        double largest = 0.0;
        for (int j = 0; j < n; ++j)
            if (std::abs(f[j] - f[i]) <= 1.0 / span)
                largest = std::max(largest, CComplex::Abs(r[j]));
        return largest;
    };
    const cd quarter[] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
    for (int i = 0; i < n; ++i) {
        if (IsUnsolvedMark(permittivity[i]) || IsUnsolvedMark(permeability[i]))
            continue;
        const double fc = geometry.cutoff;
        const double lambda = c / f[i];
        cd inverse = std::sqrt(Std(Conj(permittivity[i])) * Std(Conj(permeability[i])) /
                                   (lambda * lambda) -
                               (fc / c) * (fc / c));
        if (inverse.real() < 0.0)
            inverse = -inverse;
        // The phase comes from the stored material, so SolveAt returns to the branch that material
        // lies on, for the base and for the moved readings alike. Otherwise a small move across
        // the logarithm's cut would look like a jump in e and u.
        const double phase = kTwoPi * d * inverse.real();
        const cd r = Std(reflection[i]);
        const cd t = Std(transmission[i]);
        const auto base = SolveAt(r, t, d, f[i], fc, c, phase);
        const auto k = static_cast<std::size_t>(i);
        if (!base) {
            continue; // not a point this closed form reads; the model's own solution stands
        }
        const double moveR = smear[k] * largestNear(reflection, i);
        const double moveT = smear[k] * largestNear(transmission, i);
        double worst = 0.0;
        for (const cd a : quarter) {
            for (const cd b : quarter) {
                const auto moved = SolveAt(r + moveR * a, t + moveT * b, d, f[i], fc, c, phase);
                // A value of 1 lies far above the tolerance, and worst never falls again, so the
                // point ends up marked although the break leaves only the inner loop.
                if (!moved) {
                    worst = 1.0;
                    break;
                }
                // Changes are taken from the closed form's own base, not from the stored material,
                // so a difference between the two solutions does not count as smear.
                const cd de = moved->first - base->first;
                const cd du = moved->second - base->second;
                worst = std::max({worst, std::abs(de.real()), std::abs(de.imag()),
                                  std::abs(du.real()), std::abs(du.imag())});
            }
        }
        marked[k] = worst > kGateSmearTolerance;
    }
    return marked;
}

} // namespace velloran::engine
