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

CComplex SeriesAdmittance(const ProbeModel& model, double f, CComplex eps) {
    const double k = kSizeConstant * f * model.d;
    const CComplex s = CComplex::Mul(Real(k), CComplex::Sqrt(eps));
    return CComplex::Mul(eps,
                         CComplex::Mul(Real(f * model.coef.a0 * model.d), SeriesSum(model, s)));
}

// The polynomial's powers of r share one magnitude and one angle; each power is still taken
// as |r|^k at the angle k * arg(r), as Power does.
CComplex PolynomialAdmittance(const ProbeModel& model, double f, CComplex eps) {
    const double fG = f / 1e9;
    const CComplex r = CComplex::Mul(Real(fG), Power(eps, 0.5));
    const double magnitude = CComplex::Abs(r);
    const double angle = ProbeArg(r);
    CComplex p(0.0, 0.0);
    for (int k = 0; k <= 5; ++k) {
        const CComplex c(model.A(2 * k + 1), model.A(2 * k + 2));
        const double m = std::pow(magnitude, static_cast<double>(k));
        const double phi = static_cast<double>(k) * angle;
        const CComplex rk(m * CComplex::CosMod2Pi(phi), m * CComplex::SinMod2Pi(phi));
        p = CComplex::Add(p, CComplex::Mul(c, rk));
    }
    return CComplex::Mul(Real(1.0 / fG), p);
}

} // namespace

CComplex SeriesSum(const ProbeModel& model, CComplex s) {
    const CComplex u = CComplex::Mul(s, s);
    CComplex e = Real(model.A(28));
    for (int n = 26; n >= 2; n -= 2)
        e = CComplex::Add(Real(model.A(n)), CComplex::Mul(u, e));
    CComplex o = Real(model.A(29));
    for (int n = 27; n >= 3; n -= 2)
        o = CComplex::Add(Real(model.A(n)), CComplex::Mul(u, o));
    o = CComplex::Add(Real(model.A(1)), CComplex::Mul(u, o));
    return CComplex::Add(CComplex::Mul(s, e), CComplex::Mul(kJ, o));
}

CComplex ProbeAdmittance(const ProbeModel& model, double frequency, CComplex eps, CComplex& y) {
    y = UsesSeriesModel(model) ? SeriesAdmittance(model, frequency, eps)
                               : PolynomialAdmittance(model, frequency, eps);
    return kOne;
}

CComplex ModelReflection(const ProbeModel& model, double frequency, CComplex eps) {
    CComplex y;
    const CComplex y0 = ProbeAdmittance(model, frequency, eps, y);
    return CComplex::Div(CComplex::Sub(y0, y), CComplex::Add(y0, y));
}

CComplex ReflectionSlope(const ProbeModel& model, double frequency, CComplex eps) {
    CComplex h(1e-9, 1e-9);
    CComplex minus;
    CComplex plus;
    do {
        h = CComplex::Mul(h, Real(2.0));
        minus = ModelReflection(model, frequency, CComplex::Sub(eps, h));
        plus = ModelReflection(model, frequency, CComplex::Add(eps, h));
    } while (plus.re == minus.re && plus.im == minus.im && std::isfinite(h.re));
    return CComplex::Div(CComplex::Sub(plus, minus), CComplex::Mul(Real(2.0), h));
}

} // namespace velloran::probe
