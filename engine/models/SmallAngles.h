#pragma once
// The library's arctangent, sine, cosine and hyperbolic sine and cosine of an argument below
// 2^-30 in magnitude, without the call: there its arctangent, sine and hyperbolic sine give
// the argument back and its cosine and hyperbolic cosine give 1, to the bit, as the rounding
// of x - x^3/3 and of 1 - x^2/2 must. At normal incidence the refracted wave's angles are
// that small at every point; elsewhere only a compare is added.

#include <cmath>

namespace velloran::engine::small_angles {

inline constexpr double kBound = 0x1p-30;

inline bool Small(double x) {
    return std::fabs(x) < kBound;
}
inline double Atan(double x) {
    return Small(x) ? x : std::atan(x);
}
inline double Sinh(double x) {
    return Small(x) ? x : std::sinh(x);
}
inline double Cosh(double x) {
    return Small(x) ? 1.0 : std::cosh(x);
}
// std::sin(x) and std::cos(x).
inline void SinCos(double x, double& s, double& c) {
    if (Small(x)) {
        s = x;
        c = 1.0;
        return;
    }
    s = std::sin(x);
    c = std::cos(x);
}

} // namespace velloran::engine::small_angles
