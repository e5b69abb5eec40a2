/*
 * Undoes two errors of sample mounting. On the measured reflections, the turn of S22/S11 over
 * frequency gives the sample's offset, and both arrays are rotated by it in place. On the stored
 * results, the permittivity and permeability of the sample alone are solved from those of the line
 * filled by sample and air gaps together. Both air-gap functions share the same per-point
 * formulas, and a cutoff of exactly 0 selects the coaxial ones.
 */
#include "engine/models/Corrections.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/KernelConstants.h"
#include "engine/models/ReferencePlane.h"
#include "engine/models/SlabGeometry.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {
using namespace complex_ops;

namespace {
constexpr double kPhaseStepLimit = 0.39269908169872375; // pi/8
constexpr double kReflectionFloor = 0.2;

// Log ratios of the radial layers: l1 for both gaps together, l2 for the sample, l3 for the whole
// line, so l1 + l2 = l3.
struct GapLogs {
    double l1;
    double l2;
    double l3;
};

GapLogs CoaxLogs(double d1, double d4, double d2, double d3) {
    return {std::log(d2 / d1) + std::log(d4 / d3), std::log(d3 / d2), std::log(d4 / d1)};
}

// Stored permittivity (losses positive) of the sample itself from the gap-filled line's.
CComplex GapPermittivity(CComplex e, double fc, const GapLogs& g, double b, double d) {
    if (fc == 0.0) {
        const double ec = e.re * g.l2 / (g.l3 - e.re * g.l1);
        const double tan = e.im / e.re;
        const double ecc = ec * tan * g.l3 / (g.l3 - g.l1 * e.re * (1.0 + tan * tan));
        return {ec, ecc};
    }
    // Gap and sample are capacitances in series across b. With b = 10, d = 9 and e' = 5, w is 5
    // and the sample's e' is 9; the loss is scaled by b d / (w w), here 3.6.
    const double w = b - (b - d) * e.re;
    const double ec = e.re * d / w;
    return {ec, b * e.im * (ec / e.re) / w};
}

CComplex GapPermeability(CComplex u, double fc, const GapLogs& g, double b, double d) {
    if (fc == 0.0) {
        // The gaps' and the sample's inductances add in series along the radius, so the line's
        // u' is (L1 + L2 u')/L3 and the sample's follows by solving that for it.
        return {(u.re * g.l3 - g.l1) / g.l2, u.im * g.l3 / g.l2};
    }
    return {(b * u.re - (b - d)) / d, b * u.im / d};
}

// Guided propagation per unit length, up to the constant 2 pi / c.
double Guided(double f, double fc) {
    return f * std::sqrt(1.0 - (fc / f) * (fc / f));
}
} // namespace

void AdjustSamplePosition(const LineConstants& constants, CData& s11, CData& s22,
                          const CFreqList& frequencies, double fc, int count) {
    const int n = std::min({count, s11.GetSize(), s22.GetSize(), frequencies.GetSize()});
    if (n < 1) {
        return;
    }
    const CComplex* a = s11.GetData();
    const CComplex* b = s22.GetData();
    auto ratio = [&](int k) { return Div(b[k], a[k]); };
    auto smaller = [&](int k) { return Abs(b[k]) > Abs(a[k]) ? Abs(a[k]) : Abs(b[k]); };

    // Stays at the last point when no earlier one reflects enough; the second loop then has no
    // points and nothing moves.
    int k0 = n - 1;
    for (int k = 0; k < n - 1; ++k) {
        if (smaller(k) > kReflectionFloor) {
            k0 = k;
            break;
        }
    }
    const CComplex r0 = ratio(k0);
    const double* f = frequencies.GetData();
    for (int k = k0 + 1; k <= n - 2; ++k) {
        const double phi = Arg(Div(r0, ratio(k)));
        if (smaller(k) >= kReflectionFloor && std::abs(phi) > kPhaseStepLimit) {
            // The planes move apart by four offsets, -2 for S11 and +2 for S22, hence the quarter.
            const double offset = phi / (Guided(f[k], fc) - Guided(f[k0], fc)) *
                                  constants.speedOfLight / constants.airVelocityFactor * 0.25 /
                                  kTwoPi;
            RotateReferencePlane(constants, s11, s11, -2.0 * offset, fc, frequencies, n);
            RotateReferencePlane(constants, s22, s22, 2.0 * offset, fc, frequencies, n);
            return;
        }
    }
}

void CorrectAirGapPermittivity(CData& permittivity, double fc, int count, double d1, double d4,
                               double b, double d2, double d3, double d) {
    const int n = std::min(count, permittivity.GetSize());
    // With waveguide arguments these may be infinite or NaN, which does no harm because they are
    // read only when fc is 0.
    const GapLogs logs = CoaxLogs(d1, d4, d2, d3);
    for (int i = 0; i < n; ++i) {
        CComplex& e = permittivity[i];
        if (!IsUnsolvedMark(e)) {
            e = GapPermittivity(e, fc, logs, b, d);
        }
    }
}

void CorrectAirGap(CData& permittivity, CData& permeability, double fc, int count, double d1,
                   double d4, double b, double d2, double d3, double d) {
    const int n = std::min({count, permittivity.GetSize(), permeability.GetSize()});
    const GapLogs logs = CoaxLogs(d1, d4, d2, d3);
    for (int i = 0; i < n; ++i) {
        CComplex& e = permittivity[i];
        CComplex& u = permeability[i];
        // A mark in either value leaves both as stored, so a point is corrected as a pair or not
        // at all.
        if (IsUnsolvedMark(e) || IsUnsolvedMark(u)) {
            continue;
        }
        e = GapPermittivity(e, fc, logs, b, d);
        u = GapPermeability(u, fc, logs, b, d);
    }
}

} // namespace velloran::engine
