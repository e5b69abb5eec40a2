#include "engine/models/Nrw.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/DelaySearch.h"
#include "engine/models/FastTransmission.h"
#include "engine/models/GroupDelay.h"
#include "engine/models/KernelConstants.h"
#include "engine/models/NrwPoints.h"
#include "engine/models/ParallelFor.h"
#include "engine/models/PassiveBranch.h"
#include "engine/models/PhaseBranch.h"
#include "engine/models/SlabIteration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velloran::engine {
using namespace complex_ops;

namespace {
// Delay steps (of a tenth of 1/span) below which the span cannot resolve the peak's delay: the
// main lobe of a response is some 1/span either side of its delay, so a peak nearer than two
// lobe widths may be the sidelobes' doing as much as the sample's.
constexpr int kResolvedDelaySteps = 20;
constexpr int kLossPoints = 1024; // of a sweep, where its attenuation is read

// The points all three inputs hold, at most count.
int UsablePoints(int count, const CData& a, const CData& b, const CFreqList& f) {
    return std::max(0, std::min({count, a.GetSize(), b.GetSize(), f.GetSize()}));
}
} // namespace

CComplex EstimateFromTimeDelay(const CData& transmission, const SlabGeometry& geometry) {
    const CFreqList& frequencies = geometry.frequencies;
    const int count = geometry.count;
    const int n = std::max(0, std::min({count, frequencies.GetSize(), transmission.GetSize()}));
    if (n == 0) {
        return Make(1.0, 0.0);
    }
    const double* f = frequencies.GetData();
    const double dt = 1.0 / (10.0 * (f[n - 1] - f[0]));
    const int j = DelayPeakIndex(f, transmission.GetData(), n, dt);
    const double tau = j * dt;
    if (tau == 0.0) {
        return Make(1.0, 0.0);
    }
    const double x = tau * geometry.constants.speedOfLight / geometry.thickness;
    return Make(x * x, 0.0);
}

namespace {
// Guided wavelengths in the sample at the first frequency, from the estimates.
double EstimatedTurns(const LineConstants& constants, double fc, double firstFrequency,
                      CComplex epsEstimate, CComplex muEstimate, double thickness) {
    const double ratio = fc / firstFrequency;
    const double r = std::sin(kHalfPi - std::asin(std::sqrt(1.0 - ratio * ratio)));
    const CComplex s = Sqrt(Mul(epsEstimate, muEstimate));
    const CComplex theta = Asin(Div(Make(r, 0.0), s));
    const CComplex guided = Mul(Sqrt(Mul(muEstimate, epsEstimate)), Cos(theta.re, theta.im));
    const double turns = firstFrequency * thickness / constants.speedOfLight * guided.re;
    return BackwardWave(epsEstimate, muEstimate) ? -turns : turns;
}

// An estimate that is not a number or beyond any sample starts on the principal branch or the
// nearest representable one instead of converting garbage.
double IntRangeBranch(double whole) {
    if (std::isnan(whole)) {
        return 0.0;
    }
    return std::clamp(whole, static_cast<double>(std::numeric_limits<int>::min()),
                      static_cast<double>(std::numeric_limits<int>::max()));
}

} // namespace

int InitialBranchIndex(const LineConstants& constants, double fc, double firstFrequency,
                       CComplex epsEstimate, CComplex muEstimate, double thickness) {
    return static_cast<int>(IntRangeBranch(std::floor(
        EstimatedTurns(constants, fc, firstFrequency, epsEstimate, muEstimate, thickness))));
}

double NearestStartingBranch(const LineConstants& constants, double fc, double firstFrequency,
                             CComplex epsEstimate, CComplex muEstimate, double thickness,
                             double principalPhase) {
    // Rounding, not flooring: a first phase in the upper half of a turn lies nearer the next
    // whole count, and flooring would put the whole sweep one turn low.
    const double turns =
        EstimatedTurns(constants, fc, firstFrequency, epsEstimate, muEstimate, thickness);
    return IntRangeBranch(std::round(turns - principalPhase / kTwoPi));
}

namespace {
// The Nicolson-Ross estimate where the group delay is not defined; kind, where given, says
// which of the two it is.
CComplex DelayOrReflectionEstimate(const CData& reflection, const CData& transmission,
                                   const SlabGeometry& geometry, SweepStartKind* kind = nullptr) {
    if (kind != nullptr) {
        *kind = SweepStartKind::Delay;
    }
    const CFreqList& frequencies = geometry.frequencies;
    const int n =
        std::max(0, std::min({geometry.count, frequencies.GetSize(), transmission.GetSize()}));
    if (n >= 2) {
        const double* f = frequencies.GetData();
        const double dt = 1.0 / (10.0 * (f[n - 1] - f[0]));
        const int j = DelayPeakIndex(f, transmission.GetData(), n, dt);
        if (j >= kResolvedDelaySteps) {
            const double x = j * dt * geometry.constants.speedOfLight / geometry.thickness;
            return Make(x * x, 0.0);
        }
    }
    // The span cannot resolve the peak's delay: a peak there means nothing.
    if (kind != nullptr) {
        *kind = SweepStartKind::Reflection;
    }
    const CData first = ReflectionPermittivity(reflection, transmission, geometry.cutoff,
                                               frequencies, std::min(geometry.count, 1));
    if (first.GetSize() < 1 || !std::isfinite(first[0].re)) {
        return Make(1.0, 0.0);
    }
    return Make(std::max(1.0, first[0].re), 0.0);
}

// The start from the first points' ln(1/T), logAt(i) on the principal branch, of the first n
// points (WindowStartingProduct); none with fewer than two points or where the window's phase
// steps are too long to unwrap.
template <class LogAt>
std::optional<StartingProduct>
ProductFromRise(int n, const LogAt& logAt, const SlabGeometry& geometry, bool signKnown = true) {
    if (n < 2) {
        return std::nullopt;
    }
    const double* f = geometry.frequencies.GetData();
    const int window = StartingWindow(f, n);
    std::vector<double> rises(static_cast<std::size_t>(window), 0.0);
    PhaseRise rise;
    CComplex first;
    for (int i = 0; i < window && !rise.Refused(); ++i) {
        const CComplex log = logAt(i);
        if (i == 0) {
            first = log;
        }
        rise.Add(log.im);
        rises[static_cast<std::size_t>(i)] = rise.Rise();
    }
    if (!rise.Defined()) {
        return std::nullopt;
    }
    // The attenuation over the whole sweep tells a dispersive sample from a constant one; some
    // thousand points spread over it show that as well as all of them.
    const int stride = std::max(1, n / kLossPoints);
    std::vector<double> lossFrequencies;
    std::vector<double> losses;
    for (int i = 0; i < n; i += stride) {
        lossFrequencies.push_back(f[i]);
        losses.push_back(logAt(i).re);
    }
    return WindowStartingProduct(geometry.constants, geometry.cutoff, geometry.thickness, f, first,
                                 rises.data(), window, lossFrequencies.data(), losses.data(),
                                 static_cast<int>(losses.size()), signKnown);
}

// The estimate fields of a start: eps * mu in eps, mu 1; for a backward wave both negative.
CComplex StartingEps(const StartingProduct& start) {
    return Make(start.backward ? -start.product : start.product, 0.0);
}
CComplex StartingMu(const StartingProduct& start) {
    return Make(start.backward ? -1.0 : 1.0, 0.0);
}

// The per-point arrays of the passes, kept per thread between calls: zeroing megabytes of
// fresh pages cost a long sweep more than its arithmetic. A call takes them over while it runs,
// so that a call nested in it (through the estimate's confirmation) makes its own.
class PassArrays {
public:
    explicit PassArrays(int n)
        : gammas_(std::move(Spare().gammas_)), logs_(std::move(Spare().logs_)) {
        const auto size = static_cast<std::size_t>(n);
        if (gammas_.size() < size) {
            gammas_.resize(size);
            logs_.resize(size);
        }
    }
    PassArrays(const PassArrays&) = delete;
    PassArrays& operator=(const PassArrays&) = delete;
    ~PassArrays() {
        PassArrays& spare = Spare();
        if (gammas_.size() > spare.gammas_.size()) {
            spare.gammas_ = std::move(gammas_);
            spare.logs_ = std::move(logs_);
        }
    }
    CComplex* Gammas() { return gammas_.data(); }
    CComplex* Logs() { return logs_.data(); }

private:
    PassArrays() = default;
    static PassArrays& Spare() {
        thread_local PassArrays spare;
        return spare;
    }
    std::vector<CComplex> gammas_;
    std::vector<CComplex> logs_;
};

// The lossless electrical length, radians, of a sample of the estimated eps * mu.
class ExpectedLength {
public:
    ExpectedLength(const SlabGeometry& geometry, CComplex eps, CComplex mu)
        : product_(Mul(eps, mu).re), fc2_(geometry.cutoff * geometry.cutoff),
          k_(kTwoPi * geometry.thickness / geometry.constants.speedOfLight) {}
    double At(double f) const { return k_ * std::sqrt(std::max(0.0, product_ * f * f - fc2_)); }

private:
    double product_;
    double fc2_;
    double k_;
};

// The points of a sweep from `first` on, as a sweep of their own.
struct FirstPointsFrom {
    FirstPointsFrom(const CData& r, const CData& t, const CFreqList& f, int first, int n) {
        for (int i = first; i < n; ++i) {
            reflection.Add(r[i]);
            transmission.Add(t[i]);
            frequencies.Add(f[i]);
        }
    }
    CData reflection, transmission;
    CFreqList frequencies;
};

void StoreStartingEstimate(CComplex e, InitialEstimate& estimate) {
    estimate.estimateEpsReal = e.re;
    estimate.estimateEpsImag = e.im;
    estimate.estimateMuReal = 1.0;
    estimate.estimateMuImag = 0.0;
}
} // namespace

namespace {
// WindowStartingProduct of the reflection and transmission.
std::optional<StartingProduct> SweepStart(const CData& reflection, const CData& transmission,
                                          const SlabGeometry& geometry, bool signKnown = true) {
    const int n = UsablePoints(geometry.count, reflection, transmission, geometry.frequencies);
    // The phases a block at a time, as the model's first pass makes them.
    constexpr int kBlock = 512;
    CComplex gammas[kBlock];
    CComplex logs[kBlock];
    int begin = 0;
    int filled = 0;
    return ProductFromRise(
        n,
        [&](int i) {
            if (i < begin || i >= filled) {
                begin = i - i % kBlock;
                filled = std::min(n, begin + kBlock);
                nrw_points::Invert(reflection.GetData() + begin, transmission.GetData() + begin, 0,
                                   filled - begin, gammas, logs);
            }
            return logs[i - begin];
        },
        geometry, signKnown);
}

// The start of a delay-started model: the sweep's own where its first points give one, else
// the delay or the reflection, and which it is.
SweepStartKind StoreSweepStart(const std::optional<StartingProduct>& start, const CData& reflection,
                               const CData& transmission, const SlabGeometry& geometry,
                               InitialEstimate& estimate) {
    if (start) {
        StoreStartingEstimate(StartingEps(*start), estimate);
        const CComplex mu = StartingMu(*start);
        estimate.estimateMuReal = mu.re;
        estimate.estimateMuImag = mu.im;
        return start->dispersive ? SweepStartKind::Dispersive : SweepStartKind::Window;
    }
    SweepStartKind kind = SweepStartKind::Delay;
    StoreStartingEstimate(DelayOrReflectionEstimate(reflection, transmission, geometry, &kind),
                          estimate);
    return kind;
}
} // namespace

std::optional<double> GroupDelayEstimate(const CData& reflection, const CData& transmission,
                                         const SlabGeometry& geometry) {
    const std::optional<StartingProduct> start = SweepStart(reflection, transmission, geometry);
    // A backward wave is no non-magnetic sample's: the caller starts otherwise.
    if (!start || start->backward) {
        return std::nullopt;
    }
    return start->product;
}

CComplex StartingEstimate(const CData& reflection, const CData& transmission,
                          const SlabGeometry& geometry) {
    // The delay peak of S21 is quantised to a tenth of 1/span and pulled by the multiple
    // reflections, and the reflection alone gives eps/mu rather than eps*mu: the phase of T
    // over the sweep's first points, where the sweep has one, has neither fault.
    if (const std::optional<StartingProduct> start =
            SweepStart(reflection, transmission, geometry)) {
        return Mul(StartingEps(*start), StartingMu(*start));
    }
    return DelayOrReflectionEstimate(reflection, transmission, geometry);
}

SweepStartKind SettleStartingEstimate(const CData& reflection, const CData& transmission,
                                      const SlabGeometry& geometry, InitialEstimate& estimate,
                                      const ConfirmEstimate& confirm, bool transmissionSignKnown) {
    SweepStartKind kind = SweepStartKind::Operator;
    if (!estimate.estimateVerified) {
        kind =
            StoreSweepStart(SweepStart(reflection, transmission, geometry, transmissionSignKnown),
                            reflection, transmission, geometry, estimate);
    }
    Confirm(confirm, estimate);
    return estimate.estimateVerified ? SweepStartKind::Operator : kind;
}

Material CalculateNrwModel(const CData& reflection, const CData& transmission,
                           const SlabGeometry& geometry, InitialEstimate& estimate,
                           const ConfirmEstimate& confirm, const std::vector<bool>& distorted) {
    const CFreqList& frequencies = geometry.frequencies;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    const int n = UsablePoints(geometry.count, reflection, transmission, frequencies);
    Material result;
    result.permittivity.SetSize(n);
    result.permeability.SetSize(n);
    if (n == 0) {
        return result;
    }
    const double* f = frequencies.GetData();
    const CComplex* s11 = reflection.GetData();
    const CComplex* s21 = transmission.GetData();

    // Three passes: the points' interface reflections and principal phases are independent, the
    // phase branch follows the sweep from point to point, and the material of each point is
    // independent again. The first and last run on several cores for long sweeps; the starting
    // estimate reads the first pass's phases.
    PassArrays arrays(n);
    CComplex* const gammas = arrays.Gammas();
    CComplex* const phases = arrays.Logs();
    ParallelFor(
        n, [&](int begin, int end) { nrw_points::Invert(s11, s21, begin, end, gammas, phases); });
    const auto skipped = [&](int i) {
        return i < static_cast<int>(distorted.size()) && distorted[static_cast<std::size_t>(i)];
    };
    int first = 0;
    while (first < n && skipped(first)) {
        ++first;
    }
    SweepStartKind kind = SweepStartKind::Operator;
    if (!estimate.estimateVerified && first == 0) {
        SlabGeometry points = geometry;
        points.count = n;
        kind = StoreSweepStart(ProductFromRise(
                                   n, [&](int i) { return phases[i]; }, points),
                               reflection, transmission, points, estimate);
    } else if (!estimate.estimateVerified && first < n) {
        // The estimate of the sweep that starts at the first point the gate left alone.
        const FirstPointsFrom tail(reflection, transmission, frequencies, first, n);
        SlabGeometry points{thickness, fc, tail.frequencies, n - first, geometry.constants};
        kind = StoreSweepStart(ProductFromRise(
                                   n - first, [&](int i) { return phases[first + i]; }, points),
                               tail.reflection, tail.transmission, points, estimate);
    }
    Confirm(confirm, estimate);
    if (first == n || BranchUndecided(frequencies, n, estimate) ||
        !IsFinite(Make(estimate.estimateEpsReal, estimate.estimateEpsImag)) ||
        !IsFinite(Make(estimate.estimateMuReal, estimate.estimateMuImag))) {
        // No branch follows from one frequency, nor from an estimate that is not a number.
        for (int i = 0; i < n; ++i) {
            result.permittivity[i] = kUnsolvedPoint;
            result.permeability[i] = kUnsolvedPoint;
        }
        return result;
    }
    const CComplex epsEstimate = Make(estimate.estimateEpsReal, estimate.estimateEpsImag);
    const CComplex muEstimate = Make(estimate.estimateMuReal, estimate.estimateMuImag);
    // The branch is whole turns; kept as a double so that no input can overflow it.
    PhaseBranch branch(NearestStartingBranch(geometry.constants, fc, f[first], epsEstimate,
                                             muEstimate, thickness, phases[first].im));
    // The model's own estimate also tells how far the phase moves between points; one the
    // operator gave only picks the branch.
    const ExpectedLength expected(geometry, epsEstimate, muEstimate);
    const bool ownEstimate = !estimate.estimateVerified;
    // A double-negative estimate starts a backward wave, whose phase falls below zero.
    const bool backward = BackwardWave(epsEstimate, muEstimate);

    const double lambdaC = fc == 0.0 ? kNoCutoffWavelengthCm : kLightCmPerS / fc;
    const double invLambdaC2 = 1.0 / (lambdaC * lambdaC);
    const double lengthCm = thickness * 100.0;
    CComplex* eps = result.permittivity.GetData();
    CComplex* mu = result.permeability.GetData();
    int lostFrom = n;
    double previousLength = expected.At(f[first]);
    for (int i = first; i < n; ++i) {
        if (skipped(i)) {
            continue;
        }
        const double length = ownEstimate ? expected.At(f[i]) : 0.0;
        const double step = i > first && ownEstimate ? length - previousLength : 0.0;
        previousLength = length;
        phases[i].im = branch.Next(phases[i].im, std::isfinite(step) ? step : 0.0);
        if (branch.Lost()) {
            lostFrom = i;
            break;
        }
    }
    auto solve = [&] {
        ParallelFor(lostFrom, [&](int begin, int end) {
            nrw_points::Material(f, gammas, phases, lengthCm, invLambdaC2, begin, end, eps, mu);
        });
        for (int i = 0; i < lostFrom; ++i) {
            if ((backward && phases[i].im < 0.0) || GainsInBoth(eps[i], mu[i])) {
                // A phase that falls behind the wave: the root of 1/Lambda that keeps the
                // sample passive, which negates both.
                eps[i] = Make(-eps[i].re, -eps[i].im);
                mu[i] = Make(-mu[i].re, -mu[i].im);
            }
        }
    };
    solve();
    if (!ownEstimate) {
        kind = SweepStartKind::Operator;
    }
    if ((kind == SweepStartKind::Dispersive &&
         ChoosePassiveBranch(phases, lostFrom, result, solve)) ||
        (kind == SweepStartKind::Reflection && !ReflectionStartHolds(result, lostFrom))) {
        lostFrom = 0; // no branch is decided
    }
    for (int i = 0; i < n; ++i) {
        if (i >= lostFrom || skipped(i)) {
            eps[i] = kUnsolvedPoint;
            mu[i] = kUnsolvedPoint;
        }
    }
    return result;
}

} // namespace velloran::engine
