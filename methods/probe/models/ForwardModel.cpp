#include "methods/probe/models/ForwardModel.h"

#include "methods/probe/models/Power.h"

#include <cmath>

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

// The integer powers of r are the ordinary ones, by repeated multiplication (what Power gives
// for an integer exponent, up to rounding, without a power, sine and cosine per term).
CComplex PolynomialAdmittance(const ProbeModel& model, double f, CComplex eps) {
    const double fG = f / 1e9;
    const CComplex r = CComplex::Mul(Real(fG), Power(eps, 0.5));
    CComplex rk(1.0, 0.0);
    CComplex p(0.0, 0.0);
    for (int k = 0; k <= 5; ++k) {
        const CComplex c(model.A(2 * k + 1), model.A(2 * k + 2));
        p = CComplex::Add(p, CComplex::Mul(c, rk));
        rk = CComplex::Mul(rk, r);
    }
    return CComplex::Mul(Real(1.0 / fG), p);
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
    if (!UsesSeriesModel(model)) {
        for (int i = 0; i < count; ++i) {
            const CComplex y = PolynomialAdmittance(model, frequency, eps[i]);
            gamma[i] = CComplex::Div(CComplex::Sub(kOne, y), CComplex::Add(kOne, y));
        }
        return;
    }
    int i = 0;
    for (; i + kMaxLanes <= count; i += kMaxLanes)
        SeriesReflections<kMaxLanes>(model, frequency, eps + i, gamma + i);
    if (count - i == 2)
        SeriesReflections<2>(model, frequency, eps + i, gamma + i);
    else if (count - i == 1)
        SeriesReflections<1>(model, frequency, eps + i, gamma + i);
}

CComplex ReflectionSlope(const ProbeModel& model, double frequency, CComplex eps) {
    CComplex h(1e-9, 1e-9);
    CComplex probes[2];
    CComplex gamma[2];
    do {
        h = CComplex::Mul(h, Real(2.0));
        probes[0] = CComplex::Sub(eps, h);
        probes[1] = CComplex::Add(eps, h);
        ModelReflections(model, frequency, probes, gamma, 2);
    } while (gamma[1].re == gamma[0].re && gamma[1].im == gamma[0].im && std::isfinite(h.re));
    return CComplex::Div(CComplex::Sub(gamma[1], gamma[0]), CComplex::Mul(Real(2.0), h));
}

} // namespace velloran::probe
