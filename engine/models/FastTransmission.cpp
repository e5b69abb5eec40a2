#include "engine/models/FastTransmission.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/LayerCache.h"
#include "engine/models/LeastSquaresSlope.h"
#include "engine/models/Nrw.h"
#include "engine/models/SlabIteration.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/ThreeLayer.h"
#include "engine/models/TransmissionBranch.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace velloran::engine {
using namespace complex_ops;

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
constexpr double kQuarterTurn = 1.5707963267948966;

// The start of the fast model and, where the sweep's first points do not decide the branch,
// the inversion that does.
struct FastStart {
    CComplex estimate;
    std::shared_ptr<const TransmissionBranch> branch; // null where the sweep decides
};

CComplex DelayEstimate(const CData& reflection, const CData& transmission,
                       const SlabGeometry& geometry) {
    const CFreqList& frequencies = geometry.frequencies;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    const int n = std::min({geometry.count, transmission.GetSize(), frequencies.GetSize()});
    if (n <= 0) {
        return Make(1.0, 0.0);
    }
    // The permittivity of the first reflection: real part at least 1, loss part dropped.
    auto fromReflection = [&]() {
        const CData first = ReflectionPermittivity(reflection, transmission, fc, frequencies, 1);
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

    // The slope of S21's own phase carries the slab's ripple, which above the first resonance
    // can start the iteration on another root: the group delay of T, where the sweep has one,
    // gives eps*mu without it (mu is 1 here).
    if (const std::optional<double> x = GroupDelayEstimate(reflection, transmission, geometry)) {
        return Make(*x, 0.0);
    }

    const double* f = frequencies.GetData();
    const double phase0 = transmission[0].PhaseMinusPi();
    int k = 1;
    while (transmission[k].PhaseMinusPi() - phase0 > kFitPhaseDrop && k < n - 2) {
        ++k;
    }
    // Unwrapping by the steps between neighbours, the same for the sample and for the air.
    auto unwrap = [k](auto phaseAt, double* out) {
        double offset = 0.0;
        double previous = phaseAt(0);
        out[0] = previous;
        for (int j = 1; j <= k; ++j) {
            const double p = phaseAt(j);
            if (p - previous > kUnwrapPi) {
                offset -= kUnwrapTwoPi;
            } else if (p - previous < -kUnwrapPi) {
                offset += kUnwrapTwoPi;
            }
            out[j] = p + offset;
            previous = p;
        }
    };
    std::vector<double> phase(static_cast<size_t>(k) + 1);
    unwrap([&](int j) { return transmission[j].PhaseMinusPi(); }, phase.data());
    const double slope = LeastSquaresSlope(f, phase.data(), k + 1);
    const double e = -slope * f[0] / kDelayTwoPi;
    // A slope that is not a number (all frequencies equal) gives no delay either.
    if (!std::isfinite(e) || std::trunc(e) < 0.0) {
        return fromReflection();
    }
    const CComplex one = Make(1.0, 0.0);
    const LineConstants& constants = geometry.constants;
    // The empty line's phase over the same points, unwrapped as the sample's: from the two
    // wrapped end phases alone its delay can come out with any sign and size.
    std::vector<double> airPhase(static_cast<size_t>(k) + 1);
    unwrap(
        [&](int j) {
            return ComputeSlabS21(constants, thickness, fc, f[j], one, one).PhaseMinusPi();
        },
        airPhase.data());
    const double a0 = airPhase[0];
    const double ak = airPhase[static_cast<size_t>(k)];
    const double air = -(ak - a0) / (f[k] - f[0]) * f[0] / kDelayTwoPi;
    const double u = e / air;
    // A passive sample delays the wave by a positive time: anything else is no estimate.
    if (!(u > 0.0) || !std::isfinite(u * u)) {
        return fromReflection();
    }
    return Make(u * u, 0.0);
}

// The phase, radians, that a non-magnetic sample of eps (real) steps by at most between two
// neighbouring points of the sweep.
double LargestStep(const SlabGeometry& geometry, int n, double eps) {
    const double* f = geometry.frequencies.GetData();
    const double k = kDelayTwoPi * geometry.thickness / geometry.constants.speedOfLight;
    const double fc2 = geometry.cutoff * geometry.cutoff;
    auto length = [&](double fi) { return k * std::sqrt(std::max(0.0, eps * fi * fi - fc2)); };
    double largest = 0.0;
    for (int i = 1; i < n; ++i) {
        largest = std::max(largest, std::fabs(length(f[i]) - length(f[i - 1])));
    }
    return largest;
}

FastStart StartOfFastModel(const CData& reflection, const CData& transmission,
                           const SlabGeometry& geometry) {
    const int n =
        std::min({geometry.count, transmission.GetSize(), geometry.frequencies.GetSize()});
    const CComplex delay = DelayEstimate(reflection, transmission, geometry);
    if (n < 2 || GroupDelayEstimate(reflection, transmission, geometry) ||
        !(LargestStep(geometry, n, delay.re) > kQuarterTurn)) {
        return {delay, nullptr};
    }
    // The sample's phase steps by more than a quarter turn between points: the slope of the
    // transmission's phase is as likely an alias as the sample's. The Nicolson-Ross inversion,
    // which follows the phase only where its steps decide it and marks the rest, gives the
    // branch; where it decides none neither does this model.
    SlabGeometry points = geometry;
    points.count = n;
    auto branch = std::make_shared<const TransmissionBranch>(reflection, transmission, points,
                                                             InitialEstimate{});
    const std::optional<int> first = branch->FirstDecided();
    const std::optional<CComplex> eps =
        first ? branch->NonMagnetic(*first) : std::optional<CComplex>{};
    return {Make(eps ? eps->re : std::numeric_limits<double>::quiet_NaN(), 0.0), branch};
}
// Complex Newton iteration of the fast transmission model over every point. model(f, eps)
// is the modelled transmission, slope(f, eps, d) its derivative in eps (false: no derivative
// can be formed, the point cannot be solved).
template <class Model, class Slope>
Material SolveTransmission(const CData& reflection, const CData& transmission,
                           const SlabGeometry& geometry, InitialEstimate& startEstimate,
                           const ConfirmEstimate& confirm, int firstLimit, int laterLimit,
                           bool checkBranch, const Model& model, const Slope& slope) {
    const CFreqList& frequencies = geometry.frequencies;
    const int n = UsablePoints(geometry.count, frequencies, transmission);
    Material result;
    result.permittivity.SetSize(n);
    result.permeability.SetSize(n);
    if (n == 0) {
        return result;
    }
    std::shared_ptr<const TransmissionBranch> branch;
    if (!startEstimate.estimateVerified) {
        const FastStart start = StartOfFastModel(reflection, transmission, geometry);
        startEstimate.estimateEpsReal = start.estimate.re;
        startEstimate.estimateEpsImag = start.estimate.im;
        branch = checkBranch ? start.branch : nullptr;
    }
    Confirm(confirm, startEstimate);
    if (startEstimate.estimateVerified) {
        branch = nullptr; // an estimate the operator gave decides the branch
    }
    // The estimate fields hold the kernel's complex value as it stands.
    const CComplex estimate(startEstimate.estimateEpsReal, startEstimate.estimateEpsImag);

    const double* f = frequencies.GetData();
    const CComplex* measured = transmission.GetData();
    CComplex* eps = result.permittivity.GetData();
    CComplex* mu = result.permeability.GetData();
    CComplex e = estimate;
    for (int i = 0; i < n; ++i) {
        const int limit = i == 0 ? firstLimit : laterLimit;
        const CComplex target = measured[i];
        auto iterate = [&]() {
            // The model at the current eps: the residual's evaluation of the previous step.
            CComplex current = model(f[i], e);
            for (int k = 1;; ++k) {
                CComplex d;
                if (!slope(f[i], e, d)) {
                    return false;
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
                    return k < limit && !std::isnan(r);
                }
                if (k >= limit) {
                    return false;
                }
            }
        };
        bool solved = iterate();
        if (branch && !(solved && branch->Holds(i, e))) {
            // Off the branch the inversion follows, or not solved: start again from the
            // material of that branch; a point it does not decide is not this model's either.
            const std::optional<CComplex> start = branch->NonMagnetic(i);
            solved = false;
            if (start) {
                e = *start;
                solved = iterate() && branch->Holds(i, e);
            }
        }
        if (solved) {
            eps[i] = CComplex(e.re, -e.im);
            mu[i] = CComplex(1.0, 0.0);
        } else {
            eps[i] = kUnsolvedPoint;
            mu[i] = kUnsolvedPoint;
            e = estimate;
        }
    }
    return result;
}
} // namespace

CComplex TransmissionDerivative(const LineConstants& constants, double thickness, double fc,
                                double f, CComplex eps, CComplex mu) {
    CComplex d(0.0, 0.0); // a transmission that no step changes has no slope
    CentralDifference(
        eps, kTransmissionStartStep,
        [&](CComplex x) { return ComputeSlabS21(constants, thickness, fc, f, x, mu); }, d);
    return d;
}

CData ReflectionPermittivity(const CData& reflection, const CData& transmission, double fc,
                             const CFreqList& frequencies, int count) {
    const int n = UsablePoints(count, frequencies, reflection, transmission);
    CData output;
    output.SetSize(n);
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
    return output;
}

CComplex EstimateFastPermittivity(const CData& reflection, const CData& transmission,
                                  const SlabGeometry& geometry) {
    return StartOfFastModel(reflection, transmission, geometry).estimate;
}

Material CalculateFastModel(const CData& reflection, const CData& transmission,
                            const SlabGeometry& geometry, InitialEstimate& estimate,
                            const ConfirmEstimate& confirm) {
    const CComplex one = Make(1.0, 0.0);
    const LineConstants& constants = geometry.constants;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    return SolveTransmission(
        reflection, transmission, geometry, estimate, confirm, kFastFirstLimit, kFastLaterLimit,
        true,
        [&](double f, CComplex e) { return ComputeSlabS21(constants, thickness, fc, f, e, one); },
        [&](double f, CComplex e, CComplex& d) {
            return CentralDifference(
                e, kTransmissionStartStep,
                [&](CComplex x) { return ComputeSlabS21(constants, thickness, fc, f, x, one); }, d);
        });
}

Material CalculateFastModelDeembedded(const CData& reflection, const CData& transmission,
                                      const SlabGeometry& geometry, const PortLayers& ports,
                                      InitialEstimate& estimate, const ConfirmEstimate& confirm) {
    const CComplex one = Make(1.0, 0.0);
    const LineConstants& constants = geometry.constants;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    const double d2 = ports.port1.thickness;
    const double d3 = ports.port2.thickness;
    const CComplex eps2 = PortLayerPermittivity(ports.port1);
    const CComplex eps3 = PortLayerPermittivity(ports.port2);
    const CComplex mu23 = PortLayerPermeability();
    // The port layers are the same at every step of a point: one point's pair kept.
    double layersAt = std::numeric_limits<double>::quiet_NaN();
    SlabPair port1{}, port2{};
    auto layers = [&](double f) {
        if (!(f == layersAt)) {
            port1 = SlabOf(constants, d2, fc, f, eps2, mu23);
            port2 = SlabOf(constants, d3, fc, f, eps3, mu23);
            layersAt = f;
        }
    };
    auto stack = [&](double f, CComplex e) {
        return ThreeLayerS21(port1, SlabOf(constants, thickness, fc, f, e, one), port2);
    };
    return SolveTransmission(
        reflection, transmission, geometry, estimate, confirm, kFastDeembeddedLimit,
        kFastDeembeddedLimit, false,
        [&](double f, CComplex e) {
            layers(f);
            return stack(f, e);
        },
        [&](double f, CComplex e, CComplex& d) {
            layers(f);
            if (!CentralDifference(
                    e, kThreeLayerStartStep, [&](CComplex x) { return stack(f, x); }, d)) {
                d = ThreeLayerS21DerivEps(constants, thickness, fc, f, e, one, d2, eps2, mu23, d3,
                                          eps3, mu23);
            }
            return true;
        });
}

} // namespace velloran::engine
