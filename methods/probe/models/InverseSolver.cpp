#include "methods/probe/models/InverseSolver.h"

#include "methods/probe/models/ForwardModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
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

// The roots of the fitted polynomial's derivative, P'(r) = sum k c_k r^(k-1), by the
// simultaneous (Durand-Kerner) iteration: four of them for a quintic.
std::vector<std::complex<double>> DerivativeRoots(const ProbeModel& model) {
    using cd = std::complex<double>;
    std::array<cd, 5> d; // d[k] r^k
    for (int k = 1; k <= 5; ++k)
        d[static_cast<std::size_t>(k - 1)] = double(k) * cd(model.A(2 * k + 1), model.A(2 * k + 2));
    int degree = 4;
    while (degree > 0 && d[static_cast<std::size_t>(degree)] == cd(0.0, 0.0))
        --degree;
    if (degree == 0)
        return {};
    std::vector<cd> z;
    double scale = 0.0; // the Cauchy bound of the roots' size
    for (int k = 0; k < degree; ++k)
        scale = std::max(
            scale, std::abs(d[static_cast<std::size_t>(k)] / d[static_cast<std::size_t>(degree)]));
    for (int k = 0; k < degree; ++k)
        z.push_back(std::polar(1.0 + scale, 0.4 + 2.0 * M_PI * k / degree));
    const auto value = [&](cd r) {
        cd v = d[static_cast<std::size_t>(degree)];
        for (int k = degree - 1; k >= 0; --k)
            v = v * r + d[static_cast<std::size_t>(k)];
        return v / d[static_cast<std::size_t>(degree)];
    };
    for (int round = 0; round < 500; ++round) {
        double moved = 0.0;
        for (std::size_t i = 0; i < z.size(); ++i) {
            cd q = 1.0;
            for (std::size_t j = 0; j < z.size(); ++j)
                if (j != i)
                    q *= z[i] - z[j];
            const cd step = q == cd(0.0, 0.0) ? cd(1e-9 * (1.0 + scale), 0.0) : value(z[i]) / q;
            z[i] -= step;
            moved = std::max(moved, std::abs(step) / (1.0 + std::abs(z[i])));
        }
        if (moved < 1e-15)
            break;
    }
    return z;
}

// Where a reading has one permittivity. The series model is one-to-one up to the electrical
// size f d |sqrt(eps)| of the search's node limit. The fitted polynomial in r = f[GHz]
// sqrt(eps) stops being one-to-one at its first branch point (a root of P') among the r of
// the permittivities the solver accepts, |arg r| <= 45 degrees: beyond it two materials give
// one reflection.
class OneToOneRange {
public:
    explicit OneToOneRange(const ProbeModel& model) {
        if (UsesSeriesModel(model)) {
            factor_ = model.d;
            limit_ = kNodeLimit;
            return;
        }
        limit_ = std::numeric_limits<double>::infinity();
        for (const std::complex<double>& r : DerivativeRoots(model))
            if (r.real() > 0.0 && std::fabs(r.imag()) <= r.real())
                limit_ = std::min(limit_, std::abs(r) * 1e9);
    }
    // Whether eps at frequency f (Hz) lies within the range.
    bool Contains(double f, CComplex eps) const { return f * factor_ * RootSize(eps) <= limit_; }

private:
    double factor_ = 1.0; // the size factor d of the series model
    double limit_;        // of f factor |sqrt(eps)|, Hz
};

// A passive sample's electrical size grows with frequency: once a passive reading
// (|Gamma| < 1) of a rising sweep lies beyond the one-to-one range, so do the later points,
// whose roots within the range belong to other materials (with loss or gain alike). A
// reading no sample gives (a short, |Gamma| >= 1) leaves the next points to themselves.
class RisingSweepRange {
public:
    explicit RisingSweepRange(const ProbeModel& model) : range_(model) {}
    // Whether point i, solved as eps, may be reported: within the range, and no passive
    // reading of the rising sweep before it solved beyond. solved: the point reached its root.
    bool Admits(const double* frequencies, int i, CComplex measured, CComplex eps, bool solved) {
        if (i > 0 && frequencies[i] < frequencies[i - 1])
            beyond_ = false;
        const bool inRange = range_.Contains(frequencies[i], eps);
        if (solved && !inRange && CComplex::Abs(measured) < 1.0)
            beyond_ = true;
        return inRange && !beyond_;
    }

private:
    OneToOneRange range_;
    bool beyond_ = false;
};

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

// A passive sample has e' > 0 and gives no gain. A root with gain (e'' < 0) is the noise's
// when the lossless permittivity of its e' explains the reading within the allowance: a nearly
// lossless sample reads so through the noise of its measurement. Gain beyond that stands for no
// sample, and one rule holds across the sweep: once one point's gain is beyond the noise, the
// gain of every point of the sweep is taken as the sweep's, not the noise's, and marked.
class GainJudge {
public:
    GainJudge(const double* frequencies, const CComplex* measured, int count)
        : allowance_(GainAllowance(ReflectionNoise(frequencies, measured, count))) {}
    // Whether point i, solved as eps (e' - j e''), is a physical permittivity as far as the
    // point itself tells.
    bool Physical(const ProbeModel& model, double f, CComplex measured, CComplex eps, int i) {
        if (!InRange(eps))
            return false;
        if (eps.im <= kGainRounding * CComplex::Abs(eps))
            return true;
        const CComplex lossless = ModelReflection(model, f, CComplex(eps.re, 0.0));
        if (CComplex::Abs(CComplex::Sub(lossless, measured)) > allowance_) {
            gainBeyondNoise_ = true;
            return false;
        }
        withGain_.push_back(i);
        return true;
    }
    // Marks the points kept with gain when the sweep's gain is beyond its noise.
    void Finish(CComplex* permittivity, double* sensitivity) const {
        if (!gainBeyondNoise_)
            return;
        for (int i : withGain_) {
            permittivity[i] = kUnsolved;
            sensitivity[i] = kUnsolvedSensitivity;
        }
    }

private:
    double allowance_;
    bool gainBeyondNoise_ = false;
    std::vector<int> withGain_;
};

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
    GainJudge gain(frequencies, measured, count);
    RisingSweepRange range(model);
    for (int i = 0; i < count; ++i) {
        const double f = frequencies[i];
        SearchResult result = SearchPoint(model, f, measured[i], eps);
        if (result.converged)
            result.eps = Polish(model, f, measured[i], result.eps, result.gamma);
        // A root beyond the one-to-one range may stand for another material: not reported.
        const bool admitted =
            range.Admits(frequencies, i, measured[i], result.eps, result.converged);
        if (result.converged && admitted && gain.Physical(model, f, measured[i], result.eps, i)) {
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
    gain.Finish(permittivity, sensitivity);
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
    GainJudge gain(frequencies, measured, count);
    RisingSweepRange range(model);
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
        // A root that is no physical permittivity, or lies beyond the one-to-one range, is
        // marked as the search marks it.
        const bool admitted = range.Admits(frequencies, i, gm, eps, solved);
        if (solved && admitted && gain.Physical(model, f, gm, eps, i)) {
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
    gain.Finish(permittivity, sensitivity);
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
