#include "engine/models/ReflectionOnly.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/KernelConstants.h"
#include "engine/models/LayerCache.h"
#include "engine/models/Nrw.h"
#include "engine/models/PassiveBranch.h"
#include "engine/models/Passivity.h"
#include "engine/models/PhaseBranch.h"
#include "engine/models/SlabIteration.h"
#include "engine/models/SlabKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace velloran::engine {
using namespace complex_ops;

namespace {
constexpr double kTarget = 1e-12; // |model - measured reflection| of a solved point
constexpr int kFirstLimit = 5000;
constexpr int kLaterLimit = 1000;
constexpr CComplex kBackedStartStep{1e-7, 1e-7};

// The slab's interface reflection from its S11 and S21: the root inside the unit circle.
CComplex SlabInterfaceReflection(CComplex a, CComplex b) {
    const CComplex one = Make(1.0, 0.0);
    const CComplex k = Div(Add(Sub(Mul(a, a), Mul(b, b)), one), a * 2.0);
    const CComplex root = Sqrt(Sub(Mul(k, k), one));
    const CComplex gamma = Add(k, root);
    return Abs(gamma) > 1.0 ? Sub(k, root) : gamma;
}

CComplex SlabTransmissionTerm(CComplex a, CComplex b, CComplex gamma) {
    const CComplex one = Make(1.0, 0.0);
    const CComplex sum = Add(a, b);
    return Div(Sub(sum, gamma), Sub(one, Mul(sum, gamma)));
}

CComplex SlabTransmissionTerm(CComplex a, CComplex b) {
    return SlabTransmissionTerm(a, b, SlabInterfaceReflection(a, b));
}

// The start from the sweep as a whole. One reflection has many roots, whose electrical
// lengths differ by some half a turn; all but one change with frequency as no sample does. The
// constant material whose backed reflection best matches the sweep lies on the sample's
// electrical length: it is searched over roots of e' from 1 to kLargestRoot^2 in steps that move
// the round trip at the highest frequency by a sixteenth of a turn and over a few loss tangents,
// at up to kFitPoints points spread over the sweep; the best few valleys of that search are
// refined, and the best of them is the start. Where another valley, a quarter turn or more
// away, matches the sweep nearly as well (a narrow span barely tells a root's dispersion), the
// sweep does not decide between them.
constexpr double kLargestRoot = 15.0;
constexpr int kFitPoints = 64;
constexpr int kMostRoots = 4000;
constexpr int kValleys = 4;
constexpr int kRefinePasses = 200;
constexpr double kLossTangents[] = {0.0, 0.02, 0.06, 0.15, 0.3};
constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kDecidingRatio = 100.0; // misfit of the runner-up over that of the best
constexpr double kEighthTurn = 0.5 * kQuarterTurn;
constexpr int kMostParts = 16;       // into which a dispersive sample's sweep is cut, at most
constexpr int kShortestPart = 8;     // points of such a part, at least
constexpr double kTrendSlack = 0.01; // of |eps|: how far off its neighbours' trend a root may lie

struct ConstantMaterial {
    CComplex eps;
    bool decided;
};

double ElectricalLength(const SlabGeometry& geometry, double f, CComplex eps);

std::optional<ConstantMaterial> BestConstantMaterial(const CData& sampleReflection,
                                                     const CData& backingReflection,
                                                     const SlabGeometry& geometry, int n) {
    if (n < 2 || !(geometry.thickness > 0.0)) {
        return std::nullopt;
    }
    const int used = std::min(n, kFitPoints);
    std::vector<int> at(static_cast<std::size_t>(used));
    double fMax = 0.0;
    for (int k = 0; k < used; ++k) {
        const int i = static_cast<int>((static_cast<long long>(k) * (n - 1)) / (used - 1));
        at[static_cast<std::size_t>(k)] = i;
        const double fi = geometry.frequencies[i];
        if (!std::isfinite(fi) || !IsFinite(sampleReflection[i]) ||
            !IsFinite(backingReflection[i])) {
            return std::nullopt;
        }
        fMax = std::max(fMax, fi);
    }
    const double k0d = kTwoPi * fMax / geometry.constants.speedOfLight * geometry.thickness;
    const double step = kTwoPi / (32.0 * k0d); // round trip 2 k0 d dn: 1/16 turn
    if (!(step > 0.0) || !std::isfinite(step)) {
        return std::nullopt;
    }
    const int roots = std::min(kMostRoots, 1 + static_cast<int>((kLargestRoot - 1.0) / step));
    const double rootStep = (kLargestRoot - 1.0) / std::max(1, roots - 1);
    const CComplex one = Make(1.0, 0.0);
    auto misfitOf = [&](CComplex e) {
        double misfit = 0.0;
        for (const int i : at) {
            const double fi = geometry.frequencies[i];
            const CComplex model = BackedReflection(
                backingReflection[i],
                SlabOf(geometry.constants, geometry.thickness, geometry.cutoff, fi, e, one));
            const CComplex miss = Sub(model, sampleReflection[i]);
            misfit += miss.re * miss.re + miss.im * miss.im;
        }
        return misfit;
    };
    // The best loss tangent at each root of the grid.
    struct Node {
        double misfit;
        CComplex eps;
        double root;
    };
    std::vector<Node> grid(static_cast<std::size_t>(roots));
    for (int r = 0; r < roots; ++r) {
        const double root = 1.0 + r * rootStep;
        Node best{std::numeric_limits<double>::infinity(), one, root};
        for (const double tangent : kLossTangents) {
            const CComplex e = Make(root * root, -root * root * tangent);
            const double misfit = misfitOf(e);
            if (misfit < best.misfit) {
                best = {misfit, e, root};
            }
        }
        grid[static_cast<std::size_t>(r)] = best;
    }
    // The valleys along the roots, best first.
    std::vector<Node> valleys;
    for (int r = 0; r < roots; ++r) {
        const double here = grid[static_cast<std::size_t>(r)].misfit;
        const bool low = (r == 0 || here <= grid[static_cast<std::size_t>(r - 1)].misfit) &&
                         (r + 1 == roots || here < grid[static_cast<std::size_t>(r + 1)].misfit);
        if (low && std::isfinite(here)) {
            valleys.push_back(grid[static_cast<std::size_t>(r)]);
        }
    }
    if (valleys.empty()) {
        return std::nullopt;
    }
    std::sort(valleys.begin(), valleys.end(),
              [](const Node& x, const Node& y) { return x.misfit < y.misfit; });
    if (static_cast<int>(valleys.size()) > kValleys) {
        valleys.resize(kValleys);
    }
    // Each valley refined by a pattern search, in loss as well as in length.
    for (Node& v : valleys) {
        double stepRe = rootStep * v.root;
        double stepIm = 0.05 * v.eps.re;
        for (int pass = 0; pass < kRefinePasses && stepRe > 1e-9 * v.eps.re; ++pass) {
            bool moved = false;
            const CComplex tries[] = {Make(v.eps.re + stepRe, v.eps.im),
                                      Make(v.eps.re - stepRe, v.eps.im),
                                      Make(v.eps.re, v.eps.im + stepIm),
                                      Make(v.eps.re, std::min(0.0, v.eps.im - stepIm))};
            for (const CComplex e : tries) {
                const double misfit = misfitOf(e);
                if (misfit < v.misfit) {
                    v.misfit = misfit;
                    v.eps = e;
                    moved = true;
                }
            }
            if (!moved) {
                stepRe *= 0.5;
                stepIm *= 0.5;
            }
        }
    }
    std::sort(valleys.begin(), valleys.end(),
              [](const Node& x, const Node& y) { return x.misfit < y.misfit; });
    const Node& best = valleys.front();
    const double length = ElectricalLength(geometry, fMax, best.eps);
    bool decided = true;
    for (std::size_t k = 1; k < valleys.size(); ++k) {
        const bool apart =
            std::fabs(ElectricalLength(geometry, fMax, valleys[k].eps) - length) >= kQuarterTurn;
        if (apart && !(valleys[k].misfit > kDecidingRatio * best.misfit)) {
            decided = false;
        }
    }
    return ConstantMaterial{best.eps, decided};
}

// beta * d of eps (kernel sign) at f: the phase of the sample's transmission term.
double ElectricalLength(const SlabGeometry& geometry, double f, CComplex eps) {
    const double k0 = kTwoPi * f / geometry.constants.speedOfLight;
    const double kc = kTwoPi * geometry.cutoff / geometry.constants.speedOfLight;
    const CComplex g = Sqrt(Make(k0 * k0 * eps.re - kc * kc, k0 * k0 * eps.im));
    return std::fabs(g.re) * geometry.thickness;
}
} // namespace

CComplex BackedSlabReflectionDerivEps(const LineConstants& constants, CComplex loadGamma,
                                      double thickness, double fc, double f, CComplex eps,
                                      CComplex mu) {
    CComplex d(0.0, 0.0); // a reflection that no step changes has no slope
    CentralDifference(
        eps, kBackedStartStep,
        [&](CComplex x) {
            return ComputeBackedSlabReflection(constants, loadGamma, thickness, fc, f, x, mu);
        },
        d);
    return d;
}

CData CalculateReflectionOnly(const CData& sampleReflection, const CData& backingReflection,
                              const SlabGeometry& geometry, InitialEstimate& estimate,
                              const ConfirmEstimate& confirm) {
    const CFreqList& frequencies = geometry.frequencies;
    const LineConstants& constants = geometry.constants;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    const int n = UsablePoints(geometry.count, frequencies, sampleReflection, backingReflection);
    CData permittivity;
    permittivity.SetSize(n);
    if (n == 0) {
        return permittivity;
    }
    Confirm(confirm, estimate);
    CComplex* eps = permittivity.GetData();
    std::fill(eps, eps + n, kUnsolvedPoint);
    if (BranchUndecided(frequencies, n, estimate)) {
        // One reflection of a backed slab has a root on every whole turn of its round trip.
        return permittivity;
    }
    const CComplex one = Make(1.0, 0.0);
    const double* f = frequencies.GetData();
    // Newton from e to point i's root; none where it does not converge within the point's limit.
    auto solveAt = [&](int i, CComplex e) -> std::optional<CComplex> {
        const int limit = i == 0 ? kFirstLimit : kLaterLimit;
        const CComplex target = sampleReflection[i];
        const CComplex load = backingReflection[i];
        auto model = [&](CComplex x) {
            return BackedReflection(load, SlabOf(constants, thickness, fc, f[i], x, one));
        };
        // The model at the current eps: the residual's evaluation of the previous step.
        CComplex current = model(e);
        for (int k = 1;; ++k) {
            CComplex d;
            if (!CentralDifference(e, kBackedStartStep, model, d)) {
                return std::nullopt; // no step changes the reflection: nothing to solve for
            }
            CComplex delta = Div(Sub(current, target), d);
            const double limitStep = Abs(e) / 20.0;
            double step = Abs(delta);
            if (limitStep < step) {
                delta = delta * (limitStep / step);
                step = Abs(delta);
            }
            if (step > 1.0) {
                delta = delta * (1.0 / step);
            }
            e = Sub(e, delta);
            current = model(e);
            const double r = Abs(Sub(current, target));
            if (r <= kTarget) {
                return k < limit ? std::optional<CComplex>(e) : std::nullopt;
            }
            if (std::isnan(r) || k >= limit) {
                return std::nullopt; // a residual that is not a number stays one to the limit
            }
        }
    };
    const bool ownStart = estimate.estimateEpsReal == 1.0 && estimate.estimateEpsImag == 0.0;
    if (!ownStart) {
        // The operator's start: each point from its solved neighbour, or from the start again.
        // A passive sample has no negative real permittivity: such a root is another solution
        // of the same reflection, not the sample.
        const CComplex start(estimate.estimateEpsReal, -estimate.estimateEpsImag);
        CComplex e = start;
        for (int i = 0; i < n; ++i) {
            const std::optional<CComplex> root = solveAt(i, e);
            if (root && root->re >= 0.0) {
                eps[i] = Make(root->re, -root->im);
                e = *root;
            } else {
                e = start;
            }
        }
        return permittivity;
    }
    // From the default estimate, air, the iteration finds whichever root of the reflection lies
    // nearest, often not the sample's: the round trip's delay starts it on the sample's
    // electrical length, and a solution a quarter turn or more away from that length is one the
    // start cannot decide. A dispersive sample fits no constant material over the whole sweep:
    // then over each part of it, as short as the round trip still decides.
    std::vector<char> solved(static_cast<std::size_t>(n), 0);
    auto store = [&](int i, CComplex e) {
        eps[i] = Make(e.re, -e.im);
        solved[static_cast<std::size_t>(i)] = 1;
    };
    // The constant material of each part of the sweep where the round trip decides it.
    struct Part {
        int begin, end;
        std::optional<CComplex> eps;
    };
    auto fitPart = [&](int begin, int end) {
        CFreqList partFrequencies;
        CData partSample, partBacking;
        for (int i = begin; i < end; ++i) {
            partFrequencies.Add(f[i]);
            partSample.Add(sampleReflection[i]);
            partBacking.Add(backingReflection[i]);
        }
        const SlabGeometry part{thickness, fc, partFrequencies, end - begin, constants};
        const std::optional<ConstantMaterial> fit =
            BestConstantMaterial(partSample, partBacking, part, end - begin);
        return Part{begin, end,
                    fit && fit->decided ? std::optional<CComplex>(fit->eps) : std::nullopt};
    };
    // Point i's root from a part's material, where it lies within a quarter turn of the
    // material's electrical length.
    auto fromPart = [&](int i, CComplex material) {
        const std::optional<CComplex> root = solveAt(i, material);
        if (root && root->re >= 0.0 &&
            std::fabs(ElectricalLength(geometry, f[i], *root) -
                      ElectricalLength(geometry, f[i], material)) < kQuarterTurn) {
            store(i, *root);
            return true;
        }
        return false;
    };
    // A part's anchor: the point where its material matches the sweep best.
    auto anchor = [&](const Part& part) {
        int best = part.begin;
        double bestMiss = std::numeric_limits<double>::infinity();
        for (int i = part.begin; i < part.end; ++i) {
            const double miss =
                Abs(Sub(BackedReflection(backingReflection[i],
                                         SlabOf(constants, thickness, fc, f[i], *part.eps, one)),
                        sampleReflection[i]));
            if (miss < bestMiss) {
                bestMiss = miss;
                best = i;
            }
        }
        // A material that matches no point within the measurement's uncertainty is no start.
        return bestMiss <= MeasurementUncertainty{}.reflection && fromPart(best, *part.eps);
    };
    std::vector<Part> parts;
    for (int count = 1; count <= kMostParts && n / count >= kShortestPart; count *= 2) {
        parts.clear();
        bool anchored = false;
        for (int p = 0; p < count; ++p) {
            parts.push_back(fitPart(p * n / count, (p + 1) * n / count));
            anchored = (parts.back().eps && anchor(parts.back())) || anchored;
        }
        if (anchored) {
            break;
        }
    }
    // Every other point follows the roots of its solved neighbours, up the sweep and down, over
    // at most one unsolved point: from their trend, where its root lies on that trend within
    // the neighbours' own step, and its electrical length moves on by less than an eighth of a
    // turn. That root is the sample's continued, whatever the sign of its e'. Past longer gaps
    // the next point starts again from its part's material.
    auto isSolved = [&](int i) { return i >= 0 && i < n && solved[static_cast<std::size_t>(i)]; };
    auto follow = [&](int i, int direction) {
        if (isSolved(i)) {
            return;
        }
        const int j = isSolved(i - direction) ? i - direction : i - 2 * direction;
        if (!isSolved(j)) {
            return;
        }
        const double steps = std::fabs(static_cast<double>(i - j));
        const CComplex last = Conj(eps[j]);
        CComplex predicted = last;
        double reach = std::numeric_limits<double>::infinity();
        if (isSolved(j - direction)) {
            const CComplex trend = Sub(last, Conj(eps[j - direction]));
            predicted = Add(last, trend * steps);
            reach = Abs(trend) * steps + kTrendSlack * Abs(last);
        }
        const std::optional<CComplex> root = solveAt(i, predicted);
        if (root && Abs(Sub(*root, predicted)) <= reach &&
            std::fabs(ElectricalLength(geometry, f[i], *root) -
                      ElectricalLength(geometry, f[j], last)) < kEighthTurn) {
            store(i, *root);
        }
    };
    auto partOf = [&](int i) -> const Part* {
        for (const Part& part : parts) {
            if (i >= part.begin && i < part.end) {
                return &part;
            }
        }
        return nullptr;
    };
    for (int i = 1; i < n; ++i) {
        follow(i, 1);
        const Part* part = partOf(i);
        if (!isSolved(i) && !isSolved(i - 1) && !isSolved(i - 2) && isSolved(i - 3) &&
            part != nullptr && part->eps) {
            fromPart(i, *part->eps);
        }
    }
    for (int i = n - 2; i >= 0; --i) {
        follow(i, -1);
    }
    return permittivity;
}

Material InvertSlabSParameters(const CData& s11, const CData& s21, const SlabGeometry& geometry,
                               InitialEstimate& estimate, const ConfirmEstimate& confirm,
                               bool transmissionSignKnown) {
    const CFreqList& frequencies = geometry.frequencies;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    const int n = UsablePoints(geometry.count, frequencies, s11, s21);
    Material result;
    result.permittivity.SetSize(n);
    result.permeability.SetSize(n);
    if (n == 0) {
        return result;
    }
    const double* f = frequencies.GetData();
    SlabGeometry points = geometry;
    points.count = n;
    const SweepStartKind kind = SettleStartingEstimate(s11, s21, points, estimate, confirm);
    const CComplex epsEstimate = Make(estimate.estimateEpsReal, estimate.estimateEpsImag);
    const CComplex muEstimate = Make(estimate.estimateMuReal, estimate.estimateMuImag);
    CComplex* eps = result.permittivity.GetData();
    CComplex* mu = result.permeability.GetData();
    if (!IsFinite(epsEstimate) || !IsFinite(muEstimate) ||
        BranchUndecided(frequencies, n, estimate)) {
        // No branch follows from an estimate that is not a number, nor from one frequency.
        std::fill(eps, eps + n, kUnsolvedPoint);
        std::fill(mu, mu + n, kUnsolvedPoint);
        return result;
    }
    const CComplex one = Make(1.0, 0.0);
    // Whole turns, kept as a double so that no input can overflow it.
    PhaseBranch branch(NearestStartingBranch(geometry.constants, fc, f[0], epsEstimate, muEstimate,
                                             thickness,
                                             Arg(Div(one, SlabTransmissionTerm(s11[0], s21[0])))));
    const bool backward = BackwardWave(epsEstimate, muEstimate);

    // The interface reflection and the tracked phase of 1/T at each point; from a step the
    // phase cannot decide on, no point is.
    std::vector<CComplex> gammas(static_cast<std::size_t>(n));
    std::vector<CComplex> logs(static_cast<std::size_t>(n));
    int lostFrom = n;
    for (int i = 0; i < n; ++i) {
        const CComplex gamma = SlabInterfaceReflection(s11[i], s21[i]);
        const CComplex inverseT = Div(one, SlabTransmissionTerm(s11[i], s21[i], gamma));
        const double phase = branch.Next(Arg(inverseT), 0.0);
        if (branch.Lost()) {
            lostFrom = i;
            break;
        }
        gammas[static_cast<std::size_t>(i)] = gamma;
        logs[static_cast<std::size_t>(i)] = Make(std::log(Abs(inverseT)), phase);
    }
    std::fill(eps + lostFrom, eps + n, kUnsolvedPoint);
    std::fill(mu + lostFrom, mu + n, kUnsolvedPoint);

    const double cm = 1.0 / (thickness * 100.0 * kTwoPi);
    const double lambdaC = fc == 0.0 ? kNoCutoffWavelengthCm : kLightCmPerS / fc;
    const double invLambdaC2 = 1.0 / (lambdaC * lambdaC);
    // The material of every tracked point.
    auto solve = [&] {
        for (int i = 0; i < lostFrom; ++i) {
            const double lambda0 = kLightCmPerS / f[i];
            const CComplex gamma = gammas[static_cast<std::size_t>(i)];
            const CComplex logT = logs[static_cast<std::size_t>(i)];
            const CComplex x = logT * cm;
            const CComplex x2 = Mul(x, x);
            CComplex y = Sqrt(Make(-x2.re, -x2.im));
            // 1/Lambda of a passive sample: ahead of the wave, or behind it for a backward wave.
            if (y.re < 0.0) {
                y = Make(-y.re, -y.im);
            }
            if (backward && logT.im < 0.0) {
                y = Make(-y.re, -y.im);
            }
            const double q = std::sqrt(1.0 / (lambda0 * lambda0) - invLambdaC2);
            CComplex muValue = Div(Mul(y / q, Add(one, gamma)), Sub(one, gamma));
            CComplex epsValue =
                Div(Add(Mul(y, y), Make(invLambdaC2, 0.0)) * (lambda0 * lambda0), muValue);
            if (GainsInBoth(Conj(epsValue), Conj(muValue))) {
                // The other root is the passive sample's: a phase index below zero.
                epsValue = Make(-epsValue.re, -epsValue.im);
                muValue = Make(-muValue.re, -muValue.im);
            }
            if (epsValue.re < 0.0 && !(backward && muValue.re < 0.0)) {
                // A passive sample: a negative real permittivity is a wrong root, not a result,
                // unless the sample is double-negative.
                eps[i] = kUnsolvedPoint;
                mu[i] = kUnsolvedPoint;
                continue;
            }
            eps[i] = Make(epsValue.re, -epsValue.im);
            mu[i] = Make(muValue.re, -muValue.im);
        }
    };
    solve();
    // Without the transmission's sign its phase is known to half a turn.
    if ((kind == SweepStartKind::Dispersive &&
         ChoosePassiveBranch(logs.data(), lostFrom, result, solve, !transmissionSignKnown)) ||
        (kind == SweepStartKind::Reflection && !ReflectionStartHolds(result, lostFrom))) {
        std::fill(eps, eps + n, kUnsolvedPoint);
        std::fill(mu, mu + n, kUnsolvedPoint);
    }
    return result;
}

} // namespace velloran::engine
