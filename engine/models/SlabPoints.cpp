#include "engine/models/SlabPoints.h"

#include "engine/models/BranchlessComplex.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/SmallAngles.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine::slab_points {

namespace {

using branchless::Abs;
using branchless::ArgFrom;
using branchless::Div;

// Points per block: the block's columns stay in the first-level cache.
constexpr int kBlock = 64;

using Column = branchless::Column<kBlock>;

// CComplex::Sqrt(z[j]) into out[j]; r, q and left are used.
void BlockSqrt(const Column& z, int k, Column& out, double* r, double* q, double* left) {
    for (int j = 0; j < k; ++j) {
        r[j] = std::sqrt(Abs(z.re[j], z.im[j]));
        q[j] = z.im[j] / z.re[j];
        left[j] = ((z.re[j] > 0.0) & !std::isnan(z.im[j])) ? 0.0 : 1.0;
    }
    // The compares above run on whole vectors, which a count of them would not.
    double lefts = 0.0;
    for (int j = 0; j < k; ++j) {
        lefts += left[j];
    }
    for (int j = 0; j < k; ++j) {
        q[j] = small_angles::Atan(q[j]);
    }
    // Right of the imaginary axis, and no NaN, ArgFrom gives the arctangent back.
    if (lefts == 0.0) {
        for (int j = 0; j < k; ++j) {
            q[j] = q[j] / 2.0;
        }
    } else {
        for (int j = 0; j < k; ++j) {
            q[j] = ArgFrom(z.re[j], z.im[j], q[j]) / 2.0;
        }
    }
    for (int j = 0; j < k; ++j) {
        small_angles::SinCos(q[j], out.im[j], out.re[j]);
    }
    for (int j = 0; j < k; ++j) {
        out.re[j] = r[j] * out.re[j];
        out.im[j] = r[j] * out.im[j];
    }
}

// The cosine and sine of x[j], reduced as CComplex reduces an angle, into c[j] and s[j].
void BlockTurn(double* x, double* c, double* s, int k) {
    for (int j = 0; j < k; ++j) {
        x[j] = branchless::Mod2Pi(x[j]);
    }
    for (int j = 0; j < k; ++j) {
        small_angles::SinCos(x[j], s[j], c[j]);
    }
}

// SlabS11 and SlabS21 with the division that does not branch.
CComplex S11(CComplex gamma, CComplex t) {
    const CComplex t2 = CComplex::Mul(t, t);
    const CComplex d = 1.0 - CComplex::Mul(CComplex::Mul(gamma, gamma), t2);
    return Div(CComplex::Mul(gamma, 1.0 - t2), d);
}

CComplex S21(CComplex gamma, CComplex t) {
    const CComplex g2 = CComplex::Mul(gamma, gamma);
    const CComplex d = 1.0 - CComplex::Mul(g2, CComplex::Mul(t, t));
    return Div(CComplex::Mul(t, 1.0 - g2), d);
}

// cos(Asin(w[j])) into cosT[j] as CComplex::Cos and CComplex::Asin give it, step by step, in
// columns of its own.
struct Refraction {
    Column z, root;
    double r[kBlock], q[kBlock], a[kBlock], b[kBlock], c[kBlock], s[kBlock];
    void Run(const Column& w, int k, Column& cosT);
};

void Refraction::Run(const Column& w, int k, Column& cosT) {
    for (int j = 0; j < k; ++j) {
        const CComplex wj = w.At(j);
        z.Set(j, CComplex::Sub(CComplex(1.0, 0.0), CComplex::Mul(wj, wj)));
    }
    BlockSqrt(z, k, root, r, q, a);
    // Asin's logarithm of x = j w + root.
    for (int j = 0; j < k; ++j) {
        const CComplex x = CComplex::Add(CComplex::Mul(CComplex(0.0, 1.0), w.At(j)), root.At(j));
        z.Set(j, x);
        r[j] = Abs(x.re, x.im);
        q[j] = x.im / x.re;
    }
    for (int j = 0; j < k; ++j) {
        r[j] = std::log(r[j]);
        q[j] = small_angles::Atan(q[j]);
    }
    for (int j = 0; j < k; ++j) {
        const CComplex log(r[j], ArgFrom(z.re[j], z.im[j], q[j]));
        const CComplex thetaT = CComplex::Mul(CComplex(0.0, -1.0), log);
        a[j] = thetaT.re;
        b[j] = thetaT.im;
    }
    // CComplex::Cos(thetaT).
    BlockTurn(a, c, s, k);
    for (int j = 0; j < k; ++j) {
        r[j] = small_angles::Cosh(b[j]);
        q[j] = small_angles::Sinh(b[j]);
    }
    for (int j = 0; j < k; ++j) {
        cosT.Set(j, CComplex(c[j] * r[j], -(s[j] * q[j])));
    }
}

// w = sin(theta_i) / index under this in both parts keeps Refraction::Run clear of its calls:
// w^2 is under 2^-79, so 1 - w^2 has the real part 1 exactly and the root (1, h), h half its
// imaginary part; x = j w + root lies within 2^-39 of 1, so Atan and ArgFrom give its angle
// q = x.im / x.re back, and both parts of thetaT = -j log x (q and -log|x|) are under 2^-38,
// where small_angles makes Cos(thetaT) (1 * 1, -(sin * sinh)) = (1, -(thetaT.re * thetaT.im)).
// A NaN fails the compare. A line without cutoff has sin(theta_i) = -1.75 * 2^-50 at every
// frequency (the 15-digit pi/2 less the library's asin(1)), so any index above about 2^-9
// passes; no waveguide mode comes near.
constexpr double kTinyW = 0x1p-40;

// Refraction::Run for a w under kTinyW in both parts, to the bit: the same operations less the
// calls and selects whose results are known; log(1) is +0.
void TinyRefraction(const Column& w, int k, Column& cosT, double* r, double* q) {
    for (int j = 0; j < k; ++j) {
        const double wr = w.re[j];
        const double wi = w.im[j];
        const double h = (0.0 - (wr * wi + wi * wr)) / 2.0;
        const CComplex x =
            CComplex::Add(CComplex::Mul(CComplex(0.0, 1.0), CComplex(wr, wi)), CComplex(1.0, h));
        r[j] = Abs(x.re, x.im);
        q[j] = x.im / x.re;
    }
    for (int j = 0; j < k; ++j) {
        r[j] = r[j] == 1.0 ? 0.0 : std::log(r[j]);
    }
    for (int j = 0; j < k; ++j) {
        const CComplex thetaT = CComplex::Mul(CComplex(0.0, -1.0), CComplex(r[j], q[j]));
        cosT.Set(j, CComplex(1.0, -(thetaT.re * thetaT.im)));
    }
}

struct Block {
    double sinI[kBlock], cosI[kBlock];
    Column eps, mu, z, index, w, cosT, gamma, t, s11, s21;
    double r[kBlock], q[kBlock], a[kBlock], b[kBlock], c[kBlock], s[kBlock];
    int otherAt[kBlock]; // the points left to the full steps, and their w and cos(theta_t)
    Column otherW, otherCosT;
    Refraction full;
};

} // namespace

void Slab(const SlabGeometry& geometry, const Stored& material, const SParameters& out, int begin,
          int end) {
    const double d = geometry.thickness;
    const double fc = geometry.cutoff;
    // Without a cutoff the mode meets the slab at one angle over the whole sweep.
    const bool oneAngle = fc == 0.0;
    const ModeAngles lineAngles = ComputeModeAngles(0.0, 1.0);
    const double speedOfLight = geometry.constants.speedOfLight;
    Block b;
    for (int b0 = begin; b0 < end; b0 += kBlock) {
        const int k = std::min(kBlock, end - b0);
        const double* f = material.f + b0;
        const CComplex* e = material.permittivity + b0;
        const CComplex* u = material.permeability + b0;
        if (oneAngle) {
            // The frequencies that are 0 or NaN have the angles of their own.
            double own = 0.0;
            for (int j = 0; j < k; ++j) {
                b.sinI[j] = lineAngles.sinIncidence;
                b.cosI[j] = lineAngles.cosIncidence;
                b.c[j] = ((f[j] != 0.0) & !std::isnan(f[j])) ? 0.0 : 1.0;
            }
            for (int j = 0; j < k; ++j) {
                own += b.c[j];
            }
            for (int j = 0; own != 0.0 && j < k; ++j) {
                if (b.c[j] != 0.0) {
                    const ModeAngles angles = ComputeModeAngles(fc, f[j]);
                    b.sinI[j] = angles.sinIncidence;
                    b.cosI[j] = angles.cosIncidence;
                }
            }
        } else {
            for (int j = 0; j < k; ++j) {
                const ModeAngles angles = ComputeModeAngles(fc, f[j]);
                b.sinI[j] = angles.sinIncidence;
                b.cosI[j] = angles.cosIncidence;
            }
        }
        // The refracted wave: index = Sqrt(mu eps), cos of Asin(sin(theta_i) / index).
        for (int j = 0; j < k; ++j) {
            b.eps.Set(j, CComplex(e[j].re, -e[j].im));
            b.mu.Set(j, CComplex(u[j].re, -u[j].im));
            b.z.Set(j, CComplex::Mul(b.mu.At(j), b.eps.At(j)));
        }
        BlockSqrt(b.z, k, b.index, b.r, b.q, b.a);
        // Each loop below without a call or a moving store runs on whole vectors; the points are
        // only gathered for the full steps in a block that has both kinds.
        for (int j = 0; j < k; ++j) {
            b.w.Set(j, Div(CComplex(b.sinI[j], 0.0), b.index.At(j)));
        }
        // 1 where w is not under kTinyW in both parts: those points take the full steps.
        double* const other = b.c;
        for (int j = 0; j < k; ++j) {
            other[j] =
                ((std::fabs(b.w.re[j]) < kTinyW) & (std::fabs(b.w.im[j]) < kTinyW)) ? 0.0 : 1.0;
        }
        double otherCount = 0.0;
        for (int j = 0; j < k; ++j) {
            otherCount += other[j];
        }
        int others = static_cast<int>(otherCount);
        if (others < k) {
            TinyRefraction(b.w, k, b.cosT, b.r, b.q);
        }
        Refraction& full = b.full;
        if (others == k) {
            full.Run(b.w, k, b.cosT);
        } else if (others > 0) {
            others = 0;
            for (int j = 0; j < k; ++j) {
                b.otherAt[others] = j;
                others += static_cast<int>(other[j] != 0.0);
            }
            for (int i = 0; i < others; ++i) {
                b.otherW.Set(i, b.w.At(b.otherAt[i]));
            }
            full.Run(b.otherW, others, b.otherCosT);
            for (int i = 0; i < others; ++i) {
                b.cosT.Set(b.otherAt[i], b.otherCosT.At(i));
            }
        }
        // The interface reflection.
        for (int j = 0; j < k; ++j) {
            b.z.Set(j, Div(b.mu.At(j), b.eps.At(j)));
        }
        BlockSqrt(b.z, k, b.w, b.r, b.q, b.a);
        for (int j = 0; j < k; ++j) {
            const CComplex z = b.w.At(j) * b.cosI[j];
            const CComplex cosT = b.cosT.At(j);
            b.gamma.Set(j, Div(CComplex::Sub(z, cosT), CComplex::Add(z, cosT)));
        }
        // The transmission term Exp(-j index k cos(theta_t)).
        for (int j = 0; j < k; ++j) {
            const double kd = kKernelTwoPi * f[j] * d / speedOfLight;
            const CComplex p = CComplex::Mul(b.index.At(j) * kd, b.cosT.At(j));
            const CComplex x = CComplex::Mul(CComplex::Make(0.0, -1.0), p);
            b.a[j] = x.re;
            b.b[j] = x.im;
        }
        for (int j = 0; j < k; ++j) {
            b.a[j] = std::exp(b.a[j]);
        }
        BlockTurn(b.b, b.c, b.s, k);
        for (int j = 0; j < k; ++j) {
            b.t.Set(j, CComplex(b.a[j] * b.c[j], b.a[j] * b.s[j]));
        }
        // Into the block first: the output arrays might overlap the material, which would keep
        // this loop to one point at a time.
        for (int j = 0; j < k; ++j) {
            const CComplex gamma = b.gamma.At(j);
            const CComplex t = b.t.At(j);
            b.s11.Set(j, S11(gamma, t));
            b.s21.Set(j, S21(gamma, t));
        }
        for (int j = 0; j < k; ++j) {
            // No material was solved here, so there is no slab to compute.
            const bool marked = (e[j].re == kUnsolvedMark) | (u[j].re == kUnsolvedMark);
            const CComplex s11 = marked ? kUnsolvedPoint : b.s11.At(j);
            const CComplex s21 = marked ? kUnsolvedPoint : b.s21.At(j);
            out.s11[b0 + j] = s11;
            out.s21[b0 + j] = s21;
            out.s12[b0 + j] = s21;
            out.s22[b0 + j] = s11;
        }
    }
}

} // namespace velloran::engine::slab_points
