#include "engine/models/Precision.h"

#include "engine/models/FastTransmission.h"
#include "engine/models/Nrw.h"
#include "engine/models/ReferencePlane.h"
#include "engine/models/TransmissionBranch.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velloran::engine {

namespace {
constexpr double kTwoPi = 6.28318530717958;
constexpr double kNoCutoffWavelength = 1e10; // m; kc is then 6.28e-10 1/m
constexpr int kPassLimit = 50;
constexpr double kTarget = 1e-8; // |F1| + |F2| of a solved point
constexpr double kStep = 1e-8;   // difference step in e' and e''
constexpr double kFarExponent = 100.0;
constexpr double kNearExponent = 1e-10;

// What the residual needs of one point besides the material.
struct PointTerms {
    double kc2;        // kc^2
    double materialK2; // omega^2 mu0 eps0
    CComplex beta0;    // empty-guide propagation constant
    CComplex air;      // exp(-2j b0 (L - d)): both air sections
    CComplex measured; // S21 S12 - S11 S22
    double d;
};

PointTerms Terms(const PrecisionSetup& setup, double f, CComplex s11, CComplex s21, CComplex s12,
                 CComplex s22) {
    const LineConstants& k = setup.constants;
    const double kc = kTwoPi / setup.cutoffWavelength;
    const double omega = kTwoPi * f;
    const double c = k.speedOfLight;
    PointTerms t;
    t.kc2 = kc * kc;
    t.materialK2 = omega * omega * k.mu0 * k.eps0;
    t.beta0 = CComplex::Sqrt(CComplex(omega * omega / (c * c) - kc * kc, 0.0));
    const double root = std::sqrt(k.mu0 * k.eps0);
    // The air around the sample: the phase constant the reference-plane rotations move planes
    // by, so that this model and those rotated into the others agree on one measurement.
    const double b0 =
        std::sqrt(1.0 - std::pow(kc / (omega * root), 2.0)) * omega * root / k.airVelocityFactor;
    t.air = CComplex::Exp(CComplex(0.0, -2.0 * b0 * (setup.holderLength - setup.thickness)));
    t.measured = CComplex::Sub(CComplex::Mul(s21, s12), CComplex::Mul(s11, s22));
    t.d = setup.thickness;
    return t;
}

CComplex ResidualWith(const PointTerms& t, CComplex gamma, CComplex trans) {
    const CComplex t2 = CComplex::Mul(trans, trans);
    const CComplex g2 = CComplex::Mul(gamma, gamma);
    const CComplex ratio = CComplex::Div(CComplex::Sub(t2, g2), 1.0 - CComplex::Mul(t2, g2));
    return CComplex::Sub(t.measured, CComplex::Mul(t.air, ratio));
}

// The residual of an electrically long sample. A passive material's T has a modulus of at
// most one however long the sample, so it is used as it is and the true material stays a
// root; only a growing exponent, which would overflow, has its ratio written in 1/T instead:
// (T^2 - G^2)/(1 - T^2 G^2) = (1 - G^2 / T^2)/(1 / T^2 - G^2).
CComplex FarResidual(const PointTerms& t, CComplex gamma, CComplex exponent) {
    if (exponent.re <= 0.0) {
        return ResidualWith(t, gamma, CComplex::Exp(exponent));
    }
    const CComplex inverse = CComplex::Exp(CComplex(-exponent.re, -exponent.im));
    const CComplex u2 = CComplex::Mul(inverse, inverse);
    const CComplex g2 = CComplex::Mul(gamma, gamma);
    const CComplex ratio = CComplex::Div(1.0 - CComplex::Mul(g2, u2), CComplex::Sub(u2, g2));
    return CComplex::Sub(t.measured, CComplex::Mul(t.air, ratio));
}

// F1 (no guard on T) and F2 (T guarded against a vanishing exponent) at one material; beyond
// 100 radians both keep the true material a root without overflowing.
struct Residuals {
    double f1;
    double f2;
};

Residuals Evaluate(const PointTerms& t, double epsReal, double epsImag) {
    const CComplex eps(epsReal, -epsImag);
    const CComplex beta =
        CComplex::Sqrt(CComplex(eps.re * t.materialK2 - t.kc2, eps.im * t.materialK2));
    const CComplex gamma =
        CComplex::Div(CComplex::Sub(t.beta0, beta), CComplex::Add(t.beta0, beta));
    const CComplex exponent = CComplex::Mul(CComplex(0.0, -1.0), beta * t.d);
    const double size = CComplex::Abs(beta * t.d);
    if (size > kFarExponent) {
        // A fixed T of 1e8 + 1e8j here made F2 no residual at all past some 16 turns: Newton
        // then marked the point or walked to a shorter branch that passed every check.
        const CComplex far = FarResidual(t, gamma, exponent);
        return {far.re, far.im};
    }
    const CComplex trans = CComplex::Exp(exponent);
    const CComplex plain = ResidualWith(t, gamma, trans);
    if (size < kNearExponent) {
        return {plain.re, ResidualWith(t, gamma, CComplex(0.0, 0.0)).im};
    }
    return {plain.re, plain.im};
}

struct Jacobian {
    double j11, j12, j21, j22; // dF1/de', dF1/de'', dF2/de', dF2/de''
};

Jacobian Differentiate(const PointTerms& t, double er, double ei, double h) {
    const Residuals rp = Evaluate(t, er + h, ei);
    const Residuals rm = Evaluate(t, er - h, ei);
    const Residuals ip = Evaluate(t, er, ei + h);
    const Residuals im = Evaluate(t, er, ei - h);
    return {(rp.f1 - rm.f1) * 0.5 / h, (ip.f1 - im.f1) * 0.5 / h, (rp.f2 - rm.f2) * 0.5 / h,
            (ip.f2 - im.f2) * 0.5 / h};
}

// The reflection at the sample's faces from S11 S22 (both at the reference planes), which
// does not depend on where the sample sits: both air sections turn it by the air beside the
// sample, airLength metres in all. The distance only picks the sign, that of rotated11 (S11
// moved by it); the transmission term and its branch are the same for either sign, so a
// distance entered some millimetres off moves neither the start nor the branch.
CData FaceReflection(const LineConstants& constants, const CData& s11, const CData& s22,
                     const CData& rotated11, double airLength, double fc,
                     const CFreqList& frequencies, int n) {
    CData faces;
    faces.SetSize(n);
    for (int i = 0; i < n; ++i) {
        faces[i] = CComplex::Mul(s11[i], s22[i]);
    }
    RotateReferencePlane(constants, faces, faces, 2.0 * airLength, fc, frequencies, n);
    for (int i = 0; i < n; ++i) {
        const CComplex root = CComplex::Sqrt(faces[i]);
        const CComplex near = rotated11[i];
        faces[i] =
            root.re * near.re + root.im * near.im < 0.0 ? CComplex(-root.re, -root.im) : root;
    }
    return faces;
}

} // namespace

double PrecisionResidualReal(const PrecisionSetup& setup, double f, double epsReal, double epsImag,
                             CComplex s11, CComplex s21, CComplex s12, CComplex s22) {
    return Evaluate(Terms(setup, f, s11, s21, s12, s22), epsReal, epsImag).f1;
}

double PrecisionResidualImag(const PrecisionSetup& setup, double f, double epsReal, double epsImag,
                             CComplex s11, CComplex s21, CComplex s12, CComplex s22) {
    return Evaluate(Terms(setup, f, s11, s21, s12, s22), epsReal, epsImag).f2;
}

double PrecisionDerivRealEpsReal(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22) {
    return (PrecisionResidualReal(setup, f, epsReal + h, epsImag, s11, s21, s12, s22) -
            PrecisionResidualReal(setup, f, epsReal - h, epsImag, s11, s21, s12, s22)) *
           0.5 / h;
}

double PrecisionDerivRealEpsImag(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22) {
    return (PrecisionResidualReal(setup, f, epsReal, epsImag + h, s11, s21, s12, s22) -
            PrecisionResidualReal(setup, f, epsReal, epsImag - h, s11, s21, s12, s22)) *
           0.5 / h;
}

double PrecisionDerivImagEpsReal(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22) {
    return (PrecisionResidualImag(setup, f, epsReal + h, epsImag, s11, s21, s12, s22) -
            PrecisionResidualImag(setup, f, epsReal - h, epsImag, s11, s21, s12, s22)) *
           0.5 / h;
}

double PrecisionDerivImagEpsImag(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22) {
    return (PrecisionResidualImag(setup, f, epsReal, epsImag + h, s11, s21, s12, s22) -
            PrecisionResidualImag(setup, f, epsReal, epsImag - h, s11, s21, s12, s22)) *
           0.5 / h;
}

void MultiplyMatrixVector2(const double matrix[2][2], const double vector[2], double output[2]) {
    const double r0 = matrix[0][0] * vector[0] + matrix[0][1] * vector[1];
    const double r1 = matrix[1][0] * vector[0] + matrix[1][1] * vector[1];
    output[0] = r0;
    output[1] = r1;
}

PrecisionResult CalculatePrecisionModel(const CData& s11, const CData& s21, const CData& s12,
                                        const CData& s22, const SlabGeometry& geometry,
                                        const PrecisionHolder& holder, InitialEstimate& estimate,
                                        const ConfirmEstimate& confirm) {
    const CFreqList& frequencies = geometry.frequencies;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    const LineConstants& constants = geometry.constants;
    PrecisionResult out;
    out.cutoffWavelength = kNoCutoffWavelength;
    if (fc != 0.0) {
        out.cutoffWavelength = constants.speedOfLight / fc;
    }
    const PrecisionSetup setup{thickness, holder.holderLength, out.cutoffWavelength, constants};
    const int n = std::max(0, std::min({geometry.count, frequencies.GetSize(), s11.GetSize(),
                                        s21.GetSize(), s12.GetSize(), s22.GetSize()}));
    CData& result = out.permittivity;
    result.SetSize(n);
    if (n == 0) {
        return out;
    }
    CData rotated11;
    CData rotated21;
    rotated11.SetSize(n);
    rotated21.SetSize(n);
    RotateReferencePlane(constants, s11, rotated11, 2.0 * holder.distanceToSample, fc, frequencies,
                         n);
    RotateReferencePlane(constants, s21, rotated21, holder.holderLength - thickness, fc,
                         frequencies, n);
    const CData faces11 = FaceReflection(constants, s11, s22, rotated11,
                                         holder.holderLength - thickness, fc, frequencies, n);
    if (!estimate.estimateVerified) {
        const CComplex e = EstimateFastPermittivity(faces11, rotated21, geometry);
        estimate.estimateEpsReal = e.re;
        estimate.estimateEpsImag = e.im;
    }
    Confirm(confirm, estimate);
    // An estimate the operator confirmed is the only start of a point besides the last one
    // solved; the model's own gives way to the transmission's material.
    const bool ownEstimate = !estimate.estimateVerified;
    const double startReal = estimate.estimateEpsReal;
    const double startImag = estimate.estimateEpsImag;

    // The transmission decides the branch: the Nicolson-Ross inversion of the same faces gives
    // each point's propagation through the sample, and a root of the residual is the sample's
    // only on that branch. With little of the wave through a lossy, electrically thick sample
    // the residual has a second root, which a start without loss finds as readily as the
    // sample's.
    SlabGeometry faces = geometry;
    faces.count = n;
    InitialEstimate reference = estimate;
    reference.estimateEpsImag = -estimate.estimateEpsImag; // the kernel's sign
    reference.estimateMuReal = 1.0;
    reference.estimateMuImag = 0.0;
    const TransmissionBranch branch(faces11, rotated21, faces, reference);

    double er = startReal;
    double ei = startImag;
    double lastReal = startReal; // the last point solved, or the estimate before the first
    double lastImag = startImag;
    double inverse[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    bool haveInverse = false; // a zero determinant reuses the last inverse formed
    // Newton from (er, ei): whether it met the target.
    auto solve = [&](const PointTerms& t) {
        for (int pass = 0; pass < kPassLimit; ++pass) {
            const Residuals r = Evaluate(t, er, ei);
            if (std::fabs(r.f1) + std::fabs(r.f2) < kTarget) {
                return true;
            }
            if (std::isnan(r.f1) || std::isnan(r.f2)) {
                return false; // no step can mend a residual that is not a number
            }
            const Jacobian j = Differentiate(t, er, ei, kStep);
            const double det = j.j22 * j.j11 - j.j21 * j.j12;
            if (det != 0.0) {
                inverse[0][0] = j.j22 / det;
                inverse[0][1] = -j.j12 / det;
                inverse[1][0] = -j.j21 / det;
                inverse[1][1] = j.j11 / det;
                haveInverse = true;
            } else if (!haveInverse) {
                return false; // no direction to step in
            }
            const double g[2] = {-r.f1, -r.f2};
            double delta[2];
            MultiplyMatrixVector2(inverse, g, delta);
            // A full step from a start some way off can run to 1e5 and beyond, where no root
            // lies: like the fast model, no step moves eps by more than a tenth of its size.
            const double size = std::sqrt(er * er + ei * ei);
            const double step = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1]);
            if (size / 10.0 < step) {
                delta[0] *= 0.1 * size / step;
                delta[1] *= 0.1 * size / step;
            }
            er += delta[0];
            ei += delta[1];
            if (ei < 0.0) {
                ei = -ei;
            }
        }
        const Residuals r = Evaluate(t, er, ei); // the last step may have converged
        return std::fabs(r.f1) + std::fabs(r.f2) < kTarget;
    };
    const double* f = frequencies.GetData();
    for (int i = 0; i < n; ++i) {
        const PointTerms t = Terms(setup, f[i], s11[i], s21[i], s12[i], s22[i]);
        auto accepted = [&](bool solved) {
            return solved && er >= 0.0 && std::sqrt(er * er + ei * ei) < 9999.0 &&
                   branch.Holds(i, CComplex(er, -ei));
        };
        bool ok = accepted(solve(t));
        const std::optional<CComplex> start = ok ? std::nullopt : branch.NonMagnetic(i);
        if (start && ownEstimate) {
            // The last point's root lies on another branch here, or on none: start again from
            // the transmission's own material, losses and all (mu 1).
            er = start->re;
            ei = std::fabs(start->im);
            ok = std::isfinite(er) && std::isfinite(ei) && accepted(solve(t));
        }
        // The last iterate of a point that did not converge is no solution, nor is a negative
        // e', nor a root off the transmission's branch. The next point starts again from the
        // last point solved: the estimate belongs to the first frequency, and after a resonance
        // or a change of sign it lies nearer another root than the sample's, which every later
        // point would then follow.
        if (ok) {
            result[i] = CComplex::Make(er, ei);
            lastReal = er;
            lastImag = ei;
        } else {
            result[i] = kUnsolvedPoint;
            er = lastReal;
            ei = lastImag;
        }
    }
    return out;
}

} // namespace velloran::engine
