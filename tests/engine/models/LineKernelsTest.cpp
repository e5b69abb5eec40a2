/*
 * Checks the slab, two-port, three-layer and reference-plane kernels against values obtained a
 * second way: the slab's closed form, transfer matrices, hyperbolic functions and small-step
 * differences. The kernels work in CComplex and the references in std::complex, so values cross
 * over through ToStd and FromStd, and EXPECT_CNEAR compares the two kinds. The tests share only
 * the constant table of specimens, so they can run in any order. Two-ports are passed as S11, S21,
 * S12, S22 throughout, and a slab, being symmetric, gives the same value for both reflections and
 * for both transmissions.
 */
#include "tests/engine/models/ModelCalls.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace velloran::engine;

using slabref::cd;

cd ToStd(CComplex z) {
    return {z.re, z.im};
}
CComplex FromStd(cd z) {
    return CComplex(z.real(), z.imag());
}

// The tolerance is absolute and applies to the real and the imaginary part separately. The actual
// value must be a CComplex and the expected one a std::complex; each is evaluated once. An
// expected value has to be written as cd(x, y), since the preprocessor would split a bare {x, y}
// at its comma.
#define EXPECT_CNEAR(actual, expected, tol)                                                        \
    do {                                                                                           \
        const cd a_ = ToStd(actual);                                                               \
        const cd e_ = (expected);                                                                  \
        EXPECT_NEAR(a_.real(), e_.real(), tol);                                                    \
        EXPECT_NEAR(a_.imag(), e_.imag(), tol);                                                    \
    } while (0)

// One material in one holder with the sweep to test it on. Lengths are in metres and frequencies
// in Hz, and losses are negative imaginary parts of eps and mu. The whole sweep must lie above fc,
// because the references take the square root of k0^2 - kc^2 as a real number.
struct Specimen {
    const char* name;
    double fc;
    double d;
    cd eps;
    cd mu;
    double fStart;
    double fStop;
};

// A TEM line, a waveguide above cutoff and free space; thick enough to cross resonances.
const Specimen kMaterials[] = {
    {"coax", 0.0, 0.010, {2.5, -0.05}, {1.0, 0.0}, 100e6, 20e9},
    {"waveguide", 6.557e9, 0.014, {3.0, -0.2}, {1.5, -0.1}, 8.2e9, 12.4e9},
    {"free space", 0.0, 0.025, {4.0, -0.4}, {1.2, -0.05}, 2e9, 18e9},
    {"lossless", 0.0, 0.005, {9.8, 0.0}, {1.0, 0.0}, 1e9, 40e9},
};

} // namespace

TEST(SlabKernels, ForwardModelAgreesWithTheClosedFormForEveryHolder) {
    modeltest::Models line;
    for (const Specimen& m : kMaterials) {
        SCOPED_TRACE(m.name);
        for (int i = 0; i <= 200; ++i) {
            const double f = m.fStart + (m.fStop - m.fStart) * i / 200.0;
            const slabref::Slab ref = slabref::Compute(f, m.fc, m.d, m.eps, m.mu);
            const CComplex eps = FromStd(m.eps);
            const CComplex mu = FromStd(m.mu);
            // The kernels' 2 pi is 6.28318530718 (relative 7e-14 off), so the phase of a slab
            // some 20 radians long may differ by ~1e-12.
            EXPECT_CNEAR(ComputeInterfaceReflection(m.fc, f, eps, mu), ref.gamma, 1e-13);
            EXPECT_CNEAR(ComputeSlabTransmission(line.constants, m.fc, f, eps, mu, m.d), ref.t,
                         1e-11);
            // The lossless slab is half a wave long at c / (2 * 0.005 * sqrt(9.8)) = 9.58 GHz and
            // at its multiples, where the reflections of its two faces cancel and S11 passes
            // through zero. An absolute tolerance still works there; a relative one would not.
            EXPECT_CNEAR(ComputeSlabS11(line.constants, m.d, m.fc, f, eps, mu), ref.s11, 1e-11);
            EXPECT_CNEAR(ComputeSlabS21(line.constants, m.d, m.fc, f, eps, mu), ref.s21, 1e-11);
        }
    }
}

TEST(SlabKernels, TextbookSpecialCases) {
    modeltest::Models line;
    const CComplex one(1.0, 0.0);
    // Air: no reflection, pure delay with the kernels' own 2 pi.
    const double f = 3e9;
    const double d = 0.02;
    // 0.02 m at 3 GHz is 0.2001 of a wavelength, or 1.2575 rad. With std::numbers::pi instead, the
    // phase would move by about 8e-14, more than the 1e-14 allowed below.
    const double phase = 6.28318530718 * f * d / 299792458.0;
    EXPECT_CNEAR(ComputeInterfaceReflection(0.0, f, one, one), cd(0.0, 0.0), 1e-15);
    EXPECT_CNEAR(ComputeSlabS11(line.constants, d, 0.0, f, one, one), cd(0.0, 0.0), 1e-15);
    EXPECT_CNEAR(ComputeSlabS21(line.constants, d, 0.0, f, one, one), std::polar(1.0, -phase),
                 1e-14);
    // Zero thickness: a thru for any material.
    const CComplex eps(3.0, -0.2);
    const CComplex mu(1.5, -0.1);
    // With d = 0 the transmission factor t is 1, so S11 = gamma (1 - t^2) / (1 - gamma^2 t^2)
    // vanishes and S21 = t (1 - gamma^2) / (1 - gamma^2 t^2) is 1 whatever gamma is.
    EXPECT_CNEAR(ComputeSlabTransmission(line.constants, 7e9, 9e9, eps, mu, 0.0), cd(1.0, 0.0),
                 1e-15);
    EXPECT_CNEAR(ComputeSlabS11(line.constants, 0.0, 7e9, 9e9, eps, mu), cd(0.0, 0.0), 1e-15);
    EXPECT_CNEAR(ComputeSlabS21(line.constants, 0.0, 7e9, 9e9, eps, mu), cd(1.0, 0.0), 1e-15);
    // Normal incidence on eps 4: (1/2 - 1) / (1/2 + 1).
    EXPECT_CNEAR(ComputeInterfaceReflection(0.0, f, CComplex(4.0, 0.0), one), cd(-1.0 / 3.0, 0.0),
                 1e-15);
    // A short behind a slab of no thickness is a short.
    EXPECT_CNEAR(
        ComputeBackedSlabReflection(line.constants, CComplex(-1.0, 0.0), 0.0, 0.0, f, eps, mu),
        cd(-1.0, 0.0), 1e-15);
}

TEST(SlabKernels, BackedSlabMatchesTheTerminatedLineFormula) {
    modeltest::Models line;
    const Specimen& m = kMaterials[1];
    // A short, an open end, a matched end and a partial reflection of modulus 0.5. For the matched
    // end the expected value reduces to the slab's own S11.
    const cd loads[] = {{-1.0, 0.0}, {1.0, 0.0}, {0.0, 0.0}, {0.3, -0.4}};
    for (const cd load : loads) {
        // The start and the step are whole numbers of Hz that a double holds exactly, so the sums
        // do not drift and the seventh frequency is exactly 12.4 GHz, included by the <=.
        for (double f = 8.2e9; f <= 12.4e9; f += 0.7e9) {
            const slabref::Slab s = slabref::Compute(f, m.fc, m.d, m.eps, m.mu);
            // The denominator sums the endless bounces between the load and the slab's rear face.
            // The product S21 * S21 stands for S21 * S12, which are equal for a slab.
            const cd expected = s.s11 + s.s21 * s.s21 * load / (1.0 - s.s11 * load);
            EXPECT_CNEAR(ComputeBackedSlabReflection(line.constants, FromStd(load), m.d, m.fc, f,
                                                     FromStd(m.eps), FromStd(m.mu)),
                         expected, 1e-11);
        }
    }
}

TEST(TwoPorts, CascadeAgreesWithTransferMatricesAndTheInverseGivesAThru) {
    // Independent reference: T-matrices multiply; S-parameters of a cascade follow from them.
    auto toT = [](cd s11, cd s21, cd s12, cd s22, cd t[4]) {
        // The matrix, stored row by row, gives the waves at port 1 from those at port 2, so
        // chained networks multiply in the order the signal meets them. Every entry is divided by
        // S21, which therefore must not be zero.
        t[0] = -(s11 * s22 - s12 * s21) / s21;
        t[1] = s11 / s21;
        t[2] = -s22 / s21;
        t[3] = 1.0 / s21;
    };
    auto fromT = [](const cd t[4], cd s[4]) {
        // The numerator of s[2] is the determinant of T, which equals S12 / S21; dividing by t[3]
        // = 1 / S21 leaves S12.
        s[0] = t[1] / t[3];
        s[1] = 1.0 / t[3];
        s[2] = (t[0] * t[3] - t[1] * t[2]) / t[3];
        s[3] = -t[2] / t[3];
    };
    // Both networks have S21 different from S12 and S11 different from S22, so a kernel that mixes
    // up ports or directions gives a wrong result here, which symmetric slabs would hide.
    const cd a[4] = {{0.2, -0.1}, {0.7, 0.3}, {0.65, 0.25}, {-0.15, 0.05}};
    const cd b[4] = {{-0.3, 0.2}, {0.5, -0.6}, {0.45, -0.55}, {0.1, 0.4}};
    cd ta[4], tb[4], tc[4], expected[4];
    toT(a[0], a[1], a[2], a[3], ta);
    toT(b[0], b[1], b[2], b[3], tb);
    tc[0] = ta[0] * tb[0] + ta[1] * tb[2];
    tc[1] = ta[0] * tb[1] + ta[1] * tb[3];
    tc[2] = ta[2] * tb[0] + ta[3] * tb[2];
    tc[3] = ta[2] * tb[1] + ta[3] * tb[3];
    fromT(tc, expected);
    CComplex s[4];
    CascadeTwoPorts(FromStd(a[0]), FromStd(a[1]), FromStd(a[2]), FromStd(a[3]), FromStd(b[0]),
                    FromStd(b[1]), FromStd(b[2]), FromStd(b[3]), s[0], s[1], s[2], s[3]);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_CNEAR(s[k], expected[k], 1e-14);
    }

    // Network then its inverse: a thru.
    CComplex inv[4];
    // The inverse is the network that undoes the first one when chained to it. It need not be a
    // passive device, so its S-parameters may exceed 1.
    InvertTwoPort(FromStd(a[0]), FromStd(a[1]), FromStd(a[2]), FromStd(a[3]), inv[0], inv[1],
                  inv[2], inv[3]);
    CComplex thru[4];
    CascadeTwoPorts(FromStd(a[0]), FromStd(a[1]), FromStd(a[2]), FromStd(a[3]), inv[0], inv[1],
                    inv[2], inv[3], thru[0], thru[1], thru[2], thru[3]);
    EXPECT_CNEAR(thru[0], cd(0.0, 0.0), 1e-14);
    EXPECT_CNEAR(thru[1], cd(1.0, 0.0), 1e-14);
    EXPECT_CNEAR(thru[2], cd(1.0, 0.0), 1e-14);
    EXPECT_CNEAR(thru[3], cd(0.0, 0.0), 1e-14);

    // Outputs may be the inputs.
    CComplex x11 = FromStd(a[0]), x21 = FromStd(a[1]), x12 = FromStd(a[2]), x22 = FromStd(a[3]);
    // The four outputs are the variables that also hold the first network, so the kernel has to
    // finish reading them before it overwrites them.
    CascadeTwoPorts(x11, x21, x12, x22, FromStd(b[0]), FromStd(b[1]), FromStd(b[2]), FromStd(b[3]),
                    x11, x21, x12, x22);
    EXPECT_CNEAR(x22, expected[3], 1e-14);
}

TEST(TwoPorts, SlabThenSecondSlabThenItsInverseReturnsTheFirstSlab) {
    modeltest::Models line;
    const double f = 10e9;
    const double fc = 6.557e9;
    const CComplex eps(3.0, -0.2), mu(1.5, -0.1);
    const CComplex eps2(2.2, -0.01), mu2(1.0, 0.0);
    const CComplex a11 = ComputeSlabS11(line.constants, 0.014, fc, f, eps, mu);
    const CComplex a21 = ComputeSlabS21(line.constants, 0.014, fc, f, eps, mu);
    const CComplex b11 = ComputeSlabS11(line.constants, 0.006, fc, f, eps2, mu2);
    const CComplex b21 = ComputeSlabS21(line.constants, 0.006, fc, f, eps2, mu2);
    CComplex n[4], inv[4], back[4];
    CascadeTwoPorts(a11, a21, a21, a11, b11, b21, b21, b11, n[0], n[1], n[2], n[3]);
    // Chaining the second slab's inverse behind the pair removes that slab from the port 2 side,
    // and what is left must be the first slab. The order matters: an inverse placed in front would
    // not cancel it.
    InvertTwoPort(b11, b21, b21, b11, inv[0], inv[1], inv[2], inv[3]);
    EXPECT_CNEAR(inv[0], ToStd(inv[3]), 1e-14); // the inverse of a symmetric network
    EXPECT_CNEAR(inv[1], ToStd(inv[2]), 1e-14);
    CascadeTwoPorts(n[0], n[1], n[2], n[3], inv[0], inv[1], inv[2], inv[3], back[0], back[1],
                    back[2], back[3]);
    EXPECT_CNEAR(back[0], ToStd(a11), 1e-13);
    EXPECT_CNEAR(back[1], ToStd(a21), 1e-13);
    EXPECT_CNEAR(back[2], ToStd(a21), 1e-13);
    EXPECT_CNEAR(back[3], ToStd(a11), 1e-13);
}

TEST(TwoPorts, AbcdOfASlabIsTheTransmissionLineMatrix) {
    // A slab of relative impedance z and electrical length theta (normalised to 1 ohm):
    // A = D = cos, B = j z sin, C = j sin / z; gamma d = j theta for a lossless material.
    for (const Specimen& m : kMaterials) {
        SCOPED_TRACE(m.name);
        const double f = 0.5 * (m.fStart + m.fStop);
        const double k0 = 2.0 * std::numbers::pi * f / slabref::kC;
        const double kc = 2.0 * std::numbers::pi * m.fc / slabref::kC;
        cd g = std::sqrt(cd(kc * kc, 0.0) - k0 * k0 * m.eps * m.mu);
        // This picks the root of a wave that decays along the line. The expected matrix is the
        // same for either root: cosh is even, and changing the sign of g changes the signs of both
        // z and sinh, which cancel in z * sinh and sinh / z.
        if (g.real() < 0.0) {
            g = -g;
        }
        const cd z = m.mu * cd(0.0, std::sqrt(k0 * k0 - kc * kc)) / g;
        const cd gd = g * m.d;
        const slabref::Slab s = slabref::Compute(f, m.fc, m.d, m.eps, m.mu);
        CComplex a, b, c, dd;
        // The fourth argument has nothing to do with the slab, and the matrix must still come out
        // right to 1e-12, so it may not influence the result.
        SymmetricSToAbcd(FromStd(s.s11), FromStd(s.s21), FromStd(s.s21), CComplex(99, 99), a, b, c,
                         dd);
        EXPECT_CNEAR(a, std::cosh(gd), 1e-12);
        EXPECT_CNEAR(dd, std::cosh(gd), 1e-12);
        EXPECT_CNEAR(b, z * std::sinh(gd), 1e-12);
        EXPECT_CNEAR(c, std::sinh(gd) / z, 1e-12);
    }
}

TEST(TwoPorts, ThreeLayerStackIsTheCascadeOfItsSlabs) {
    modeltest::Models line;
    const double fc = 6.557e9;
    const CComplex e1(3.0, -0.2), u1(1.5, -0.1), e2(2.1, -0.02), u2(1.0, 0.0), e3(6.89, -0.12),
        u3(1.0, 0.0);
    // Whole numbers of Hz again, so the eighth frequency is exactly 12.4 GHz and is included.
    for (double f = 8.2e9; f <= 12.4e9; f += 0.6e9) {
        // Layer 2, then 1, then 3, from the closed form and transfer matrices.
        auto tmat = [&](double d, CComplex e, CComplex u, cd t[4]) {
            const slabref::Slab s = slabref::Compute(f, fc, d, ToStd(e), ToStd(u));
            // The same transfer matrix as in the cascade test, with S22 = S11 and S12 = S21
            // because a slab is symmetric.
            t[0] = -(s.s11 * s.s11 - s.s21 * s.s21) / s.s21;
            t[1] = s.s11 / s.s21;
            t[2] = -s.s11 / s.s21;
            t[3] = 1.0 / s.s21;
        };
        auto mul = [](const cd x[4], const cd y[4], cd r[4]) {
            r[0] = x[0] * y[0] + x[1] * y[2];
            r[1] = x[0] * y[1] + x[1] * y[3];
            r[2] = x[2] * y[0] + x[3] * y[2];
            r[3] = x[2] * y[1] + x[3] * y[3];
        };
        cd t1[4], t2[4], t3[4], t21[4], all[4];
        tmat(0.004, e1, u1, t1);
        tmat(0.003, e2, u2, t2);
        tmat(0.002, e3, u3, t3);
        mul(t2, t1, t21);
        mul(t21, t3, all);
        // The sample, layer 1, comes first in the kernel's arguments although it lies between the
        // other two. The last entry of a transfer matrix is 1 / S21, so its inverse is the
        // transmission of the whole stack.
        EXPECT_CNEAR(ComputeThreeLayerS21(line.constants, 0.004, fc, f, e1, u1, 0.003, e2, u2,
                                          0.002, e3, u3),
                     1.0 / all[3], 1e-12);
        // Empty outer layers leave the sample alone.
        EXPECT_CNEAR(
            ComputeThreeLayerS21(line.constants, 0.004, fc, f, e1, u1, 0.0, e2, u2, 0.0, e3, u3),
            slabref::Compute(f, fc, 0.004, ToStd(e1), ToStd(u1)).s21, 1e-12);
    }
}

TEST(TwoPorts, ThreeLayerDerivativesFollowTheAnalyticSlope) {
    modeltest::Models line;
    const double f = 10e9, fc = 6.557e9;
    const CComplex e1(3.0, -0.2), u1(1.5, -0.1), e2(2.1, -0.02), u2(1.0, 0.0), e3(6.89, -0.12),
        u3(1.0, 0.0);
    // Second method: a small symmetric step on the closed form. The engine's step of
    // 0.002(1+j) is large, so the two agree to its truncation error only.
    auto s21 = [&](cd e, cd u) {
        // The letters follow the order along the line: a is layer 2, b the sample whose eps and mu
        // vary, c layer 3.
        const slabref::Slab a = slabref::Compute(f, fc, 0.003, ToStd(e2), ToStd(u2));
        const slabref::Slab b = slabref::Compute(f, fc, 0.004, e, u);
        const slabref::Slab c = slabref::Compute(f, fc, 0.002, ToStd(e3), ToStd(u3));
        // 2 then 1 then 3 by S-parameter cascades written out.
        const cd d1 = 1.0 - a.s11 * b.s11;
        const cd n11 = a.s11 + a.s21 * a.s21 * b.s11 / d1;
        const cd n21 = a.s21 * b.s21 / d1;
        // Reflection of the first two layers seen from the third, needed for the bounces between
        // them and c in the line that returns S21.
        const cd n22 = b.s11 + b.s21 * b.s21 * a.s11 / d1;
        (void)n11;
        return n21 * c.s21 / (1.0 - n22 * c.s11);
    };
    // S21 is an analytic function of eps and mu, so a step along the real axis alone gives the
    // full complex derivative. At 1e-6 both the truncation and the rounding error stay far below
    // the relative 1e-4 allowed.
    const cd h(1e-6, 0.0);
    const cd dEps = (s21(ToStd(e1) + h, ToStd(u1)) - s21(ToStd(e1) - h, ToStd(u1))) / (2.0 * h);
    const cd dMu = (s21(ToStd(e1), ToStd(u1) + h) - s21(ToStd(e1), ToStd(u1) - h)) / (2.0 * h);
    const CComplex gotEps =
        ThreeLayerS21DerivEps(line.constants, 0.004, fc, f, e1, u1, 0.003, e2, u2, 0.002, e3, u3);
    const CComplex gotMu =
        ThreeLayerS21DerivMu(line.constants, 0.004, fc, f, e1, u1, 0.003, e2, u2, 0.002, e3, u3);
    EXPECT_NEAR(std::abs(ToStd(gotEps) - dEps), 0.0, 1e-4 * std::abs(dEps));
    EXPECT_NEAR(std::abs(ToStd(gotMu) - dMu), 0.0, 1e-4 * std::abs(dMu));
    // A layer of no thickness does not depend on its material: the step grows until the
    // sums are not numbers, and the derivative is not a finite value, without hanging.
    const CComplex flat =
        ThreeLayerS21DerivEps(line.constants, 0.0, fc, f, e1, u1, 0.0, e2, u2, 0.0, e3, u3);
    // A NaN or an infinity passes, and so does an exact zero, the true slope of a layer without
    // thickness; a finite slope other than zero fails.
    EXPECT_FALSE(std::isfinite(flat.re) && flat.re != 0.0);
}

TEST(ReferencePlane, RotationAddsTheAirPhaseAndRotatingBackIsTheIdentity) {
    modeltest::Models line;
    CFreqList f;
    CData s;
    // 100 steps of 42 MHz lead from 8.2 to 12.4 GHz, all above the 6.557 GHz cutoff used below, so
    // the root in beta stays real. The modulus varies from point to point, so a rotation that
    // changed it would show.
    for (int i = 0; i < 101; ++i) {
        f.Add(8.2e9 + i * 42e6);
        s.Add(CComplex(std::cos(0.1 * i), std::sin(0.37 * i)));
    }
    // Forward through 0.1 m of air at 1 GHz: 2 pi f L / c / 0.9996756578651.
    {
        CFreqList one;
        one.Add(1e9);
        CData x, y;
        x.Add(CComplex(1.0, 0.0));
        RotateReferencePlane(line.constants, x, y, 0.1, 0.0, one, 1);
        const double expected = 2.0 * std::numbers::pi * 1e9 * 0.1 / 299792458.0 / 0.9996756578651;
        EXPECT_NEAR(expected, 2.0965, 1e-4);
        // A positive length advances the phase. The expected 2.0965 rad is below pi, so std::arg
        // returns it without wrapping.
        EXPECT_NEAR(std::arg(ToStd(y[0])), expected, 1e-13);
        EXPECT_NEAR(std::abs(ToStd(y[0])), 1.0, 1e-15);
    }
    for (const double fc : {0.0, 6.557e9}) {
        CData there, back;
        RotateReferencePlane(line.constants, s, there, 0.0375, fc, f, s.GetSize());
        RotateReferencePlane(line.constants, there, back, -0.0375, fc, f, s.GetSize());
        // The loop indexes back and there by the size of s, so a wrong size has to stop the test
        // here.
        ASSERT_EQ(back.GetSize(), s.GetSize());
        for (int i = 0; i < s.GetSize(); ++i) {
            EXPECT_NEAR(back[i].re, s[i].re, 1e-14);
            EXPECT_NEAR(back[i].im, s[i].im, 1e-14);
            // The guided phase of the waveguide mode: beta = k0 sqrt(1 - (fc/f)^2).
            const double beta = 2.0 * std::numbers::pi * f[i] / 299792458.0 / 0.9996756578651 *
                                std::sqrt(1.0 - (fc / f[i]) * (fc / f[i]));
            // At 8.2 GHz in the waveguide the root is 0.600, so beta is 103.2 per metre and the
            // rotation 3.87 rad. Comparing complex values instead of angles avoids the wrap at pi;
            // for fc = 0 the root is 1.
            const cd expected = ToStd(s[i]) * std::polar(1.0, beta * 0.0375);
            EXPECT_CNEAR(there[i], expected, 1e-13);
        }
    }
    // In place, and a length of zero copies exactly.
    CData inPlace;
    inPlace.Copy(s);
    RotateReferencePlane(line.constants, inPlace, inPlace, 0.02, 0.0, f, inPlace.GetSize());
    CData separate;
    RotateReferencePlane(line.constants, s, separate, 0.02, 0.0, f, s.GetSize());
    for (int i = 0; i < s.GetSize(); ++i) {
        // Exact equality: working in place must not change even the last bit against a separate
        // output.
        EXPECT_EQ(inPlace[i].re, separate[i].re);
        EXPECT_EQ(inPlace[i].im, separate[i].im);
    }
    CData copy;
    RotateReferencePlane(line.constants, s, copy, 0.0, 0.0, f, s.GetSize());
    for (int i = 0; i < s.GetSize(); ++i) {
        EXPECT_EQ(copy[i].re, s[i].re);
        EXPECT_EQ(copy[i].im, s[i].im);
    }
    // A count beyond the arrays is cut to what they hold.
    CData shortOut;
    // 5000 points are asked for while s and f hold 101, so the output must have 101.
    RotateReferencePlane(line.constants, s, shortOut, 0.02, 0.0, f, 5000);
    EXPECT_EQ(shortOut.GetSize(), s.GetSize());
}
