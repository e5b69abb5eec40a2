#include "engine/line/LayerCache.h"
#include "engine/line/Line.h"
#include "engine/line/SlabIteration.h"

#include <cmath>
#include <limits>
#include <vector>

using velloran::engine::CentralDifference;
using velloran::engine::EnsureSize;
using velloran::engine::IsFinite;
using velloran::engine::SlabOf;
using velloran::engine::SlabPair;
using velloran::engine::ThreeLayerS21;
using velloran::engine::UsablePoints;

namespace {
constexpr double kFastTarget = 1e-6; // |model S21 - measured S21| of a solved point
constexpr int kFastFirstLimit = 5000;
constexpr int kFastLaterLimit = 1000;
constexpr int kFastDeembeddedLimit = 10000;
constexpr CComplex kTransmissionStartStep{1e-7, 1e-7};
constexpr CComplex kThreeLayerStartStep{0.001, 0.001}; // that of the three-layer kernels
constexpr double kFitPhaseDrop = -0.628318530717958;   // the fit ends once the phase fell pi/5
constexpr double kUnwrapPi = 3.141592653589793;
constexpr double kUnwrapTwoPi = 6.283185307179586;
constexpr double kDelayTwoPi = 6.28318530717958;

// Complex Newton iteration of the fast transmission model over every point. model(f, eps)
// is the modelled transmission, slope(f, eps, d) its derivative in eps (false: no derivative
// can be formed, the point cannot be solved).
template <class Model, class Slope>
void SolveTransmission(CLine& line, const CData& reflection, const CData& transmission,
                       CData& permittivity, CData& permeability, double thickness, double fc,
                       const CFreqList& frequencies, int count, int firstLimit, int laterLimit,
                       const Model& model, const Slope& slope) {
    const int n = UsablePoints(count, frequencies, transmission);
    EnsureSize(permittivity, n);
    EnsureSize(permeability, n);
    if (n == 0) {
        return;
    }
    if (!line.estimate.estimateVerified) {
        const CComplex e =
            line.EstimateFastPermittivity(reflection, transmission, thickness, fc, frequencies);
        line.estimate.estimateEpsReal = e.re;
        line.estimate.estimateEpsImag = e.im;
    }
    line.ConfirmInitialEstimate();
    // The estimate fields hold the kernel's complex value as it stands.
    const CComplex estimate(line.estimate.estimateEpsReal, line.estimate.estimateEpsImag);

    const double* f = frequencies.GetData();
    const CComplex* measured = transmission.GetData();
    CComplex* eps = permittivity.GetData();
    CComplex* mu = permeability.GetData();
    CComplex e = estimate;
    for (int i = 0; i < n; ++i) {
        const int limit = i == 0 ? firstLimit : laterLimit;
        const CComplex target = measured[i];
        // The model at the current eps: the residual's evaluation of the previous step.
        CComplex current = model(f[i], e);
        bool solved = false;
        for (int k = 1;; ++k) {
            CComplex d;
            if (!slope(f[i], e, d)) {
                break;
            }
            CComplex delta = CComplex::Div(CComplex::Sub(current, target), d);
            const double size = CComplex::Abs(e);
            const double step = CComplex::Abs(delta);
            if (size / 10.0 < step) {
                delta = delta * (0.1 * size / step);
            }
            e = CComplex::Sub(e, delta);
            current = model(f[i], e);
            const double r = CComplex::Abs(CComplex::Sub(current, target));
            if (!(r > kFastTarget)) {
                // A residual that is not a number ends the loop too, but solves nothing.
                solved = k < limit && !std::isnan(r);
                break;
            }
            if (k >= limit) {
                break;
            }
        }
        if (solved) {
            eps[i] = CComplex(e.re, -e.im);
            mu[i] = CComplex(1.0, 0.0);
        } else {
            eps[i] = CLine::kUnsolvedPoint;
            mu[i] = CLine::kUnsolvedPoint;
            e = estimate;
        }
    }
}
} // namespace

double LeastSquaresSlope(const double* x, const double* y, int count) {
    if (count < 2) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double meanX = 0.0;
    double meanY = 0.0;
    for (int i = 0; i < count; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= count;
    meanY /= count;
    double sxy = 0.0;
    double sxx = 0.0;
    for (int i = 0; i < count; ++i) {
        sxy += (x[i] - meanX) * (y[i] - meanY);
        sxx += (x[i] - meanX) * (x[i] - meanX);
    }
    if (sxx == 0.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return sxy / sxx;
}

CComplex CLine::GetPort1Permittivity() const {
    return Make(holder.port1EpsReal, -holder.port1EpsImag);
}

CComplex CLine::GetPort2Permittivity() const {
    return Make(holder.port2EpsReal, -holder.port2EpsImag);
}

CComplex CLine::GetPortPermeability() const {
    return Make(1.0, 0.0);
}

CComplex CLine::TransmissionDerivative(double thickness, double fc, double f, CComplex eps,
                                       CComplex mu) const {
    CComplex d(0.0, 0.0); // a transmission that no step changes has no slope
    CentralDifference(
        eps, kTransmissionStartStep,
        [&](CComplex x) { return ComputeSlabS21(thickness, fc, f, x, mu); }, d);
    return d;
}

void CLine::ReflectionPermittivity(const CData& reflection, const CData& transmission,
                                   CData& output, double fc, const CFreqList& frequencies,
                                   int count) const {
    const int n = UsablePoints(count, frequencies, reflection, transmission);
    EnsureSize(output, n);
    const CComplex one = Make(1.0, 0.0);
    for (int i = 0; i < n; ++i) {
        const CComplex a = reflection[i];
        const CComplex b = transmission[i];
        const CComplex a2 = Mul(a, a);
        const CComplex s = Sub(Add(one, a2), Mul(b, b));
        const CComplex root = Sqrt(Sub(Mul(s, s), a2 * 4.0));
        CComplex gamma = Div(Sub(s, root), a * 2.0);
        if (Abs(gamma) > 1.0) {
            gamma = Div(Add(s, root), a * 2.0);
        }
        const CComplex g = Div(Sub(one, gamma), Add(one, gamma));
        const double ratio = fc / frequencies[i];
        const CComplex e = Add(Sub(Mul(g, g), one) * (1.0 - ratio * ratio), one);
        output[i] = Make(e.re, -e.im);
    }
}

CComplex CLine::EstimateFastPermittivity(const CData& reflection, const CData& transmission,
                                         double thickness, double fc,
                                         const CFreqList& frequencies) const {
    const int n = std::min({sweep.numPoints, transmission.GetSize(), frequencies.GetSize()});
    if (n <= 0) {
        return Make(1.0, 0.0);
    }
    // The permittivity of the first reflection: real part at least 1, loss part dropped.
    auto fromReflection = [&]() {
        CData first;
        ReflectionPermittivity(reflection, transmission, first, fc, frequencies, 1);
        if (first.GetSize() < 1 || !IsFinite(first[0])) {
            return Make(1.0, 0.0);
        }
        const double re = first[0].re < 1.0 ? 1.0 : first[0].re;
        const double im = -first[0].im < 0.0 ? 0.0 : -first[0].im;
        return Make(re, im);
    };
    if (n < 2) {
        return fromReflection(); // one frequency has no phase slope
    }

    const double* f = frequencies.GetData();
    const double phase0 = transmission[0].PhaseMinusPi();
    int k = 1;
    while (transmission[k].PhaseMinusPi() - phase0 > kFitPhaseDrop && k < n - 2) {
        ++k;
    }
    std::vector<double> phase(static_cast<size_t>(k) + 1);
    phase[0] = phase0;
    double offset = 0.0;
    double previous = phase0;
    for (int j = 1; j <= k; ++j) {
        const double p = transmission[j].PhaseMinusPi();
        if (p - previous > kUnwrapPi) {
            offset -= kUnwrapTwoPi;
        } else if (p - previous < -kUnwrapPi) {
            offset += kUnwrapTwoPi;
        }
        phase[static_cast<size_t>(j)] = p + offset;
        previous = p;
    }
    const double slope = LeastSquaresSlope(f, phase.data(), k + 1);
    const double e = -slope * f[0] / kDelayTwoPi;
    // A slope that is not a number (all frequencies equal) gives no delay either.
    if (!std::isfinite(e) || std::trunc(e) < 0.0) {
        return fromReflection();
    }
    const CComplex one = Make(1.0, 0.0);
    const double a0 = ComputeSlabS21(thickness, fc, f[0], one, one).PhaseMinusPi();
    const double ak = ComputeSlabS21(thickness, fc, f[k], one, one).PhaseMinusPi();
    const double air = -(ak - a0) / (f[k] - f[0]) * f[0] / kDelayTwoPi;
    const double u = e / air;
    if (!std::isfinite(u * u)) {
        return fromReflection(); // no air delay to compare with (a sample of no thickness)
    }
    return Make(u * u, 0.0);
}

void CLine::CalculateFastModel(const CData& reflection, const CData& transmission,
                               CData& permittivity, CData& permeability, double thickness,
                               double fc, const CFreqList& frequencies, int count) {
    const CComplex one = Make(1.0, 0.0);
    SolveTransmission(
        *this, reflection, transmission, permittivity, permeability, thickness, fc, frequencies,
        count, kFastFirstLimit, kFastLaterLimit,
        [&](double f, CComplex e) { return ComputeSlabS21(thickness, fc, f, e, one); },
        [&](double f, CComplex e, CComplex& d) {
            return CentralDifference(
                e, kTransmissionStartStep,
                [&](CComplex x) { return ComputeSlabS21(thickness, fc, f, x, one); }, d);
        });
}

void CLine::CalculateFastModelDeembedded(const CData& reflection, const CData& transmission,
                                         CData& permittivity, CData& permeability, double thickness,
                                         double fc, const CFreqList& frequencies, int count) {
    const CComplex one = Make(1.0, 0.0);
    const double d2 = holder.GetPort1ThicknessM();
    const double d3 = holder.GetPort2ThicknessM();
    const CComplex eps2 = GetPort1Permittivity();
    const CComplex eps3 = GetPort2Permittivity();
    const CComplex mu23 = GetPortPermeability();
    // The port layers are the same at every step of a point: one point's pair kept.
    double layersAt = std::numeric_limits<double>::quiet_NaN();
    SlabPair port1{}, port2{};
    auto layers = [&](double f) {
        if (!(f == layersAt)) {
            port1 = SlabOf(*this, d2, fc, f, eps2, mu23);
            port2 = SlabOf(*this, d3, fc, f, eps3, mu23);
            layersAt = f;
        }
    };
    auto stack = [&](double f, CComplex e) {
        return ThreeLayerS21(*this, port1, SlabOf(*this, thickness, fc, f, e, one), port2);
    };
    SolveTransmission(
        *this, reflection, transmission, permittivity, permeability, thickness, fc, frequencies,
        count, kFastDeembeddedLimit, kFastDeembeddedLimit,
        [&](double f, CComplex e) {
            layers(f);
            return stack(f, e);
        },
        [&](double f, CComplex e, CComplex& d) {
            layers(f);
            if (!CentralDifference(
                    e, kThreeLayerStartStep, [&](CComplex x) { return stack(f, x); }, d)) {
                d = ThreeLayerS21DerivEps(thickness, fc, f, e, one, d2, eps2, mu23, d3, eps3, mu23);
            }
            return true;
        });
}
