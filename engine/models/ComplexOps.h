#pragma once
// The complex operations of CComplex under short names for the model sources, which are not
// CComplex members and would otherwise spell out CComplex:: at every step. Each forwards to
// the CComplex function of the same name, so every result is that function's to the bit.

#include "model/data/Complex.h"

namespace velloran::engine::complex_ops {

inline constexpr double kPi = CComplex::kPi;
inline constexpr double kTwoPi = CComplex::kTwoPi;
inline constexpr double kHalfPi = CComplex::kHalfPi;

inline CComplex Make(double re, double im) {
    return CComplex::Make(re, im);
}
inline CComplex Add(CComplex a, CComplex b) {
    return CComplex::Add(a, b);
}
inline CComplex Sub(CComplex a, CComplex b) {
    return CComplex::Sub(a, b);
}
inline CComplex Mul(CComplex a, CComplex b) {
    return CComplex::Mul(a, b);
}
inline CComplex Div(CComplex a, CComplex b) {
    return CComplex::Div(a, b);
}
inline double Abs(double re, double im) {
    return CComplex::Abs(re, im);
}
inline double Abs(CComplex z) {
    return CComplex::Abs(z);
}
inline double Arg(CComplex z) {
    return CComplex::Arg(z);
}
inline CComplex Cos(double re, double im) {
    return CComplex::Cos(re, im);
}
inline CComplex Log(CComplex z) {
    return CComplex::Log(z);
}
inline CComplex Exp(CComplex z) {
    return CComplex::Exp(z);
}
inline CComplex Sqrt(CComplex z) {
    return CComplex::Sqrt(z);
}
inline CComplex Asin(CComplex z) {
    return CComplex::Asin(z);
}

} // namespace velloran::engine::complex_ops
