/*
 * Turns a material's eps and mu into the reflection and transmission of a slab. The incidence
 * angle gives the refracted wave, which gives the interface reflection and the transmission term;
 * SlabS11 and SlabS21 combine those two, and the backed case cascades the result with a load.
 * Nothing is kept between calls, so each result depends on its arguments alone.
 */
#include "engine/models/SlabKernels.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/KernelConstants.h"
#include "engine/models/TwoPortKernels.h"

#include <cmath>

namespace velloran::engine {
using namespace complex_ops;

namespace {
// The guide's mode as a plane wave meeting the slab at sin(theta_i) = fc / f.
ModeAngles Incidence(double fc, double f) {
    // r is the cosine of the angle: fc / f = 0.6 gives r = 0.8 and an angle of 0.6435 rad. Below
    // cutoff the root is NaN.
    const double r = std::sqrt(1.0 - std::pow(fc / f, 2.0));
    const double thetaI = kKernelHalfPi - std::asin(r);
    return {CComplex::SinMod2Pi(thetaI), CComplex::CosMod2Pi(thetaI)};
}

// The refracted wave in the material: its index sqrt(mu eps) and cos(theta_t).
struct Refraction {
    CComplex index;
    CComplex cosT;
};

// Snell's law with a complex angle: a lossy material makes both the index and cos(theta_t)
// complex.
Refraction Refract(double sinIncidence, CComplex eps, CComplex mu) {
    const CComplex index = Sqrt(Mul(mu, eps));
    const CComplex thetaT = Asin(Div(CComplex(sinIncidence, 0.0), index));
    return {index, Cos(thetaT.re, thetaT.im)};
}

// Without cutoff both cosines are practically 1, so eps = 4, mu = 1 gives z = 0.5 and a reflection
// of (0.5 - 1) / (0.5 + 1) = -1/3.
CComplex InterfaceReflection(const ModeAngles& a, const Refraction& r, CComplex eps, CComplex mu) {
    const CComplex z = Sqrt(Div(mu, eps)) * a.cosIncidence;
    return Div(Sub(z, r.cosT), Add(z, r.cosT));
}

// In the kernel sign a lossy index has a negative imaginary part, so -j p has a negative real part
// and the wave decays with d. Positive losses passed in here would make it grow.
CComplex SlabTransmission(const LineConstants& constants, const Refraction& r, double f, double d) {
    const double k = kKernelTwoPi * f * d / constants.speedOfLight;
    const CComplex p = Mul(r.index * k, r.cosT);
    return Exp(Mul(Make(0.0, -1.0), p));
}
} // namespace

CComplex ComputeInterfaceReflection(double fc, double f, CComplex eps, CComplex mu) {
    const ModeAngles a = Incidence(fc, f);
    return InterfaceReflection(a, Refract(a.sinIncidence, eps, mu), eps, mu);
}

CComplex ComputeSlabTransmission(const LineConstants& constants, double fc, double f, CComplex eps,
                                 CComplex mu, double d) {
    const ModeAngles a = Incidence(fc, f);
    return SlabTransmission(constants, Refract(a.sinIncidence, eps, mu), f, d);
}

SlabTerms ComputeSlabTerms(const LineConstants& constants, double fc, double f, CComplex eps,
                           CComplex mu, double d) {
    return ComputeSlabTerms(constants, Incidence(fc, f), f, eps, mu, d);
}

ModeAngles ComputeModeAngles(double fc, double f) {
    return Incidence(fc, f);
}

SlabTerms ComputeSlabTerms(const LineConstants& constants, const ModeAngles& angles, double f,
                           CComplex eps, CComplex mu, double d) {
    const Refraction r = Refract(angles.sinIncidence, eps, mu);
    return {InterfaceReflection(angles, r, eps, mu), SlabTransmission(constants, r, f, d)};
}

// Closed sum of the echoes between the two faces. For gamma = -1/3 and a quarter wave, t = -j, it
// gives (-2/3) / (10/9) = -0.6; for a half wave, t = -1, the faces cancel and it is 0.
CComplex SlabS11(CComplex gamma, CComplex t) {
    const CComplex t2 = Mul(t, t);
    const CComplex d = 1.0 - Mul(Mul(gamma, gamma), t2);
    return Div(Mul(gamma, 1.0 - t2), d);
}

// The same quarter-wave slab gives -0.8j here, and 0.6^2 + 0.8^2 = 1 as a lossless slab must.
CComplex SlabS21(CComplex gamma, CComplex t) {
    const CComplex g2 = Mul(gamma, gamma);
    const CComplex d = 1.0 - Mul(g2, Mul(t, t));
    return Div(Mul(t, 1.0 - g2), d);
}

CComplex ComputeSlabS11(const LineConstants& constants, double d, double fc, double f, CComplex eps,
                        CComplex mu) {
    return SlabS11(ComputeInterfaceReflection(fc, f, eps, mu),
                   ComputeSlabTransmission(constants, fc, f, eps, mu, d));
}

CComplex ComputeSlabS21(const LineConstants& constants, double d, double fc, double f, CComplex eps,
                        CComplex mu) {
    return SlabS21(ComputeInterfaceReflection(fc, f, eps, mu),
                   ComputeSlabTransmission(constants, fc, f, eps, mu, d));
}

CComplex ComputeBackedSlabReflection(const LineConstants& constants, CComplex loadGamma, double d,
                                     double fc, double f, CComplex eps, CComplex mu) {
    const CComplex s11 = ComputeSlabS11(constants, d, fc, f, eps, mu);
    const CComplex s21 = ComputeSlabS21(constants, d, fc, f, eps, mu);
    CComplex r11, r21, r12, r22;
    // The slab is symmetric and reciprocal, so s11 and s21 each serve both directions. The load
    // enters as a two-port that transmits nothing, which leaves r11 as the only result of use.
    CascadeTwoPorts(s11, s21, s21, s11, loadGamma, Make(0.0, 0.0), Make(0.0, 0.0), Make(0.0, 0.0),
                    r11, r21, r12, r22);
    return r11;
}

} // namespace velloran::engine
