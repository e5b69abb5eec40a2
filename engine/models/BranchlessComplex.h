#pragma once
// CComplex operations written without branches, for the point blocks that the vectorizer
// takes: each computes exactly what its CComplex namesake computes, and selects where that
// one branches. Both sides of a select are computed, so the sources that use them are built
// with neither errno nor the floating-point flags read.

#include "model/data/Complex.h"

#include <cmath>

namespace velloran::engine::branchless {

inline CComplex Div(CComplex a, CComplex b) {
    const double d = b.re * b.re + b.im * b.im;
    const double re = (a.re * b.re + a.im * b.im) / d;
    const double im = (a.im * b.re - a.re * b.im) / d;
    const bool zero = (b.re == 0.0) & (b.im == 0.0);
    return {zero ? a.re : re, zero ? a.im : im};
}

// CComplex::Arg(re, im), given a = atan(im / re).
inline double ArgFrom(double re, double im, double a) {
    const bool upper = im >= 0.0;
    const double left = upper ? a + CComplex::kPi : a - CComplex::kPi;
    double arg = re > 0.0 ? a : left;
    arg = re == 0.0 ? (upper ? CComplex::kHalfPi : -CComplex::kHalfPi) : arg;
    // Bitwise on purpose: no branch in the block's loop.
    return (static_cast<int>(std::isnan(re)) | static_cast<int>(std::isnan(im))) != 0 ? std::nan("")
                                                                                      : arg;
}

inline double Abs(double re, double im) {
    return std::sqrt(re * re + im * im);
}

// The angle CComplex takes the sine and cosine of for x: x itself below one turn, else its
// exact remainder of kTwoPi.
inline double Mod2Pi(double x) {
    return std::fabs(x) < CComplex::kTwoPi ? x : std::fmod(x, CComplex::kTwoPi);
}

// A block of n complex points, parts apart, so that loops over them run on whole vectors.
template <int n> struct Column {
    double re[n];
    double im[n];
    void Set(int j, CComplex z) {
        re[j] = z.re;
        im[j] = z.im;
    }
    CComplex At(int j) const { return {re[j], im[j]}; }
};

} // namespace velloran::engine::branchless
