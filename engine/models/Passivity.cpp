// Gain beyond the uncertainty of the measurement: the first-order error of the solved material
// through the derivatives of the forward model that the model inverted.

#include "engine/models/Passivity.h"

#include "engine/models/SlabKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran::engine {
namespace {
constexpr double kRelativeStep = 1e-6;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// The two measured quantities a model inverts, as functions of eps and mu (kernel sign).
struct Observed {
    CComplex first;
    CComplex second;
};

Observed Forward(const SlabGeometry& g, double f, CComplex eps, CComplex mu, SolvedFrom from,
                 CComplex backing) {
    const double d = g.thickness;
    const double fc = g.cutoff;
    switch (from) {
    case SolvedFrom::SlabPair:
        return {ComputeSlabS11(g.constants, d, fc, f, eps, mu),
                ComputeSlabS21(g.constants, d, fc, f, eps, mu)};
    case SolvedFrom::Transmission:
        return {CComplex(), ComputeSlabS21(g.constants, d, fc, f, eps, mu)};
    case SolvedFrom::BackedReflection:
        return {ComputeBackedSlabReflection(g.constants, backing, d, fc, f, eps, mu), CComplex()};
    case SolvedFrom::TwoThicknesses:
    default: {
        const CComplex shorted(-1.0, 0.0);
        return {ComputeBackedSlabReflection(g.constants, shorted, d, fc, f, eps, mu),
                ComputeBackedSlabReflection(g.constants, shorted, 2.0 * d, fc, f, eps, mu)};
    }
    }
}

// d(observed)/dz by a central difference; the forward models are analytic in eps and mu, so a
// real step gives the complex derivative.
Observed Derivative(const SlabGeometry& g, double f, CComplex eps, CComplex mu, SolvedFrom from,
                    CComplex backing, bool ofMu) {
    const CComplex z = ofMu ? mu : eps;
    const double h = kRelativeStep * std::max(1.0, CComplex::Abs(z));
    const CComplex up = CComplex::Add(z, CComplex(h, 0.0));
    const CComplex down = CComplex::Sub(z, CComplex(h, 0.0));
    const Observed a =
        ofMu ? Forward(g, f, eps, up, from, backing) : Forward(g, f, up, mu, from, backing);
    const Observed b =
        ofMu ? Forward(g, f, eps, down, from, backing) : Forward(g, f, down, mu, from, backing);
    return {CComplex::Sub(a.first, b.first) * (0.5 / h),
            CComplex::Sub(a.second, b.second) * (0.5 / h)};
}

double OrInfinite(double value) {
    return std::isfinite(value) ? value : kInfinite;
}

} // namespace

LossUncertainty ComputeLossUncertainty(const SlabGeometry& geometry, double f, CComplex eps,
                                       CComplex mu, SolvedFrom from, CComplex backing,
                                       const MeasurementUncertainty& uncertainty) {
    const double dR = uncertainty.reflection;
    const double dT = uncertainty.transmission;
    const Observed byEps = Derivative(geometry, f, eps, mu, from, backing, false);
    switch (from) {
    case SolvedFrom::Transmission:
        return {OrInfinite(dT / CComplex::Abs(byEps.second)), 0.0};
    case SolvedFrom::BackedReflection:
        return {OrInfinite(dR / CComplex::Abs(byEps.first)), 0.0};
    default:
        break;
    }
    // Two quantities, two unknowns: the inverse of the Jacobian [[a, b], [c, d]] maps the
    // measured moves onto eps and mu.
    const Observed byMu = Derivative(geometry, f, eps, mu, from, backing, true);
    const CComplex a = byEps.first, b = byMu.first, c = byEps.second, d = byMu.second;
    const double det = CComplex::Abs(CComplex::Sub(a * d, b * c));
    const double first = dR;
    const double second = from == SolvedFrom::SlabPair ? dT : dR;
    return {OrInfinite((CComplex::Abs(d) * first + CComplex::Abs(b) * second) / det),
            OrInfinite((CComplex::Abs(c) * first + CComplex::Abs(a) * second) / det)};
}

int MarkActivePoints(CData& eps, CData& mu, const SlabGeometry& geometry, SolvedFrom from,
                     const CData* backing, const MeasurementUncertainty& uncertainty) {
    const int n =
        std::min({geometry.count, geometry.frequencies.GetSize(), eps.GetSize(), mu.GetSize(),
                  backing != nullptr ? backing->GetSize() : geometry.count});
    int marked = 0;
    for (int i = 0; i < n; ++i) {
        const CComplex e = eps[i];
        const CComplex u = mu[i];
        // Only a loss below zero needs the uncertainty; most points have none.
        if (IsUnsolvedMark(e) || IsUnsolvedMark(u) || !(e.im < 0.0 || u.im < 0.0)) {
            continue;
        }
        const CComplex load = backing != nullptr ? (*backing)[i] : CComplex(-1.0, 0.0);
        const LossUncertainty loss = ComputeLossUncertainty(
            geometry, geometry.frequencies[i], Conj(e), Conj(u), from, load, uncertainty);
        if (e.im < -loss.eps || u.im < -loss.mu) {
            eps[i] = kUnsolvedPoint;
            mu[i] = kUnsolvedPoint;
            ++marked;
        }
    }
    return marked;
}

} // namespace velloran::engine
