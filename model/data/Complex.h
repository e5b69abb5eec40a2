#pragma once

#include <cmath>
#include <type_traits>

// The complex number of the whole suite: exactly two doubles, real part first, so arrays of
// it are plain (re, im) sequences that are stored and exchanged as one block.
//
// The engine's results depend on the exact formulas below, on pi taken as the 15-digit
// 3.14159265358979 and on a zero divisor returning the dividend. The utility operations
// are static: they never read the object, and derived engine classes call them as their
// own members.
class CComplex {
public:
    static constexpr double kPi = 3.14159265358979;
    static constexpr double kTwoPi = 6.28318530717958;
    static constexpr double kHalfPi = 1.570796326794895;

    double re;
    double im;

    constexpr CComplex() : re(0.0), im(0.0) {}
    constexpr CComplex(double real, double imag) : re(real), im(imag) {}

    double GetReal() const { return re; }
    double GetImag() const { return im; }

    CComplex operator+(CComplex z) const { return {re + z.re, im + z.im}; }
    CComplex operator-(CComplex z) const { return {re - z.re, im - z.im}; }
    CComplex operator*(double x) const { return {re * x, im * x}; }
    CComplex operator*(CComplex z) const { return Mul(*this, z); }
    CComplex operator/(CComplex z) const { return Div(*this, z); }
    // Divides by (x, 0); a zero x returns this unchanged.
    CComplex operator/(double x) const { return Div(*this, CComplex(x, 0.0)); }

    double Magnitude() const;
    double Phase() const;        // atan2(im, re)
    double PhaseMinusPi() const; // atan2(im, re) - pi

    static CComplex Make(double re, double im) { return {re, im}; }
    static CComplex Add(CComplex a, CComplex b) { return {a.re + b.re, a.im + b.im}; }
    static CComplex Sub(CComplex a, CComplex b) { return {a.re - b.re, a.im - b.im}; }
    static CComplex Mul(CComplex a, CComplex b) {
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    // a / b; when both parts of b are exactly zero the result is a. Inline, as Mul, so that
    // the models' point loops keep their operands in registers.
    static CComplex Div(CComplex a, CComplex b) {
        if (b.re == 0.0 && b.im == 0.0)
            return a;
        const double d = b.re * b.re + b.im * b.im;
        return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
    }
    static double Abs(double re, double im) { return std::sqrt(re * re + im * im); }
    static double Abs(CComplex z) { return Abs(z.re, z.im); }
    // Angle in (-pi, pi] from the one-argument arctangent; Arg(0, y) is +pi/2 for y >= 0
    // (so Arg(0, 0) = pi/2) and -pi/2 for y < 0; NaN in either part gives NaN.
    static double Arg(double re, double im) {
        if (std::isnan(re) || std::isnan(im))
            return std::nan("");
        if (re == 0.0)
            return im >= 0.0 ? kHalfPi : -kHalfPi;
        const double a = std::atan(im / re);
        if (re > 0.0)
            return a;
        return im >= 0.0 ? a + kPi : a - kPi;
    }
    static double Arg(CComplex z) { return Arg(z.re, z.im); }
    static double SinMod2Pi(double x) { return std::sin(Mod2Pi(x)); }
    static double CosMod2Pi(double x) { return std::cos(Mod2Pi(x)); }
    static double Sinh(double x) { return std::sinh(x); }
    static double Cosh(double x) { return std::cosh(x); }
    static CComplex Cos(double re, double im) {
        const Turn t = Reduced(re);
        return {t.cos * Cosh(im), -(t.sin * Sinh(im))};
    }
    static CComplex Log(CComplex z) { return {std::log(Abs(z.re, z.im)), Arg(z.re, z.im)}; }
    static CComplex Exp(CComplex z) {
        const double m = std::exp(z.re);
        const Turn t = Reduced(z.im);
        return {m * t.cos, m * t.sin};
    }
    static CComplex Sqrt(CComplex z) {
        const double r = std::sqrt(Abs(z.re, z.im));
        const double theta = Arg(z.re, z.im) / 2.0;
        return {r * std::cos(theta), r * std::sin(theta)};
    }
    // Mean magnitude, angle halfway along the shorter way from a to b.
    static CComplex PolarMean(CComplex a, CComplex b) {
        const double m = (Abs(a.re, a.im) + Abs(b.re, b.im)) / 2.0;
        const CComplex q = Div(b, a);
        const double phi = Arg(a.re, a.im) + Arg(q.re, q.im) / 2.0;
        const Turn t = Reduced(phi);
        return {m * t.cos, m * t.sin};
    }
    static CComplex Asin(CComplex z) {
        const CComplex root = Sqrt(Sub(CComplex(1.0, 0.0), Mul(z, z)));
        return Mul(CComplex(0.0, -1.0), Log(Add(Mul(CComplex(0.0, 1.0), z), root)));
    }

private:
    // The operations are inline so that the models' point loops keep them in registers. fmod
    // is exact and gives back an x smaller than the modulus unchanged (-0 and NaN too), so
    // only larger angles pay for it; one reduction serves a sine and cosine of one angle.
    static double Mod2Pi(double x) { return std::fabs(x) < kTwoPi ? x : std::fmod(x, kTwoPi); }
    struct Turn {
        double sin;
        double cos;
    };
    static Turn Reduced(double x) {
        const double r = Mod2Pi(x);
        return {std::sin(r), std::cos(r)};
    }
};

// (a - z.re, 0 - z.im)
inline CComplex operator-(double a, CComplex z) {
    return {a - z.re, 0.0 - z.im};
}
// x taken as x + j0.
inline CComplex operator*(double x, CComplex z) {
    return CComplex::Mul(CComplex(x, 0.0), z);
}

static_assert(sizeof(CComplex) == 16);
static_assert(std::is_standard_layout_v<CComplex>);
static_assert(std::is_trivially_copyable_v<CComplex>);
