#include "model/data/Complex.h"

#include <cmath>

double CComplex::Magnitude() const {
    return std::sqrt(re * re + im * im);
}

double CComplex::Phase() const {
    return std::atan2(im, re);
}

double CComplex::PhaseMinusPi() const {
    return std::atan2(im, re) - kPi;
}

double CComplex::Arg(double re, double im) {
    if (std::isnan(re) || std::isnan(im))
        return std::nan("");
    if (re == 0.0)
        return im >= 0.0 ? kHalfPi : -kHalfPi;
    const double a = std::atan(im / re);
    if (re > 0.0)
        return a;
    return im >= 0.0 ? a + kPi : a - kPi;
}

double CComplex::SinMod2Pi(double x) {
    return std::sin(std::fmod(x, kTwoPi));
}

double CComplex::CosMod2Pi(double x) {
    return std::cos(std::fmod(x, kTwoPi));
}

double CComplex::Sinh(double x) {
    return std::sinh(x);
}

double CComplex::Cosh(double x) {
    return std::cosh(x);
}

CComplex CComplex::Cos(double re, double im) {
    return {CosMod2Pi(re) * Cosh(im), -(SinMod2Pi(re) * Sinh(im))};
}

CComplex CComplex::Log(CComplex z) {
    return {std::log(Abs(z.re, z.im)), Arg(z.re, z.im)};
}

CComplex CComplex::Exp(CComplex z) {
    const double m = std::exp(z.re);
    return {m * CosMod2Pi(z.im), m * SinMod2Pi(z.im)};
}

CComplex CComplex::Sqrt(CComplex z) {
    const double r = std::sqrt(Abs(z.re, z.im));
    const double theta = Arg(z.re, z.im) / 2.0;
    return {r * std::cos(theta), r * std::sin(theta)};
}

CComplex CComplex::PolarMean(CComplex a, CComplex b) {
    const double m = (Abs(a.re, a.im) + Abs(b.re, b.im)) / 2.0;
    const CComplex q = Div(b, a);
    const double phi = Arg(a.re, a.im) + Arg(q.re, q.im) / 2.0;
    return {m * CosMod2Pi(phi), m * SinMod2Pi(phi)};
}

CComplex CComplex::Asin(CComplex z) {
    const CComplex root = Sqrt(Sub(CComplex(1.0, 0.0), Mul(z, z)));
    return Mul(CComplex(0.0, -1.0), Log(Add(Mul(CComplex(0.0, 1.0), z), root)));
}
