#include "engine/models/FacePoints.h"

#include "engine/models/BranchlessComplex.h"
#include "engine/models/ReferencePlane.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine::face_points {

namespace {

using branchless::Abs;
using branchless::ArgFrom;
using branchless::Div;

// Points per block: the block's columns stay in the first-level cache.
constexpr int kBlock = 128;

using Column = branchless::Column<kBlock>;

// cos and sin of x[j] (reduced as CComplex reduces it) into c[j] and s[j]; x is reduced.
void BlockTurn(double* x, double* c, double* s, int k) {
    for (int j = 0; j < k; ++j) {
        x[j] = branchless::Mod2Pi(x[j]);
    }
    // One angle read once, so that its cosine and sine come from one library call.
    for (int j = 0; j < k; ++j) {
        const double angle = x[j];
        c[j] = std::cos(angle);
        s[j] = std::sin(angle);
    }
}

// CComplex::PolarMean(a[j], b[j]) into out[j].
void BlockPolarMean(const Column& a, const Column& b, int k, CComplex* out) {
    double m[kBlock], qr[kBlock], qi[kBlock], ta[kBlock], tq[kBlock], c[kBlock], s[kBlock];
    for (int j = 0; j < k; ++j) {
        m[j] = (Abs(a.re[j], a.im[j]) + Abs(b.re[j], b.im[j])) / 2.0;
        const CComplex q = Div(CComplex(b.re[j], b.im[j]), CComplex(a.re[j], a.im[j]));
        qr[j] = q.re;
        qi[j] = q.im;
        ta[j] = a.im[j] / a.re[j];
        tq[j] = q.im / q.re;
    }
    for (int j = 0; j < k; ++j) {
        ta[j] = std::atan(ta[j]);
        tq[j] = std::atan(tq[j]);
    }
    for (int j = 0; j < k; ++j) {
        ta[j] = ArgFrom(a.re[j], a.im[j], ta[j]) + ArgFrom(qr[j], qi[j], tq[j]) / 2.0;
    }
    BlockTurn(ta, c, s, k);
    for (int j = 0; j < k; ++j) {
        out[j] = CComplex(m[j] * c[j], m[j] * s[j]);
    }
}

// v[j] moved by the factor (c[j], s[j]) into to, or as it is where there is no factor.
void BlockMove(const CComplex* v, const double* c, const double* s, int k, Column& to,
               CComplex* copy) {
    if (c == nullptr) {
        for (int j = 0; j < k; ++j) {
            to.re[j] = v[j].re;
            to.im[j] = v[j].im;
        }
    } else {
        for (int j = 0; j < k; ++j) {
            const CComplex moved = CComplex::Mul(v[j], CComplex(c[j], s[j]));
            to.re[j] = moved.re;
            to.im[j] = moved.im;
        }
    }
    if (copy != nullptr) {
        for (int j = 0; j < k; ++j) {
            copy[j] = CComplex(to.re[j], to.im[j]);
        }
    }
}

} // namespace

void MoveAndCombine(const LineConstants& constants, const double* f, double fc,
                    const FaceLengths& lengths, const Measured& measured, const Combined& out,
                    int begin, int end) {
    // The planes move through three lengths (both transmissions share one); equal lengths
    // share one rotation factor, the sine and cosine of its angle made once a point.
    const double length[3] = {lengths.reflection, lengths.transmission, lengths.reflection2};
    int factorOf[3] = {0, 1, 2};
    for (int k = 1; k < 3; ++k) {
        for (int j = 0; j < k; ++j) {
            if (length[j] == length[k]) {
                factorOf[k] = factorOf[j];
                break;
            }
        }
    }
    double dispersion[kBlock];
    double angle[kBlock];
    double c[3][kBlock];
    double s[3][kBlock];
    Column moved[4];
    for (int b0 = begin; b0 < end; b0 += kBlock) {
        const int k = std::min(kBlock, end - b0);
        const double* fb = f + b0;
        for (int j = 0; j < k; ++j) {
            dispersion[j] = LineDispersion(fb[j], fc);
        }
        for (int q = 0; q < 3; ++q) {
            if (length[q] == 0.0 || factorOf[q] != q) {
                continue;
            }
            for (int j = 0; j < k; ++j) {
                angle[j] = RotationAngle(constants, fb[j], length[q], dispersion[j]);
            }
            BlockTurn(angle, c[q], s[q], k);
        }
        // S11, S21, S12, S22 and the length each moves through.
        const CComplex* in[4] = {measured.s11 + b0, measured.s21 + b0, measured.s12 + b0,
                                 measured.s22 + b0};
        CComplex* copies[4] = {nullptr, nullptr, out.s12 + b0, out.s22 + b0};
        const int lengthOf[4] = {0, 1, 1, 2};
        for (int p = 0; p < 4; ++p) {
            const int q = lengthOf[p];
            const bool still = length[q] == 0.0;
            BlockMove(in[p], still ? nullptr : c[factorOf[q]], still ? nullptr : s[factorOf[q]], k,
                      moved[p], copies[p]);
        }
        BlockPolarMean(moved[0], moved[3], k, out.s11 + b0);
        BlockPolarMean(moved[1], moved[2], k, out.s21 + b0);
    }
}

} // namespace velloran::engine::face_points
