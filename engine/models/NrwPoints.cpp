/*
 * Solves points in two passes. Invert takes S11 and S21 to the interface reflection and the log of
 * 1/T; Material takes those to eps and mu once the log's phase is on its branch. Both go through
 * blocks of up to 128 points, with a Block on the stack as scratch, and share BlockSqrt. No point
 * reads another's values, so separate ranges can run in any order.
 */
#include "engine/models/NrwPoints.h"

#include "engine/models/BranchlessComplex.h"
#include "engine/models/KernelConstants.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine::nrw_points {

namespace {

constexpr double kAfterOne = 1.0000000000000002; // 1 + 2^-52
// Points per block: the block's columns stay in the first-level cache.
constexpr int kBlock = 128;

using branchless::Abs;
using branchless::ArgFrom;
using branchless::Div;

// Columns of one block.
struct Block {
    double re[kBlock];
    double im[kBlock];
    double r[kBlock];
    double q[kBlock];
    double c[kBlock];
    double s[kBlock];
};

// CComplex::Sqrt of (b.re[j], b.im[j]) into (b.c[j], b.s[j]) for j < k; b.r and b.q are used.
void BlockSqrt(Block& b, int k) {
    for (int j = 0; j < k; ++j) {
        b.r[j] = std::sqrt(Abs(b.re[j], b.im[j]));
        b.q[j] = b.im[j] / b.re[j];
    }
    for (int j = 0; j < k; ++j) {
        b.q[j] = std::atan(b.q[j]);
    }
    for (int j = 0; j < k; ++j) {
        // Halving an angle from (-pi, pi] gives the root whose real part is not negative, rounding
        // aside: -4 has angle pi and root 2j.
        b.q[j] = ArgFrom(b.re[j], b.im[j], b.q[j]) / 2.0;
    }
    for (int j = 0; j < k; ++j) {
        b.c[j] = std::cos(b.q[j]);
        b.s[j] = std::sin(b.q[j]);
    }
    for (int j = 0; j < k; ++j) {
        b.c[j] = b.r[j] * b.c[j];
        b.s[j] = b.r[j] * b.s[j];
    }
}

} // namespace

void Invert(const CComplex* s11, const CComplex* s21, int begin, int end, CComplex* gammas,
            CComplex* logs) {
    const CComplex one(1.0, 0.0);
    Block b;
    double xr[kBlock];
    double xi[kBlock];
    for (int b0 = begin; b0 < end; b0 += kBlock) {
        const int k = std::min(kBlock, end - b0);
        const CComplex* s = s11 + b0;
        const CComplex* t = s21 + b0;
        for (int j = 0; j < k; ++j) {
            // A gamma and T of 0.5 each make S11 and S21 both 0.4, so x = 1 / 0.8 = 1.25. An S11
            // of zero makes the divisor zero.
            const CComplex x =
                Div(CComplex::Add(
                        CComplex::Sub(CComplex::Mul(s[j], s[j]), CComplex::Mul(t[j], t[j])), one),
                    s[j] * 2.0);
            xr[j] = x.re;
            xi[j] = x.im;
            const CComplex z = CComplex::Sub(CComplex::Mul(x, x), one);
            b.re[j] = z.re;
            b.im[j] = z.im;
        }
        BlockSqrt(b, k);
        for (int j = 0; j < k; ++j) {
            const CComplex x(xr[j], xi[j]);
            const CComplex root(b.c[j], b.s[j]);
            // The two roots multiply to 1, so one is inside the unit circle unless both lie on it:
            // x = 1.25 gives 2 and 0.5, and 0.5 is kept. On the circle, or with NaN, plus stays.
            const CComplex plus = CComplex::Add(x, root);
            const CComplex minus = CComplex::Sub(x, root);
            // |gamma| > 1 without its square root: the rounded root of a norm exceeds 1 exactly
            // when the norm exceeds the double after 1.
            const bool outside = plus.re * plus.re + plus.im * plus.im > kAfterOne;
            const CComplex gamma(outside ? minus.re : plus.re, outside ? minus.im : plus.im);
            gammas[b0 + j].re = gamma.re;
            gammas[b0 + j].im = gamma.im;
            const CComplex sum = CComplex::Add(s[j], t[j]);
            // With sum 0.8 and gamma 0.5 this is T = 0.3 / 0.6 = 0.5.
            const CComplex term =
                Div(CComplex::Sub(sum, gamma), CComplex::Sub(one, CComplex::Mul(sum, gamma)));
            const CComplex inverse = Div(one, term);
            b.re[j] = inverse.re;
            b.im[j] = inverse.im;
            b.r[j] = Abs(inverse.re, inverse.im);
            b.q[j] = inverse.im / inverse.re;
        }
        for (int j = 0; j < k; ++j) {
            b.r[j] = std::log(b.r[j]);
            b.q[j] = std::atan(b.q[j]);
        }
        for (int j = 0; j < k; ++j) {
            // This phase holds no whole turns; they have to be added to im before Material divides
            // the log by the length.
            logs[b0 + j] = CComplex(b.r[j], ArgFrom(b.re[j], b.im[j], b.q[j]));
        }
    }
}

void Material(const double* f, const CComplex* gammas, const CComplex* logs, double lengthCm,
              double invLambdaC2, int begin, int end, CComplex* eps, CComplex* mu) {
    const CComplex one(1.0, 0.0);
    const CComplex length(CComplex::kTwoPi * lengthCm, 0.0);
    Block b;
    for (int b0 = begin; b0 < end; b0 += kBlock) {
        const int k = std::min(kBlock, end - b0);
        for (int j = 0; j < k; ++j) {
            const CComplex q = Div(logs[b0 + j], length);
            const CComplex q2 = CComplex::Mul(q, q);
            // Squaring loses the log's sign, so a log and its negative give the same root; the
            // opposite root would negate both mu and eps.
            b.re[j] = -q2.re;
            b.im[j] = -q2.im;
        }
        BlockSqrt(b, k);
        for (int j = 0; j < k; ++j) {
            const int i = b0 + j;
            const bool flip = b.c[j] < 0.0;
            const CComplex q(flip ? -b.c[j] : b.c[j], flip ? -b.s[j] : b.s[j]);
            const double lambda0 = kLightCmPerS / f[i];
            const CComplex gamma = gammas[i];
            // Reciprocal guide wavelength of the empty line: 3 cm with a 5 cm cutoff gives
            // sqrt(1/9 - 1/25) = 0.267, or 3.75 cm. Below cutoff the root is NaN.
            const double guide = std::sqrt(1.0 / (lambda0 * lambda0) - invLambdaC2);
            const CComplex muValue =
                Div(CComplex::Mul(Div(CComplex::Add(one, gamma), CComplex::Sub(one, gamma)), q),
                    CComplex(guide, 0.0));
            const CComplex epsValue =
                Div(CComplex::Add(CComplex::Mul(q, q), CComplex(invLambdaC2, 0.0)) *
                        (lambda0 * lambda0),
                    muValue);
            // The formulas give loss as a negative imaginary part; the stored values hold it
            // positive.
            eps[i] = CComplex(epsValue.re, -epsValue.im);
            mu[i] = CComplex(muValue.re, -muValue.im);
        }
    }
}

} // namespace velloran::engine::nrw_points
