/*
 * Decides which multiple of a full turn the phase through a slab belongs to, using one NRW
 * inversion of the measured data as reference. The constructor runs that inversion; Through turns
 * a solved point of it into a propagation term, and Holds, NonMagnetic and FirstDecided all build
 * on Through.
 */
#include "engine/models/TransmissionBranch.h"

#include "engine/models/Nrw.h"

#include <cmath>

namespace velloran::engine {

namespace {
constexpr double kTwoPi = 6.28318530717958;
// Neighbouring branches lie 2 pi, about 6.28, apart in phase, so this limit cannot take one for
// another.
constexpr double kSameBranch = 0.25; // radians and nepers of propagation apart

bool IsSolved(CComplex z) {
    return std::isfinite(z.re) && std::isfinite(z.im) && !IsUnsolvedMark(z);
}
} // namespace

TransmissionBranch::TransmissionBranch(const CData& reflection, const CData& transmission,
                                       const SlabGeometry& geometry,
                                       const InitialEstimate& estimate)
    : frequencies_(geometry.frequencies), thickness_(geometry.thickness), cutoff_(geometry.cutoff),
      constants_(geometry.constants) {
    InitialEstimate start = estimate;
    // An estimate that was not verified must not steer the inversion, so the default one replaces
    // it.
    if (!estimate.estimateVerified) {
        start = InitialEstimate{};
    }
    inversion_ = CalculateNrwModel(reflection, transmission, geometry, start, {});
}

// Returns j beta d, with eps standing for the product of eps and mu in the kernel sign. For beta d
// = 2 - j0.1 the result is 0.1 + j2: 0.1 neper of loss and 2 radians of phase.
CComplex TransmissionBranch::Propagation(int i, CComplex eps) const {
    const double omega = kTwoPi * frequencies_[i];
    const double k2 = omega * omega * constants_.mu0 * constants_.eps0;
    const double kc = kTwoPi * cutoff_ / constants_.speedOfLight;
    const CComplex beta = CComplex::Sqrt(CComplex(eps.re * k2 - kc * kc, eps.im * k2));
    const CComplex bd = beta * thickness_;
    return CComplex(-bd.im, bd.re);
}

std::optional<CComplex> TransmissionBranch::Through(int i) const {
    if (i < 0 || i >= inversion_.permittivity.GetSize() || i >= inversion_.permeability.GetSize()) {
        return std::nullopt;
    }
    const CComplex e = inversion_.permittivity[i];
    const CComplex u = inversion_.permeability[i];
    if (!IsSolved(e) || !IsSolved(u)) {
        return std::nullopt;
    }
    // The inversion stores losses as positive; the conjugates restore the sign Propagation
    // expects.
    const CComplex p = Propagation(i, CComplex::Mul(Conj(e), Conj(u)));
    if (!std::isfinite(p.re) || !std::isfinite(p.im)) {
        return std::nullopt;
    }
    return p;
}

bool TransmissionBranch::Holds(int i, CComplex eps) const {
    const std::optional<CComplex> through = Through(i);
    // An undecided point gives false, just as a different branch does.
    return through && CComplex::Abs(CComplex::Sub(Propagation(i, eps), *through)) < kSameBranch;
}

std::optional<CComplex> TransmissionBranch::NonMagnetic(int i) const {
    const std::optional<CComplex> through = Through(i);
    if (!through) {
        return std::nullopt;
    }
    // j beta d = through: beta^2 = -(through / d)^2 = eps k^2 - kc^2.
    const double omega = kTwoPi * frequencies_[i];
    const double k2 = omega * omega * constants_.mu0 * constants_.eps0;
    const double kc = kTwoPi * cutoff_ / constants_.speedOfLight;
    const CComplex b = CComplex::Div(*through, CComplex(thickness_, 0.0));
    const CComplex b2 = CComplex::Mul(b, b);
    // Inverts Propagation with mu = 1, so eps comes back in the kernel sign. With kc = 0, k2 = 4
    // and b = j4, b2 is -16 and eps is 4.
    return CComplex((kc * kc - b2.re) / k2, -b2.im / k2);
}

std::optional<int> TransmissionBranch::FirstDecided() const {
    for (int i = 0; i < inversion_.permittivity.GetSize(); ++i) {
        if (Through(i)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace velloran::engine
