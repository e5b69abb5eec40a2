#include "methods/probe/models/InverseSolver.h"

#include "methods/probe/models/ForwardModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velloran::probe {

namespace {

// The search.
constexpr double kStartFactor = 0.008037; // per GHz
constexpr double kSizeLimit = 1.75e11;
constexpr double kNodeLimit = 1.8e11;
constexpr double kNodeScale = 1.1 * 1.8e11;
constexpr double kResidualTolerance = 0.001;
constexpr int kAttempts = 10;
constexpr double kInitialBest = 9e30;
constexpr double kSensitivityStep = 0.025;
constexpr double kSensitivityFactor = 20.0;
constexpr double kRange = 9999.0;
// Gain (Im eps > 0 in e' - j e'') within this share of |eps| is the rounding of a lossless root.
constexpr double kGainRounding = 1e-9;
// Gain that a lossless sample explains within this many deviations of the sweep's reflection
// noise is the noise's.
constexpr double kNoiseDeviations = 4.0;
// The start refinement.
constexpr int kRefineRounds = 20;
// The Newton method.
constexpr CComplex kNewtonStart(1.1, -0.01);
constexpr CComplex kNewtonRestart(1.1, -0.1);
constexpr int kFirstPointIterations = 3000;
constexpr int kLaterPointIterations = 500;
constexpr double kNewtonTolerance = 1e-6;
// The polish: Newton steps converge in a few; the bound only stops a cycle.
constexpr int kPolishSteps = 30;

constexpr CComplex kJ(0.0, 1.0);

CComplex Real(double x) {
    return CComplex(x, 0.0);
}

// |sqrt(eps)|, the electrical size's share of the permittivity.
double RootSize(CComplex eps) {
    return CComplex::Abs(CComplex::Sqrt(eps));
}

bool InRange(CComplex eps) {
    return eps.re > 0.0 && std::fabs(eps.re) < kRange && std::fabs(eps.im) < kRange;
}

// The reflection noise of a sweep, from how far each inner point lies from the straight line
// through its neighbours (in frequency): the median of those distances, scaled to one point's
// noise. A smooth sweep leaves only its curvature, which enlarges the allowance a little.
double ReflectionNoise(const double* frequencies, const CComplex* measured, int count) {
    std::vector<double> spread;
    for (int i = 1; i + 1 < count; ++i) {
        const double span = frequencies[i + 1] - frequencies[i - 1];
        if (!(span > 0.0))
            continue;
        const double w = (frequencies[i + 1] - frequencies[i]) / span;
        const CComplex line = CComplex::Add(CComplex::Mul(Real(w), measured[i - 1]),
                                            CComplex::Mul(Real(1.0 - w), measured[i + 1]));
        const double d = CComplex::Abs(CComplex::Sub(measured[i], line));
        if (std::isfinite(d))
            spread.push_back(d / std::sqrt(1.0 + w * w + (1.0 - w) * (1.0 - w)));
    }
    if (spread.empty())
        return 0.0;
    const auto middle = spread.begin() + static_cast<std::ptrdiff_t>(spread.size() / 2);
    std::nth_element(spread.begin(), middle, spread.end());
    // The median of a complex Gaussian's magnitude is sqrt(2 ln 2) times its deviation.
    return *middle / std::sqrt(2.0 * std::log(2.0));
}

// How far the model reflection of a lossless sample may lie from a reading for the reading's
// gain to count as noise: the solver's own tolerance, or four deviations of the sweep's noise.
double GainAllowance(double noise) {
    return std::max(kResidualTolerance, kNoiseDeviations * noise);
}

// A passive sample has e' > 0 and gives no gain. A root with gain (e'' < 0) is kept when the
// lossless permittivity of its e' explains the reading within the allowance: a nearly lossless
// sample reads so through the noise of its measurement. Other gain stands for no sample.
bool Physical(const ProbeModel& model, double f, CComplex measured, CComplex eps,
              double allowance) {
    if (!InRange(eps))
        return false;
    if (eps.im <= kGainRounding * CComplex::Abs(eps))
        return true;
    const CComplex lossless = ModelReflection(model, f, CComplex(eps.re, 0.0));
    return CComplex::Abs(CComplex::Sub(lossless, measured)) <= allowance;
}

CComplex Admittance(CComplex gamma) {
    const CComplex one(1.0, 0.0);
    return CComplex::Div(CComplex::Sub(one, gamma), CComplex::Add(one, gamma));
}

// Steps eps - (Gamma(eps) - measured) / slope, with the slope taken once at the start (the
// start lies within the solver's tolerance of the root, where the slope hardly changes), for
// as long as each brings the model reflection strictly closer to the measurement; the closest
// eps. gamma is the model reflection at eps; knownSlope, when given, ReflectionSlope there.
CComplex Polish(const ProbeModel& model, double f, CComplex measured, CComplex eps, CComplex gamma,
                const CComplex* knownSlope = nullptr) {
    double residual = CComplex::Abs(CComplex::Sub(gamma, measured));
    if (residual == 0.0)
        return eps;
    const CComplex slope = knownSlope ? *knownSlope : ReflectionSlope(model, f, eps);
    for (int step = 0; step < kPolishSteps && residual > 0.0; ++step) {
        const CComplex next =
            CComplex::Sub(eps, CComplex::Div(CComplex::Sub(gamma, measured), slope));
        const CComplex nextGamma = ModelReflection(model, f, next);
        const double nextResidual = CComplex::Abs(CComplex::Sub(nextGamma, measured));
        if (!(nextResidual < residual))
            break;
        eps = next;
        gamma = nextGamma;
        residual = nextResidual;
    }
    return eps;
}

// Nodes of one attempt of the search and their divided differences (of the permittivity as a
// function of the reflection).
struct Nodes {
    std::array<CComplex, 6> x{};
    std::array<CComplex, 6> g{};
    std::array<CComplex, 6> r{};
    std::array<CComplex, 4> d1{};
    std::array<CComplex, 3> d2{};
    std::array<CComplex, 2> d3{};
    CComplex d4;

    // The interpolation polynomial of the final node t with every residual shifted by delta.
    CComplex Polynomial(int t, double delta) const {
        const auto shifted = [&](int k) {
            return CComplex::Add(r[static_cast<std::size_t>(k)], Real(delta));
        };
        CComplex inner;
        if (t == 3) {
            inner = d2[0];
        } else if (t == 4) {
            inner = CComplex::Add(d2[0], CComplex::Mul(shifted(2), d3[0]));
        } else {
            inner = CComplex::Add(
                d2[0],
                CComplex::Mul(shifted(2), CComplex::Add(d3[0], CComplex::Mul(shifted(3), d4))));
        }
        return CComplex::Add(
            x[0],
            CComplex::Mul(shifted(0), CComplex::Add(d1[0], CComplex::Mul(shifted(1), inner))));
    }
};

CComplex Diff(CComplex a, CComplex b, CComplex ga, CComplex gb) {
    return CComplex::Div(CComplex::Sub(a, b), CComplex::Sub(ga, gb));
}

struct SearchResult {
    CComplex eps;
    CComplex gamma; // model reflection at eps when converged
    double sensitivity;
    bool converged;
};

SearchResult SearchPoint(const ProbeModel& model, double f, CComplex gm, CComplex eps) {
    const double fd = f * model.d;
    Nodes n;
    int t = 3;
    for (int attempt = 1;; ++attempt) {
        const double size = fd * RootSize(eps);
        if (size > kSizeLimit)
            eps = CComplex::Div(CComplex::Mul(eps, Real(kSizeLimit / size)), Real(model.d));
        const double limited = fd * RootSize(eps);
        n.x[0] = eps;
        n.x[1] = CComplex::Mul(Real(0.9), eps);
        n.x[2] = 1.1 * limited < kNodeLimit
                     ? CComplex::Mul(Real(1.1), eps)
                     : CComplex::Mul(eps, Real(kNodeScale / (1.1 * limited)));
        ModelReflections(model, f, n.x.data(), n.g.data(), 3);
        for (int k = 0; k < 3; ++k)
            n.r[k] = CComplex::Sub(gm, n.g[k]);
        n.d1[0] = Diff(n.x[0], n.x[1], n.g[0], n.g[1]);
        n.d1[1] = Diff(n.x[1], n.x[2], n.g[1], n.g[2]);
        n.d2[0] = Diff(n.d1[0], n.d1[1], n.g[0], n.g[2]);
        n.d3[0] = CComplex();
        n.x[3] = CComplex::Add(
            n.x[0], CComplex::Mul(n.r[0], CComplex::Add(n.d1[0], CComplex::Mul(n.r[1], n.d2[0]))));
        eps = n.x[3];
        t = 3;
        n.g[3] = ModelReflection(model, f, n.x[3]);
        n.r[3] = CComplex::Sub(gm, n.g[3]);
        while (CComplex::Abs(n.r[t]) >= kResidualTolerance && t <= 4) {
            CComplex next;
            if (t == 3) {
                n.d1[2] = Diff(n.x[2], n.x[3], n.g[2], n.g[3]);
                n.d2[1] = Diff(n.d1[1], n.d1[2], n.g[1], n.g[3]);
                n.d3[0] = Diff(n.d2[0], n.d2[1], n.g[0], n.g[3]);
                next = n.Polynomial(4, 0.0);
            } else {
                n.d1[3] = Diff(n.x[3], n.x[4], n.g[3], n.g[4]);
                n.d2[2] = Diff(n.d1[2], n.d1[3], n.g[2], n.g[4]);
                n.d3[1] = Diff(n.d2[1], n.d2[2], n.g[1], n.g[4]);
                n.d4 = Diff(n.d3[0], n.d3[1], n.g[0], n.g[4]);
                next = n.Polynomial(5, 0.0);
            }
            ++t;
            n.x[t] = next;
            eps = next;
            n.g[t] = ModelReflection(model, f, next);
            n.r[t] = CComplex::Sub(gm, n.g[t]);
        }
        if (CComplex::Abs(n.r[t]) < kResidualTolerance) {
            const double spread = CComplex::Abs(CComplex::Sub(n.Polynomial(t, kSensitivityStep),
                                                              n.Polynomial(t, -kSensitivityStep)));
            return {eps, n.g[static_cast<std::size_t>(t)], kSensitivityFactor * spread, true};
        }
        int best = 0;
        double bestResidual = kInitialBest;
        for (int j = 0; j <= 5; ++j) {
            const double r = CComplex::Abs(n.r[j]);
            if (r < bestResidual) {
                best = j;
                bestResidual = r;
            }
        }
        eps = n.x[best];
        if (attempt >= kAttempts)
            return {eps, CComplex(), kUnsolvedSensitivity, false};
    }
}

void SolveBySearch(const ProbeModel& model, const double* frequencies, const CComplex* measured,
                   CComplex* permittivity, double* sensitivity, int count) {
    CComplex eps = SearchStartValue(model, frequencies[0], measured[0]);
    const double allowance = GainAllowance(ReflectionNoise(frequencies, measured, count));
    // A passive sample's electrical size grows with frequency: once a passive reading
    // (|Gamma| < 1) of a rising sweep lies beyond the one-to-one range, so do the later points,
    // whose roots within the range belong to other materials (with loss or gain alike). A
    // reading no sample gives (a short, |Gamma| >= 1) leaves the next points to themselves.
    bool beyond = false;
    for (int i = 0; i < count; ++i) {
        const double f = frequencies[i];
        if (i > 0 && f < frequencies[i - 1])
            beyond = false;
        SearchResult result = SearchPoint(model, f, measured[i], eps);
        if (result.converged)
            result.eps = Polish(model, f, measured[i], result.eps, result.gamma);
        // Past the node limit the series model is no longer one-to-one: a root there may stand
        // for another material, so it is not reported.
        const bool inRange = f * model.d * RootSize(result.eps) <= kNodeLimit;
        if (result.converged && !inRange && CComplex::Abs(measured[i]) < 1.0)
            beyond = true;
        if (result.converged && inRange && !beyond &&
            Physical(model, f, measured[i], result.eps, allowance)) {
            permittivity[i] = CComplex(result.eps.re, -result.eps.im);
            sensitivity[i] = result.sensitivity;
            eps = result.eps;
            continue;
        }
        permittivity[i] = kUnsolved;
        sensitivity[i] = kUnsolvedSensitivity;
        // A rejected value is no start for a neighbour: the next point starts from its own
        // reflection, as the first one does.
        if (i + 1 < count)
            eps = SearchStartValue(model, frequencies[i + 1], measured[i + 1]);
    }
}

} // namespace

CComplex SearchStartValue(const ProbeModel& model, double frequency, CComplex measured) {
    const CComplex y0 = Admittance(measured);
    const CComplex scaled =
        CComplex::Div(CComplex::Div(y0, kJ), Real(kStartFactor * (frequency / 1e9) * model.d));
    CComplex eps(scaled.re, 0.0);
    RefineStartValue(model, frequency, y0, eps);
    return eps;
}

void RefineStartValue(const ProbeModel& model, double frequency, CComplex y, CComplex& eps) {
    const double k = kSizeConstant * frequency * model.d;
    const CComplex scale = Real(frequency * model.coef.a0 * model.d);
    for (int round = 0; round < kRefineRounds; ++round) {
        const CComplex old = eps;
        const CComplex s = CComplex::Mul(Real(k), CComplex::Sqrt(eps));
        eps = CComplex::Div(CComplex::Div(y, scale), SeriesSum(model, s));
        const double ratio = CComplex::Abs(CComplex::Div(eps, old));
        if (ratio >= 0.9 && ratio <= 1.1)
            return;
    }
}

void SolvePermittivityNewton(const ProbeModel& model, const double* frequencies,
                             const CComplex* measured, CComplex* permittivity, double* sensitivity,
                             int count) {
    CComplex start = kNewtonStart;
    const double allowance = GainAllowance(ReflectionNoise(frequencies, measured, count));
    for (int i = 0; i < count; ++i) {
        const double f = frequencies[i];
        const CComplex gm = measured[i];
        const int limit = i == 0 ? kFirstPointIterations : kLaterPointIterations;
        CComplex eps = start;
        // Each iterate's reflection and slope come together: the slope is the next step's,
        // and at the last iterate the polish's (and the sensitivity's when the polish keeps it).
        ReflectionAndSlope at = ModelReflectionAndSlope(model, f, eps);
        bool solved = false;
        for (int n = 1;; ++n) {
            CComplex step = CComplex::Div(CComplex::Sub(at.gamma, gm), at.slope);
            const double size = CComplex::Abs(step);
            if (size > 1.0)
                step = CComplex::Div(step, Real(size));
            eps = CComplex::Sub(eps, step);
            at = ModelReflectionAndSlope(model, f, eps);
            const double rho = CComplex::Abs(CComplex::Sub(at.gamma, gm));
            if (rho <= kNewtonTolerance) {
                solved = n < limit;
                break;
            }
            if (n >= limit)
                break;
        }
        const CComplex root = eps;
        if (solved)
            eps = Polish(model, f, gm, eps, at.gamma, &at.slope);
        // A root that is no physical permittivity is marked as the search marks it.
        if (solved && Physical(model, f, gm, eps, allowance)) {
            const bool kept = eps.re == root.re && eps.im == root.im;
            const CComplex slope = kept ? at.slope : ReflectionSlope(model, f, eps);
            permittivity[i] = CComplex(eps.re, -eps.im);
            sensitivity[i] = CComplex::Abs(CComplex::Div(CComplex(1.0, 0.0), slope));
            start = eps;
        } else {
            permittivity[i] = kUnsolved;
            sensitivity[i] = kUnsolvedSensitivity;
            if (i > 0)
                start = kNewtonRestart;
        }
    }
}

void ComputePermittivity(const ProbeModel& model, const double* frequencies,
                         const CComplex* measured, CComplex* permittivity, double* sensitivity,
                         int count) {
    if (count <= 0)
        return;
    if (model.probeType == kSlimFormProbe || model.probeType == kPerformanceProbe) {
        SolvePermittivityNewton(model, frequencies, measured, permittivity, sensitivity, count);
        return;
    }
    SolveBySearch(model, frequencies, measured, permittivity, sensitivity, count);
}

} // namespace velloran::probe
