/*
 * Computes what a coaxial probe pressed on a material reflects. probeReflection gets the aperture
 * admittance from probeAdmittance, which picks a power series or a polynomial by probe type and
 * analyzer and feeds it the matching coefficient table. The two water and Debye functions supply a
 * permittivity that can be passed in as eps. Frequencies are in hertz throughout, and nothing is
 * kept between calls.
 */
#include "sim/vna/ProbeAperture.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velloran::sim {
namespace {

// a0 .. a29 of the series probes (types 0 and 1).
constexpr std::array<double, 30> kSeries0 = {
    4.93536287577e-12,  1.20639907451,      0,                  0.00342569734452,
    0.000256162539112,  -1.21441237803e-05, -4.43134790196e-07, 1.3343065761e-08,
    3.43522054734e-10,  -7.72709350849e-12, -1.54093777667e-13, 2.75341398206e-15,
    4.44430719683e-17,  -6.522163233e-19,   -8.74862115473e-21, 1.07742702692e-22,
    1.22292611843e-24,  -1.28359070877e-26, -1.24952786081e-28, 1.1310963523e-30,
    9.54363167141e-33,  -7.52172735413e-35, -5.54827214101e-37, 3.83717745753e-39,
    2.49224236277e-41,  -1.52247791705e-43, -8.76003959186e-46, 4.75358094144e-48,
    2.43569966464e-50,  -1.17979823194e-52};
// Serves more than type 1: probeAdmittance also uses it for unknown types, and for types 2 and 3
// on an impedance analyzer.
constexpr std::array<double, 30> kSeries1 = {
    3.83253203443e-12,  1.08724393913,      0,                  0.00232323419343,
    0.000150700127369,  -6.19752354211e-06, -1.96174180708e-07, 5.12407675381e-09,
    1.14437569336e-10,  -2.23297657861e-12, -3.86284340019e-14, 5.9875273949e-16,
    8.38366797662e-18,  -1.06727334688e-19, -1.24187421662e-21, 1.32672180058e-23,
    1.30630990679e-25,  -1.18939624976e-27, -1.00438436621e-29, 7.88692301799e-32,
    5.77265588896e-34,  -3.94669519706e-36, -2.52538592089e-38, 1.51508111341e-40,
    8.53627256632e-43,  -4.52358757043e-45, -2.25783431378e-47, 1.06282287534e-49,
    4.72408536004e-52,  -1.98497819773e-54};
// a1 .. a12 of the polynomial probes (types 2 and 3): c_k = a(2k+1) + j a(2k+2).
constexpr std::array<double, 12> kPolynomial2 = {
    0.00018032005424385, -0.00035660408784912, -0.00036769520453036, 0.0010747036052718,
    0.00018593453817212, 0.003087205333311,    -7.6440618118737e-06, -1.2085666038196e-05,
    1.2670658981138e-08, 1.4133207745249e-07,  1.6738789032109e-10,  -3.1221421274981e-10};
constexpr std::array<double, 12> kPolynomial3 = {
    -0.0006332166474429, 0.00035205102136654,  0.00010610325232838, 0.0006253536955671,
    0.00011631141590251, 0.0031246582150943,   -3.6016004186305e-06, -7.6126852169131e-06,
    1.4743006142716e-08, 6.3469485478375e-08,  5.4258315639793e-11, -1.2654808448717e-10};

// At 3 GHz in a material with eps = 1 this makes s about 0.628.
constexpr double kSize = 2.09439510239e-10; // 2 pi / 3e10, per hertz

// y = eps f a0 sum_n c_n s^n, n = 0 .. 28: the even powers carry j a(n+1), the odd powers
// a(n+1), summed from the lowest power up.
cplx seriesAdmittance(const std::array<double, 30>& a, double f, cplx eps) {
    const cplx s = kSize * f * std::sqrt(eps);
    cplx sum = 0.0;
    cplx power = 1.0; // s^n
    for (int n = 0; n <= 28; ++n) {
        // a[0] is skipped because it scales the whole sum at the end. The sum begins j a1 + a2 s +
        // j a3 s^2 + a4 s^3, and a2 is 0 in both tables.
        const double c = a[static_cast<std::size_t>(n + 1)];
        sum += (n % 2 == 0 ? cplx(0.0, c) : cplx(c, 0.0)) * power;
        power *= s;
    }
    return eps * f * a[0] * sum;
}

// Evaluates (c_0 + c_1 r + ... + c_5 r^5) / g with g in GHz. The frequency must not be 0, because
// the sum is divided by g.
cplx polynomialAdmittance(const std::array<double, 12>& a, double f, cplx eps) {
    const double g = f / 1e9;
    const cplx r = g * std::sqrt(eps);
    cplx sum = 0.0;
    // Horner's scheme from the highest power down: k = 5 reads a[10] and a[11], k = 0 reads a[0]
    // and a[1], and no powers of r are needed.
    for (int k = 5; k >= 0; --k)
        sum = sum * r + cplx(a[static_cast<std::size_t>(2 * k)], a[static_cast<std::size_t>(2 * k + 1)]);
    return sum / g;
}

} // namespace

// The model name may stand anywhere in the identification, but its case must match.
bool namesImpedanceAnalyzer(std::string_view id) {
    return id.find("Z6620") != std::string_view::npos || id.find("Z6630") != std::string_view::npos;
}

cplx probeAdmittance(int probeType, bool impedanceAnalyzer, double f, cplx eps) {
    // Only types 2 and 3 change their formula on an impedance analyzer; type 0 keeps its own
    // series and type 1 uses kSeries1 either way.
    if (impedanceAnalyzer && (probeType == 2 || probeType == 3))
        return seriesAdmittance(kSeries1, f, eps);
    switch (probeType) {
    case 0:
        return seriesAdmittance(kSeries0, f, eps);
    case 2:
        return polynomialAdmittance(kPolynomial2, f, eps);
    case 3:
        return polynomialAdmittance(kPolynomial3, f, eps);
    default:
        return seriesAdmittance(kSeries1, f, eps);
    }
}

cplx probeReflection(int probeType, bool impedanceAnalyzer, double f, cplx eps) {
    const cplx y = probeAdmittance(probeType, impedanceAnalyzer, f, eps);
    // A matched aperture, y = 1, reflects nothing, and y = 0 reflects everything with a value of
    // 1.
    return (1.0 - y) / (1.0 + y);
}

// The result is epsS at f = 0 and nears epsInf far above the relaxation. Where 2 pi f tau = 1, the
// real part lies midway and the imaginary part is -(epsS - epsInf) / 2, the negative sign that
// marks losses here.
cplx debyePermittivity(double f, double epsS, double epsInf, double tau) {
    return epsInf + (epsS - epsInf) / cplx(1.0, 2.0 * std::numbers::pi * f * tau);
}

// At 25 degrees epsInf is 5.085, epsS about 78.4 and tau about 8.27e-12 s. Only tau uses the
// absolute temperature; the other two fits take degrees Celsius.
cplx waterPermittivity(double f, double celsius) {
    const double kelvin = celsius + 273.15;
    const double epsInf = 5.77 - 0.0274 * celsius;
    const double tau =
        3.745e-15 * (1.0 + 7e-5 * (kelvin - 300.65) * (kelvin - 300.65)) * std::exp(2295.7 / kelvin);
    const double epsS = std::pow(10.0, 1.94404 - 0.001991 * celsius);
    return debyePermittivity(f, epsS, epsInf, tau);
}

} // namespace velloran::sim
