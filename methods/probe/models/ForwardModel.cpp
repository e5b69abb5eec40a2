#include "methods/probe/models/ForwardModel.h"

#include "methods/probe/models/Power.h"

#include <cmath>
#include <type_traits>

namespace velloran::probe {

namespace {

constexpr CComplex kOne(1.0, 0.0);
constexpr CComplex kJ(0.0, 1.0);

CComplex Real(double x) {
    return CComplex(x, 0.0);
}

constexpr int kMaxLanes = 3;

// (1 - y) / (1 + y) of the series model for n <= kMaxLanes permittivities at once: each lane
// runs exactly the operations of one evaluation, and the lanes' Horner chains, independent of
// one another, are stepped together so that the processor overlaps them.
template <int N>
void SeriesReflections(const ProbeModel& model, double f, const CComplex* eps, CComplex* gamma) {
    const CComplex k = Real(kSizeConstant * f * model.d);
    const CComplex scale = Real(f * model.coef.a0 * model.d);
    CComplex s[N], u[N], e[N], o[N];
    for (int l = 0; l < N; ++l) {
        s[l] = CComplex::Mul(k, CComplex::Sqrt(eps[l]));
        u[l] = CComplex::Mul(s[l], s[l]);
        e[l] = Real(model.A(28));
        o[l] = Real(model.A(29));
    }
    for (int n = 26; n >= 2; n -= 2) {
        const CComplex even = Real(model.A(n));
        const CComplex odd = Real(model.A(n + 1));
        for (int l = 0; l < N; ++l) {
            e[l] = CComplex::Add(even, CComplex::Mul(u[l], e[l]));
            o[l] = CComplex::Add(odd, CComplex::Mul(u[l], o[l]));
        }
    }
    for (int l = 0; l < N; ++l) {
        o[l] = CComplex::Add(Real(model.A(1)), CComplex::Mul(u[l], o[l]));
        const CComplex sum = CComplex::Add(CComplex::Mul(s[l], e[l]), CComplex::Mul(kJ, o[l]));
        const CComplex y = CComplex::Mul(eps[l], CComplex::Mul(scale, sum));
        gamma[l] = CComplex::Div(CComplex::Sub(kOne, y), CComplex::Add(kOne, y));
    }
}

CComplex SeriesAdmittance(const ProbeModel& model, double f, CComplex eps) {
    const double k = kSizeConstant * f * model.d;
    const CComplex s = CComplex::Mul(Real(k), CComplex::Sqrt(eps));
    return CComplex::Mul(eps,
                         CComplex::Mul(Real(f * model.coef.a0 * model.d), SeriesSum(model, s)));
}

// Power(eps, 0.5): for a positive real part, the half-angle root from |eps| alone, which is
// the same value up to rounding without an arctangent, sine and cosine (the solver's Newton
// iteration spends most of its time here). Elsewhere the angle rule of Power matters (a zero
// real part, the negative real axis), so Power itself answers.
CComplex HalfPower(CComplex eps) {
    if (!(eps.re > 0.0) || !std::isfinite(eps.re) || !std::isfinite(eps.im))
        return Power(eps, 0.5);
    const double t = std::sqrt((CComplex::Abs(eps) + eps.re) / 2.0);
    return {t, eps.im / (2.0 * t)};
}

// The fitted polynomial for n <= kMaxLanes permittivities at once, lanes stepped together as
// in SeriesReflections; y is the admittance, (1 - y) / (1 + y) the reflection. The integer
// powers of r are the ordinary ones, by repeated multiplication (what Power gives for an
// integer exponent, up to rounding, without a power, sine and cosine per term).
template <int N>
void PolynomialAdmittances(const ProbeModel& model, double f, const CComplex* eps, CComplex* y) {
    const double fG = f / 1e9;
    const CComplex inverse = Real(1.0 / fG);
    CComplex r[N], rk[N], p[N];
    for (int l = 0; l < N; ++l) {
        r[l] = CComplex::Mul(Real(fG), HalfPower(eps[l]));
        rk[l] = kOne;
        p[l] = CComplex(0.0, 0.0);
    }
    for (int k = 0; k <= 5; ++k) {
        const CComplex c(model.A(2 * k + 1), model.A(2 * k + 2));
        for (int l = 0; l < N; ++l) {
            p[l] = CComplex::Add(p[l], CComplex::Mul(c, rk[l]));
            rk[l] = CComplex::Mul(rk[l], r[l]);
        }
    }
    for (int l = 0; l < N; ++l)
        y[l] = CComplex::Mul(inverse, p[l]);
}

template <int N>
void PolynomialReflections(const ProbeModel& model, double f, const CComplex* eps,
                           CComplex* gamma) {
    CComplex y[N];
    PolynomialAdmittances<N>(model, f, eps, y);
    for (int l = 0; l < N; ++l)
        gamma[l] = CComplex::Div(CComplex::Sub(kOne, y[l]), CComplex::Add(kOne, y[l]));
}

CComplex PolynomialAdmittance(const ProbeModel& model, double f, CComplex eps) {
    CComplex y;
    PolynomialAdmittances<1>(model, f, &eps, &y);
    return y;
}

// The first step of ReflectionSlope.
constexpr CComplex kFirstSlopeStep(2e-9, 2e-9);

// ReflectionSlope from the reflections gamma[0] at eps - h and gamma[1] at eps + h.
CComplex SlopeFrom(const ProbeModel& model, double frequency, CComplex eps, CComplex h,
                   CComplex* gamma, CComplex* probes) {
    while (gamma[1].re == gamma[0].re && gamma[1].im == gamma[0].im && std::isfinite(h.re)) {
        h = CComplex::Mul(h, Real(2.0));
        probes[0] = CComplex::Sub(eps, h);
        probes[1] = CComplex::Add(eps, h);
        ModelReflections(model, frequency, probes, gamma, 2);
    }
    return CComplex::Div(CComplex::Sub(gamma[1], gamma[0]), CComplex::Mul(Real(2.0), h));
}

} // namespace

CComplex SeriesSum(const ProbeModel& model, CComplex s) {
    const CComplex u = CComplex::Mul(s, s);
    // The two Horner chains are independent; stepping them together lets the processor
    // overlap them.
    CComplex e = Real(model.A(28));
    CComplex o = Real(model.A(29));
    for (int n = 26; n >= 2; n -= 2) {
        e = CComplex::Add(Real(model.A(n)), CComplex::Mul(u, e));
        o = CComplex::Add(Real(model.A(n + 1)), CComplex::Mul(u, o));
    }
    o = CComplex::Add(Real(model.A(1)), CComplex::Mul(u, o));
    return CComplex::Add(CComplex::Mul(s, e), CComplex::Mul(kJ, o));
}

CComplex ProbeAdmittance(const ProbeModel& model, double frequency, CComplex eps, CComplex& y) {
    y = UsesSeriesModel(model) ? SeriesAdmittance(model, frequency, eps)
                               : PolynomialAdmittance(model, frequency, eps);
    return kOne;
}

CComplex ModelReflection(const ProbeModel& model, double frequency, CComplex eps) {
    CComplex gamma;
    ModelReflections(model, frequency, &eps, &gamma, 1);
    return gamma;
}

void ModelReflections(const ProbeModel& model, double frequency, const CComplex* eps,
                      CComplex* gamma, int count) {
    const bool series = UsesSeriesModel(model);
    const auto lanes = [&](auto width, int i) {
        constexpr int n = decltype(width)::value;
        if (series)
            SeriesReflections<n>(model, frequency, eps + i, gamma + i);
        else
            PolynomialReflections<n>(model, frequency, eps + i, gamma + i);
    };
    int i = 0;
    for (; i + kMaxLanes <= count; i += kMaxLanes)
        lanes(std::integral_constant<int, kMaxLanes>{}, i);
    if (count - i == 2)
        lanes(std::integral_constant<int, 2>{}, i);
    else if (count - i == 1)
        lanes(std::integral_constant<int, 1>{}, i);
}

CComplex ReflectionSlope(const ProbeModel& model, double frequency, CComplex eps) {
    CComplex probes[2] = {CComplex::Sub(eps, kFirstSlopeStep), CComplex::Add(eps, kFirstSlopeStep)};
    CComplex gamma[2];
    ModelReflections(model, frequency, probes, gamma, 2);
    return SlopeFrom(model, frequency, eps, kFirstSlopeStep, gamma, probes);
}

ReflectionAndSlope ModelReflectionAndSlope(const ProbeModel& model, double frequency,
                                           CComplex eps) {
    CComplex probes[3] = {CComplex::Sub(eps, kFirstSlopeStep), CComplex::Add(eps, kFirstSlopeStep),
                          eps};
    CComplex gamma[3];
    ModelReflections(model, frequency, probes, gamma, 3);
    return {gamma[2], SlopeFrom(model, frequency, eps, kFirstSlopeStep, gamma, probes)};
}

} // namespace velloran::probe
