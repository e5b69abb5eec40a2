// Models 7 and 8: eps (and mu) as a polynomial in frequency, held as Lagrange nodes and found
// by a pattern search whose step shrinks tenfold from level to level.

#include "engine/models/PolynomialFit.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/FastTransmission.h"
#include "engine/models/FitPolish.h"
#include "engine/models/FitResidualCheck.h"
#include "engine/models/KernelConstants.h"
#include "engine/models/Nrw.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/SlabMisfit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace velloran::engine {
using namespace complex_ops;

namespace {
constexpr int kMaxNodes = 5;
constexpr int kMaxSweeps = 100;
constexpr double kFirstStep = 1.0;
constexpr double kLastStep = 0.0001;
constexpr double kDirectionStep = 1.570796326794895;
constexpr double kFullTurn = 6.28318530717958;
constexpr int kProgressRange = 100;
// Points a fit of Auto may miss, as spoiled measurements, and still end the search for an order.
constexpr int kSpoiledPoints = 2;
// |S11 fit - S11| or |S21 fit - S21| at any point from which a fit counts as stalled (-40 dB).
constexpr double kStalledMiss = 0.01;
constexpr const char* kProgressText = "The progress bar indicates the maximum number of "
                                      "iterations possible, not the actual number required.";

// Sweep point of node j of n over count points.
int NodePoint(int j, int count, int n) {
    if (n <= 1) {
        return 0;
    }
    const long long e = static_cast<long long>(j) * count / (n - 1);
    return static_cast<int>(std::min<long long>(e, count - 1));
}

// The most nodes (at most five) that fall on distinct frequencies of the sweep: every order up
// to it has well-defined Lagrange weights.
int MaxNodes(const double* f, int count) {
    int best = 1;
    for (int n = 2; n <= std::min(kMaxNodes, count); ++n) {
        for (int j = 1; j < n; ++j) {
            if (!(f[NodePoint(j, count, n)] != f[NodePoint(j - 1, count, n)])) {
                return best;
            }
        }
        best = n;
    }
    return best;
}

double Decibels(double magnitude) {
    return 20.0 * std::log10(magnitude);
}

struct DifferenceStats {
    double maximum = 0.0;
    double sumRe = 0.0;
    double sumIm = 0.0;
    double sumRe2 = 0.0;
    double sumIm2 = 0.0;
    int count = 0;

    void Add(CComplex d) {
        maximum = std::max(maximum, CComplex::Abs(d));
        sumRe += d.re;
        sumIm += d.im;
        sumRe2 += d.re * d.re;
        sumIm2 += d.im * d.im;
        ++count;
    }
    double MaxDb() const { return Decibels(maximum); }
    double AverageDb() const { return Decibels(CComplex::Abs(sumRe / count, sumIm / count)); }
    // Sample standard deviations of the real and imaginary parts; none for a single point.
    double SpreadDb() const {
        if (count < 2) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        const double n = count;
        const double vr = std::max(0.0, (n * sumRe2 - sumRe * sumRe) / (n * (n - 1.0)));
        const double vi = std::max(0.0, (n * sumIm2 - sumIm * sumIm) / (n * (n - 1.0)));
        return Decibels(std::sqrt(vr + vi));
    }
};

// One trial of the search: node += step e^(j theta), clamp, keep on strict improvement.
template <class Misfit>
void Trial(CComplex* nodes, CComplex* saved, int n, int j, CComplex move, double& best,
           Misfit&& misfit) {
    std::copy(nodes, nodes + n, saved);
    nodes[j] = CComplex::Add(nodes[j], move);
    ClampNonIncreasingReal(nodes, n);
    const double e = misfit(best);
    if (e < best) {
        best = e;
    } else {
        std::copy(saved, saved + n, nodes);
    }
}

struct FitInput {
    const double* f;
    const CData* s11;
    const CData* s21;
    int count;
    const SlabGeometry* geometry;
};

// New node values for a fit that stalled: false when there are none.
using Restart = std::function<bool(CComplex* eps, CComplex* mu, int n)>;

// The pattern search from the nodes as they stand, changed in place; the nodes' misfit.
double Search(const SlabMisfit& misfit, const PolynomialFitOptions& options, CComplex* eps,
              CComplex* mu, int n) {
    const bool withMu = options.fitPermeability;
    auto evaluate = [&](double limit) {
        return misfit.Bounded(eps, withMu ? mu : nullptr, limit, false);
    };
    ClampNonIncreasingReal(eps, n);
    ClampNonIncreasingReal(mu, n);
    std::vector<CComplex> saved(static_cast<std::size_t>(n));
    double step = kFirstStep;
    // The nodes only ever change together with best, so best stays their misfit from level
    // to level and from sweep to sweep.
    double best = misfit(eps, withMu ? mu : nullptr);
    do {
        int sweeps = 0;
        for (;;) {
            const double start = best;
            for (int j = 0; j < n; ++j) {
                for (double theta = 0.0; theta < kFullTurn; theta += kDirectionStep) {
                    const CComplex move(step * std::cos(theta), step * std::sin(theta));
                    Trial(eps, saved.data(), n, j, move, best, evaluate);
                    if (withMu) {
                        Trial(mu, saved.data(), n, j, move, best, evaluate);
                    }
                }
            }
            ++sweeps;
            if (!(best < start && sweeps < kMaxSweeps)) {
                break;
            }
        }
        step = step / 10.0;
        if (options.observer) {
            options.observer->Progress(kProgressText, kProgressText, 0);
        }
    } while (step >= kLastStep);
    return best;
}

// The search moves eps and mu one at a time, so on a magnetic sample it can stall where
// eps*mu (the transmission's phase) is right but the split between them is wrong, the
// reflection far off; or, from a start whose eps*mu is off, where the impedance is right and
// the transmission's phase only meets the measured one here and there.
bool Stalled(const SlabMisfit& misfit, const CData& s11, const CData& s21, const CComplex* eps,
             const CComplex* mu) {
    for (int i = 0; i < misfit.Count(); ++i) {
        CComplex fit11;
        CComplex fit21;
        misfit.Slab(i, misfit.Interpolate(i, eps), misfit.Interpolate(i, mu), fit11, fit21);
        if (!(CComplex::Abs(CComplex::Sub(fit11, s11[i])) < kStalledMiss) ||
            !(CComplex::Abs(CComplex::Sub(fit21, s21[i])) < kStalledMiss)) {
            return true;
        }
    }
    return false;
}

// Whether the fit misses the measurement beyond its noise at more points than a couple of
// spoiled ones explain.
bool Misses(const FitInput& in, const PolynomialFit& fit, bool withMu) {
    SlabGeometry points = *in.geometry;
    points.count = in.count;
    Material copy = fit.material;
    return MarkPoorFit(copy, fit.s11Fit, fit.s21Fit, *in.s11, *in.s21, points, withMu) >
           kSpoiledPoints;
}

// The fit of one order; lastOrder accepts whatever the figures say. A search that stalls far
// off is run once more from restart's nodes, and the closer of the two fits kept; with polish
// the fit is then finished by PolishFit. With
// matchNoise, an order the figures accept is still passed over while it misses the
// measurement beyond its noise: the figures' averages let a fit through whose differences
// cancel over the sweep, and a higher order may follow the material where this one cannot.
bool RunFit(const FitInput& in, const PolynomialFitOptions& options, CComplex* eps, CComplex* mu,
            const double* nodeFreqs, int n, bool lastOrder, PolynomialFit& fit,
            const Restart& restart = {}, bool matchNoise = false, bool polish = false) {
    const int count = in.count;
    const bool withMu = options.fitPermeability;
    CData& epsOut = fit.material.permittivity;
    CData& muOut = fit.material.permeability;
    CData& s11Fit = fit.s11Fit;
    CData& s21Fit = fit.s21Fit;
    for (CData* a : {&s11Fit, &s21Fit, &epsOut, &muOut}) {
        if (a->GetSize() < count) {
            a->SetSize(count);
        }
    }
    const SlabMisfit misfit(in.geometry->constants, in.geometry->thickness, in.geometry->cutoff,
                            in.f, in.s11->GetData(), in.s21->GetData(), count, nodeFreqs, n,
                            withMu);
    double best = Search(misfit, options, eps, mu, n);
    if (withMu && restart && Stalled(misfit, *in.s11, *in.s21, eps, mu)) {
        std::vector<CComplex> eps2(eps, eps + n);
        std::vector<CComplex> mu2(mu, mu + n);
        if (restart(eps2.data(), mu2.data(), n)) {
            const double second = Search(misfit, options, eps2.data(), mu2.data(), n);
            if (second < best) {
                best = second;
                std::copy(eps2.begin(), eps2.end(), eps);
                std::copy(mu2.begin(), mu2.end(), mu);
            }
        }
    }
    if (polish) {
        PolishFit(misfit, in.s11->GetData(), in.s21->GetData(), withMu, eps, mu, n, best);
    }

    DifferenceStats d11;
    DifferenceStats d21;
    const CComplex one(1.0, 0.0);
    for (int i = 0; i < count; ++i) {
        const CComplex e = misfit.Interpolate(i, eps);
        const CComplex u = withMu ? misfit.Interpolate(i, mu) : one;
        misfit.Slab(i, e, u, s11Fit[i], s21Fit[i]);
        epsOut[i] = Conj(e);
        muOut[i] = withMu ? Conj(u) : u;
        d11.Add(CComplex::Sub(s11Fit[i], (*in.s11)[i]));
        d21.Add(CComplex::Sub(s21Fit[i], (*in.s21)[i]));
    }
    const double m21 = d21.MaxDb(), m11 = d11.MaxDb();
    const double a21 = d21.AverageDb(), a11 = d11.AverageDb();
    const double s21 = d21.SpreadDb(), s11 = d11.SpreadDb();
    bool accept = options.polynomialOrder > 0 || lastOrder;
    if (!accept && withMu) {
        accept = (m21 < -40.0 && m11 < -20.0) || (a21 < -60.0 && a11 < -50.0) ||
                 (s11 < -40.0 && s21 < -40.0);
    } else if (!accept) {
        accept = m21 < -40.0 || a21 < -60.0 || s21 < -40.0;
    }
    const bool byFigures = options.polynomialOrder <= 0 && !lastOrder;
    if (accept && byFigures && matchNoise && Misses(in, fit, withMu)) {
        accept = false;
    }
    if (accept && options.observer) {
        options.observer->Statistics({n - 1, options.model, m21, m11, a21, a11, s11, s21});
    }
    return accept;
}
} // namespace

CComplex InterpolateLagrange(double x, const double* nodeFreqs, const CComplex* nodeValues,
                             int nodeCount) {
    CComplex sum(0.0, 0.0);
    for (int a = 0; a < nodeCount; ++a) {
        double w = 1.0;
        for (int b = 0; b < nodeCount; ++b) {
            if (b != a) {
                w *= (x - nodeFreqs[b]) / (nodeFreqs[a] - nodeFreqs[b]);
            }
        }
        sum = Add(sum, nodeValues[a] * w);
    }
    return sum;
}

void ClampNonIncreasingReal(CComplex* values, int count) {
    for (int i = 1; i < count; ++i) {
        if (values[i - 1].re < values[i].re) {
            values[i].re = values[i - 1].re;
        }
    }
}

void CopyPoints(CComplex* destination, const CComplex* source, int count) {
    if (count > 0) {
        std::copy(source, source + count, destination);
    }
}

double PolynomialFitError(const CComplex* epsNodes, const CComplex* muNodes,
                          const double* nodeFreqs, const CData& s11, const CData& s21,
                          const SlabGeometry& geometry, int nodeCount, bool fitPermeability) {
    const CFreqList& frequencies = geometry.frequencies;
    const int count = geometry.count;
    const int n = std::min(
        {count, frequencies.GetSize(), s21.GetSize(), fitPermeability ? s11.GetSize() : count});
    const double d = geometry.thickness;
    const double fc = geometry.cutoff;
    double transmission = 0.0;
    double reflection = 0.0;
    for (int i = 0; i < n; ++i) {
        const double f = frequencies[i];
        const CComplex eps = InterpolateLagrange(f, nodeFreqs, epsNodes, nodeCount);
        const CComplex mu = fitPermeability ? InterpolateLagrange(f, nodeFreqs, muNodes, nodeCount)
                                            : Make(1.0, 0.0);
        transmission += Abs(Sub(ComputeSlabS21(geometry.constants, d, fc, f, eps, mu), s21[i]));
        if (fitPermeability) {
            reflection += Abs(Sub(ComputeSlabS11(geometry.constants, d, fc, f, eps, mu), s11[i]));
        }
    }
    return fitPermeability ? transmission + reflection : transmission;
}

bool FitPolynomialModel(CComplex* epsNodes, CComplex* muNodes, const double* nodeFreqs,
                        const CData& s11, const CData& s21, const SlabGeometry& geometry,
                        int nodeCount, const PolynomialFitOptions& options, PolynomialFit& fit) {
    const CFreqList& frequencies = geometry.frequencies;
    const int n = std::min({geometry.count, frequencies.GetSize(), s11.GetSize(), s21.GetSize()});
    if (n <= 0 || nodeCount <= 0) {
        return true;
    }
    const FitInput in{frequencies.GetData(), &s11, &s21, n, &geometry};
    const bool accepted =
        RunFit(in, options, epsNodes, muNodes, nodeFreqs, nodeCount, nodeCount >= kMaxNodes, fit);
    if (options.observer) {
        options.observer->CloseProgress();
    }
    return accepted;
}

PolynomialFit CalculatePolynomialModel(const CData& s11, const CData& s21,
                                       const SlabGeometry& geometry,
                                       const PolynomialFitOptions& options,
                                       InitialEstimate& estimate, const ConfirmEstimate& confirm) {
    const CFreqList& frequencies = geometry.frequencies;
    const int n = std::min({geometry.count, frequencies.GetSize(), s11.GetSize(), s21.GetSize()});
    PolynomialFit fit;
    if (n <= 0) {
        return fit;
    }
    CData& epsOut = fit.material.permittivity;
    CData& muOut = fit.material.permeability;
    if (!options.verifyEstimate) {
        SlabGeometry points = geometry;
        points.count = n;
        fit.material = CalculateFastModel(s11, s21, points, estimate, confirm);
    } else {
        Confirm(confirm, estimate);
    }
    for (CData* a : {&epsOut, &muOut}) {
        if (a->GetSize() < n) {
            a->SetSize(n);
        }
    }
    if (options.fitPermeability && BranchUndecided(frequencies, n, estimate)) {
        // eps and mu of one frequency on any whole turn fit it alike: no fit decides between
        // them.
        for (int i = 0; i < n; ++i) {
            epsOut[i] = kUnsolvedPoint;
            muOut[i] = kUnsolvedPoint;
        }
        return fit;
    }
    if (options.observer) {
        options.observer->Progress(kProgressText, kProgressText, kProgressRange);
    }

    const double* f = frequencies.GetData();
    // Two nodes on one frequency have no Lagrange weights: the order is lowered to what the
    // sweep can carry (a single point fits a constant).
    const int maxNodes = MaxNodes(f, n);
    int nodes = std::min(options.polynomialOrder > 0 ? options.polynomialOrder : 1, maxNodes);
    const FitInput in{f, &s11, &s21, n, &geometry};
    // The point-by-point inversion of the same data splits eps and mu from the reflection,
    // where the fast model assumed mu = 1: a stalled search restarts from its values at the
    // nodes. It runs only when needed, once, and does not ask the operator again.
    Material nrw;
    bool nrwDone = false;
    const Restart restart = [&](CComplex* eps, CComplex* mu, int count) {
        if (!nrwDone) {
            SlabGeometry points = geometry;
            points.count = n;
            InitialEstimate own = estimate;
            nrw = CalculateNrwModel(s11, s21, points, own, {});
            nrwDone = true;
        }
        bool any = false;
        for (int j = 0; j < count; ++j) {
            const int e = NodePoint(j, n, count);
            if (e >= nrw.permittivity.GetSize() || e >= nrw.permeability.GetSize()) {
                continue;
            }
            const CComplex a = nrw.permittivity[e];
            const CComplex b = nrw.permeability[e];
            if (a.re == kUnsolvedMark || b.re == kUnsolvedMark ||
                !std::isfinite(a.re + a.im + b.re + b.im)) {
                continue;
            }
            eps[j] = Conj(a);
            mu[j] = Conj(b);
            any = true;
        }
        return any;
    };
    CComplex eps[kMaxNodes];
    CComplex mu[kMaxNodes];
    double nodeFreqs[kMaxNodes];
    for (;;) {
        for (int j = 0; j < nodes; ++j) {
            const int e = NodePoint(j, n, nodes);
            nodeFreqs[j] = f[e];
            if (options.verifyEstimate) {
                eps[j] = Make(estimate.estimateEpsReal, -estimate.estimateEpsImag);
                mu[j] = Make(estimate.estimateMuReal, -estimate.estimateMuImag);
            } else {
                // A point the estimate could not solve starts its node from the estimate.
                const bool failed = epsOut[e].re == kUnsolvedMark || muOut[e].re == kUnsolvedMark;
                eps[j] = failed ? Make(estimate.estimateEpsReal, -estimate.estimateEpsImag)
                                : Conj(epsOut[e]);
                mu[j] = failed ? Make(estimate.estimateMuReal, -estimate.estimateMuImag)
                               : Conj(muOut[e]);
            }
        }
        const bool accepted = RunFit(in, options, eps, mu, nodeFreqs, nodes, nodes >= maxNodes, fit,
                                     restart, true, true);
        if (accepted || options.polynomialOrder > 0) {
            break;
        }
        ++nodes;
    }
    SlabGeometry points = geometry;
    points.count = n;
    MarkPoorFit(fit.material, fit.s11Fit, fit.s21Fit, s11, s21, points, options.fitPermeability);
    if (options.observer) {
        options.observer->CloseProgress();
    }
    return fit;
}

} // namespace velloran::engine
