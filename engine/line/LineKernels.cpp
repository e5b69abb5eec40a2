/*
 * Computes the reflection and transmission of material slabs in a waveguide from frequency,
 * cutoff, permittivity, permeability and thickness. The mode is turned into an incidence angle,
 * the angle into a face reflection and a one-pass transmission, and those two into the
 * S-parameters of a whole slab. Slabs are then joined as two-ports, for a slab in front of a load
 * and for three layers in a row. The derivatives rerun the full three-layer calculation at shifted
 * values, so they follow a change in the formulas below them. Cutoff and frequency must share one
 * unit, and lengths must match the unit of the speed of light constant.
 */
#include "engine/line/Line.h"

#include <algorithm>
#include <cmath>

namespace {
// Literals of the kernels; the inverse models fit to exactly these.
constexpr double kKernelPi = 3.14159265358979;
constexpr double kKernelHalfPi = 1.570796326794895;
constexpr double kKernelTwoPi = 6.28318530718; // the transmission term's own 2 pi
// Doublings of the difference step before a derivative gives up on a flat function.
constexpr int kMaxStepDoublings = 2100;

struct ModeAngles {
    double sinIncidence;
    double cosIncidence;
};

// The guide's mode as a plane wave meeting the slab at sin(theta_i) = fc / f.
ModeAngles Incidence(double fc, double f) {
    // Real arithmetic: f must lie above fc, since below it the root has a negative argument and
    // gives NaN.
    const double r = std::sqrt(1.0 - std::pow(fc / f, 2.0));
    // The angle has sine fc/f and cosine r. With fc/f = 0.6, r is 0.8, thetaI is 0.6435, and the
    // returned pair is 0.6 and 0.8.
    const double thetaI = kKernelHalfPi - std::asin(r);
    return {CComplex::SinMod2Pi(thetaI), CComplex::CosMod2Pi(thetaI)};
}

// Snell's law for a wave entering from air: the sine inside the slab is sinIncidence / sqrt(mu *
// eps). For sinIncidence 0.6, eps 4 and mu 1 it is 0.3, so the cosine is about 0.954. With lossy
// material the angle is complex, hence the complex Asin and Cos.
CComplex CosRefraction(double sinIncidence, CComplex eps, CComplex mu) {
    const CComplex thetaT = CComplex::Asin(
        CComplex::Div(CComplex(sinIncidence, 0.0), CComplex::Sqrt(CComplex::Mul(mu, eps))));
    return CComplex::Cos(thetaT.re, thetaT.im);
}
} // namespace

CComplex CLine::ComputeInterfaceReflection(double fc, double f, CComplex eps, CComplex mu) const {
    const ModeAngles a = Incidence(fc, f);
    const CComplex cosT = CosRefraction(a.sinIncidence, eps, mu);
    // The slab's impedance relative to air, weighted by the incidence cosine. For eps 4, mu 1 and
    // fc/f = 0.6, z is 0.5 * 0.8 = 0.4 and the reflection is (0.4 - 0.954) / (0.4 + 0.954), about
    // -0.41. With eps = mu = 1 both terms are equal and the reflection is zero.
    const CComplex z = Sqrt(Div(mu, eps)) * a.cosIncidence;
    return Div(Sub(z, cosT), Add(z, cosT));
}

CComplex CLine::ComputeSlabTransmission(double fc, double f, CComplex eps, CComplex mu,
                                        double d) const {
    const ModeAngles a = Incidence(fc, f);
    const CComplex cosT = CosRefraction(a.sinIncidence, eps, mu);
    const double k = kKernelTwoPi * f * d / constants.speedOfLight;
    const CComplex p = Mul(Sqrt(Mul(mu, eps)) * k, cosT);
    // The factor is exp(-j p), so a material whose p has a negative imaginary part attenuates the
    // wave. A zero thickness gives p = 0 and a factor of 1.
    return Exp(Mul(Make(0.0, -1.0), p));
}

// Closed sum of the repeated reflections between the two faces of a slab. For gamma = -0.5 and t =
// -j, t2 is -1, d is 1.25 and the result is -0.8; SlabS21 gives -0.6j for the same values, and the
// squares 0.64 and 0.36 add up to 1 as they must without loss.
CComplex CLine::SlabS11(CComplex gamma, CComplex t) const {
    const CComplex t2 = Mul(t, t);
    const CComplex d = 1.0 - Mul(Mul(gamma, gamma), t2);
    return Div(Mul(gamma, 1.0 - t2), d);
}

CComplex CLine::SlabS21(CComplex gamma, CComplex t) const {
    const CComplex g2 = Mul(gamma, gamma);
    const CComplex d = 1.0 - Mul(g2, Mul(t, t));
    return Div(Mul(t, 1.0 - g2), d);
}

CComplex CLine::ComputeSlabS11(double d, double fc, double f, CComplex eps, CComplex mu) const {
    return SlabS11(ComputeInterfaceReflection(fc, f, eps, mu),
                   ComputeSlabTransmission(fc, f, eps, mu, d));
}

CComplex CLine::ComputeSlabS21(double d, double fc, double f, CComplex eps, CComplex mu) const {
    return SlabS21(ComputeInterfaceReflection(fc, f, eps, mu),
                   ComputeSlabTransmission(fc, f, eps, mu, d));
}

CComplex CLine::ComputeBackedSlabReflection(CComplex loadGamma, double d, double fc, double f,
                                            CComplex eps, CComplex mu) const {
    const CComplex s11 = ComputeSlabS11(d, fc, f, eps, mu);
    const CComplex s21 = ComputeSlabS21(d, fc, f, eps, mu);
    CComplex r11, r21, r12, r22;
    // The load is entered as a two-port with only its first reflection set, so r11 becomes s11 +
    // s21 * s21 * loadGamma / (1 - s11 * loadGamma). The other three results come out as zero and
    // are dropped.
    CascadeTwoPorts(s11, s21, s21, s11, loadGamma, Make(0.0, 0.0), Make(0.0, 0.0), Make(0.0, 0.0),
                    r11, r21, r12, r22);
    return r11;
}

// Joins port 2 of network a to port 1 of network b. The arguments run 11, 21, 12, 22, not row by
// row, and swapping the networks changes the result. The inputs are copies, so a caller may pass
// the same variables as outputs.
void CLine::CascadeTwoPorts(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex b11,
                            CComplex b21, CComplex b12, CComplex b22, CComplex& s11, CComplex& s21,
                            CComplex& s12, CComplex& s22) const {
    const CComplex d = 1.0 - Mul(a22, b11);
    const CComplex r11 = Add(a11, Div(Mul(Mul(a21, a12), b11), d));
    const CComplex r21 = Div(Mul(a21, b21), d);
    const CComplex r12 = Div(Mul(a12, b12), d);
    const CComplex r22 = Add(b22, Div(Mul(Mul(b21, b12), a22), d));
    s11 = r11;
    s21 = r21;
    s12 = r12;
    s22 = r22;
}

// Finds the network b that cancels a: cascading a with the result gives S11 = S22 = 0 and S21 =
// S12 = 1. Both transmissions of a and its determinant must be nonzero. For a matched line with
// a21 = a12 = 0.5, delta is -0.25, r11 is 0, and r21 and r12 are 2.
void CLine::InvertTwoPort(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex& b11,
                          CComplex& b21, CComplex& b12, CComplex& b22) const {
    const CComplex delta = Sub(Mul(a11, a22), Mul(a21, a12));
    const CComplex r11 = Div(a11, delta);
    const CComplex rest = 1.0 - Mul(a22, r11);
    const CComplex r21 = Div(rest, a21);
    const CComplex r12 = Div(rest, a12);
    const CComplex r22 = Div(Mul(Mul(r21, r12), a22), Sub(Mul(a22, r11), Make(1.0, 0.0)));
    b11 = r11;
    b21 = r21;
    b12 = r12;
    b22 = r22;
}

// Uses s11 for both ports, which is why s22 is ignored and A equals D. The results are normalized
// to the reference impedance, and s12 must not be zero. A plain through, with s11 = 0 and s21 =
// s12 = 1, gives A = D = 1 and B = C = 0.
void CLine::SymmetricSToAbcd(CComplex s11, CComplex s21, CComplex s12, CComplex /*s22*/,
                             CComplex& a, CComplex& b, CComplex& c, CComplex& dOut) const {
    const CComplex one = Make(1.0, 0.0);
    const CComplex qr = Mul(s21, s12);
    const CComplex twoR = s12 * 2.0;
    const CComplex plus = Add(one, s11);
    const CComplex minus = Sub(one, s11);
    const CComplex ad = Div(Add(Mul(plus, minus), qr), twoR);
    const CComplex bv = Div(Sub(Mul(plus, plus), qr), twoR);
    const CComplex cv = Div(Sub(Mul(minus, minus), qr), twoR);
    a = ad;
    b = bv;
    c = cv;
    dOut = ad;
}

CComplex CLine::ComputeThreeLayerS21(double d1, double fc, double f, CComplex eps1, CComplex mu1,
                                     double d2, CComplex eps2, CComplex mu2, double d3,
                                     CComplex eps3, CComplex mu3) const {
    const CComplex l1r = ComputeSlabS11(d1, fc, f, eps1, mu1);
    const CComplex l1t = ComputeSlabS21(d1, fc, f, eps1, mu1);
    const CComplex l2r = ComputeSlabS11(d2, fc, f, eps2, mu2);
    const CComplex l2t = ComputeSlabS21(d2, fc, f, eps2, mu2);
    const CComplex l3r = ComputeSlabS11(d3, fc, f, eps3, mu3);
    const CComplex l3t = ComputeSlabS21(d3, fc, f, eps3, mu3);
    CComplex n11, n21, n12, n22;
    // Layer 1 lies in the middle: layer 2 is joined in front of it here and layer 3 behind it
    // below.
    CascadeTwoPorts(l2r, l2t, l2t, l2r, l1r, l1t, l1t, l1r, n11, n21, n12, n22);
    CComplex s11, s21, s12, s22;
    CascadeTwoPorts(n11, n21, n12, n22, l3r, l3t, l3t, l3r, s11, s21, s12, s22);
    return s21;
}

namespace {
// Complex central difference with a step that doubles until the two sides differ.
template <class F> CComplex CentralDifference(CComplex x, F&& fn) {
    CComplex h(0.001, 0.001);
    CComplex plus;
    CComplex minus;
    int doublings = 0;
    do {
        // Doubled before the first use, so the first step is 0.002 + 0.002j. One complex step is
        // enough because the derivative of an analytic function does not depend on direction.
        h = h * 2.0;
        plus = fn(CComplex::Add(x, h));
        minus = fn(CComplex::Sub(x, h));
    } while (plus.re == minus.re && plus.im == minus.im && ++doublings < kMaxStepDoublings);
    return CComplex::Div(CComplex::Sub(plus, minus), h * 2.0);
}
} // namespace

// Only the middle layer's permittivity moves; each trial step costs two full three-layer
// evaluations.
CComplex CLine::ThreeLayerS21DerivEps(double d1, double fc, double f, CComplex eps1, CComplex mu1,
                                      double d2, CComplex eps2, CComplex mu2, double d3,
                                      CComplex eps3, CComplex mu3) const {
    return CentralDifference(eps1, [&](CComplex e) {
        return ComputeThreeLayerS21(d1, fc, f, e, mu1, d2, eps2, mu2, d3, eps3, mu3);
    });
}

CComplex CLine::ThreeLayerS21DerivMu(double d1, double fc, double f, CComplex eps1, CComplex mu1,
                                     double d2, CComplex eps2, CComplex mu2, double d3,
                                     CComplex eps3, CComplex mu3) const {
    return CentralDifference(mu1, [&](CComplex u) {
        return ComputeThreeLayerS21(d1, fc, f, eps1, u, d2, eps2, mu2, d3, eps3, mu3);
    });
}

// Multiplies each point by exp(+j theta), where theta is the phase of one pass over length, so a
// positive length takes away the delay of that much line. A quarter of a guide wavelength gives
// theta = pi / 2.
void CLine::RotateReferencePlane(const CData& source, CData& destination, double length, double fc,
                                 const CFreqList& frequencies, int count) const {
    int n = std::max(0, std::min(count, source.GetSize()));
    if (length != 0.0) {
        // The frequencies limit the count only when they are used; a zero length copies points
        // even with an empty list.
        n = std::min(n, frequencies.GetSize());
    }
    // The destination only grows. Points past n keep their old values when it was longer.
    if (destination.GetSize() < n) {
        destination.SetSize(n);
    }
    // Taken after SetSize, which may move the destination's storage.
    const CComplex* src = source.GetData();
    CComplex* dst = destination.GetData();
    if (length == 0.0) {
        // Source and destination may be the same array, and std::copy does not allow its output to
        // start inside its input range.
        if (src != dst) {
            std::copy(src, src + n, dst);
        }
        return;
    }
    const double* f = frequencies.GetData();
    for (int i = 0; i < n; ++i) {
        const double theta = f[i] * length * 2.0 * kKernelPi *
                             std::sqrt(1.0 - std::pow(fc / f[i], 2.0)) / constants.speedOfLight /
                             constants.airVelocityFactor;
        dst[i] = Mul(src[i], Exp(Make(0.0, theta)));
    }
}
