#include "engine/models/GroupDelay.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace velloran::engine {

namespace {
constexpr double kTurn = 2.0 * std::numbers::pi;
constexpr double kWindow = 0.05;        // of the first frequency
constexpr double kAgreement = 0.45;     // of the rise a turn makes: the most a count may miss by
constexpr double kMargin = 0.1;         // by which the next count must miss more,
constexpr double kRatio = 4.0;          // or how many times as much,
constexpr double kFloor = 0.01;         // and by this much beyond
constexpr double kSlowest = 0.999;      // eps * mu below which no count is a sample
constexpr double kLossAgreement = 0.02; // of a turn's rise: attenuation of a constant material
constexpr double kCausalLead = 2.0 / std::numbers::pi; // radians of phase per neper
constexpr double kCausalAgreement = 0.4; // of a turn: the most the causal count may miss by
constexpr double kReadableLoss = 23.0;   // nepers through the sample
constexpr double kLongestLead = std::numbers::pi;       // radians: the longest lead it trusts
constexpr double kSingleStep = 0.25 * std::numbers::pi; // radians: the longest lone step
using cd = std::complex<double>;

// The rise of the phase over the window that the material of phase phase0 (radians, not 0)
// and attenuation alpha0 (nepers) at f[0] implies at f[i].
class ImpliedRise {
public:
    ImpliedRise(const LineConstants& constants, double fc, double thickness, double f0,
                double alpha0, double phase0)
        : d_(thickness), phase0_(phase0), kc2_(Wave(constants, fc) * Wave(constants, fc)) {
        const cd gamma0 = cd(alpha0, phase0) / thickness;
        const double k0 = Wave(constants, f0);
        product_ = (kc2_ - gamma0 * gamma0) / (k0 * k0);
        const double beta0 = phase0 / thickness;
        lossless_ = (beta0 * beta0 + kc2_) / (k0 * k0);
        constants_ = constants;
    }
    double At(double f) const {
        const double k = Wave(constants_, f);
        cd gamma = std::sqrt(kc2_ - product_ * (k * k));
        if ((gamma.imag() < 0.0) != (phase0_ < 0.0)) {
            gamma = -gamma;
        }
        return gamma.imag() * d_ - phase0_;
    }
    // The attenuation, nepers, that the material implies at f.
    double LossAt(double f) const {
        const double k = Wave(constants_, f);
        return std::fabs(std::sqrt(kc2_ - product_ * (k * k)).real()) * d_;
    }
    // eps * mu of a lossless material of the same phase at f0.
    double LosslessProduct() const { return lossless_; }

private:
    static double Wave(const LineConstants& constants, double f) {
        return kTurn * f / constants.speedOfLight;
    }
    double d_;
    double phase0_;
    double kc2_;
    cd product_;
    double lossless_ = 0.0;
    LineConstants constants_;
};
} // namespace

int StartingWindow(const double* f, int count) {
    for (int i = 1; i < count; ++i) {
        if (std::fabs(f[i] - f[0]) >= kWindow * std::fabs(f[0])) {
            return i + 1;
        }
    }
    return count;
}

std::optional<StartingProduct> WindowStartingProduct(const LineConstants& constants, double fc,
                                                     double thickness, const double* f,
                                                     CComplex firstLog, const double* rises,
                                                     int count, const double* lossFrequencies,
                                                     const double* losses, int lossCount,
                                                     bool signKnown) {
    // Without the sign of T its phase is known to half a turn only.
    const double unit = signKnown ? kTurn : 0.5 * kTurn;
    if (count < 2 || !(thickness > 0.0)) {
        return std::nullopt;
    }
    const double f0 = f[0];
    const double f1 = f[count - 1];
    const double rise = rises[count - 1];
    if (!(f0 > 0.0 && f1 > 0.0 && f1 != f0) || !std::isfinite(rise) ||
        !std::isfinite(firstLog.re) || !std::isfinite(firstLog.im)) {
        return std::nullopt;
    }
    // One step has no other to check it by: only one too short to be another's alias decides.
    if (count == 2 && !(std::fabs(rise) <= kSingleStep)) {
        return std::nullopt;
    }
    // Lossless phases u of a constant material at f0 that rise by D to f1: f1^2 (u^2 + K) =
    // f0^2 ((u + D)^2 + K), K = (k fc)^2, with u and u + D of one sign; each root names the
    // whole-turn counts around it.
    const double k = kTurn * thickness / constants.speedOfLight;
    const double kk = (k * fc) * (k * fc);
    const double a = f1 * f1 - f0 * f0;
    const double discriminant = f0 * f0 * f1 * f1 * rise * rise - a * a * kk;
    if (!(discriminant >= 0.0)) {
        return std::nullopt;
    }
    std::vector<double> counts;
    for (const double sign : {1.0, -1.0}) {
        const double u = (f0 * f0 * rise + sign * std::sqrt(discriminant)) / a;
        if (!(u != 0.0 && std::isfinite(u)) || (u > 0.0) != (u + rise > 0.0)) {
            continue;
        }
        const double whole = std::round((u - firstLog.im) / unit);
        for (const double m : {whole - 1.0, whole, whole + 1.0}) {
            if (std::find(counts.begin(), counts.end(), m) == counts.end()) {
                counts.push_back(m);
            }
        }
    }
    if (counts.empty()) {
        return std::nullopt;
    }
    struct Fit {
        double misfit;
        double spacing;
        double count;
    };
    std::vector<Fit> fits;
    auto implied = [&](double m) {
        return ImpliedRise(constants, fc, thickness, f0, firstLog.re, firstLog.im + unit * m);
    };
    for (const double m : counts) {
        const double phase0 = firstLog.im + unit * m;
        if (phase0 == 0.0) {
            continue;
        }
        const ImpliedRise r = implied(m);
        if (!(std::fabs(r.LosslessProduct()) >= kSlowest)) {
            continue; // faster than light in air: no sample's
        }
        double misfit = 0.0;
        for (int i = 1; i < count; ++i) {
            misfit = std::max(misfit, std::fabs(r.At(f[i]) - rises[i]));
        }
        // What a turn changes of the rise at the window's end, around this count.
        const double spacing = 0.5 * std::fabs(implied(m + 1.0).At(f1) - implied(m - 1.0).At(f1));
        if (std::isfinite(misfit) && spacing > 0.0) {
            fits.push_back({misfit, spacing, m});
        }
    }
    if (fits.empty()) {
        return std::nullopt;
    }
    std::sort(fits.begin(), fits.end(), [](const Fit& x, const Fit& y) {
        return x.misfit / x.spacing < y.misfit / y.spacing;
    });
    // A material held constant implies the attenuation too. Where the measured one departs from
    // it the sample disperses, and the count that matches the phase's rise is that of the group
    // index, not of the phase: a causal sample's phase leads the group delay's by about 2/pi
    // times its attenuation (the local form of the Kramers-Kronig relations). That count
    // decides where it lies clear of half a turn.
    const Fit& best = fits.front();
    const ImpliedRise constant = implied(best.count);
    double lossMisfit = 0.0;
    for (int i = 0; i < lossCount; ++i) {
        // Below some 200 dB the transmission term's rounding says more than the sample.
        if (losses[i] < kReadableLoss) {
            lossMisfit =
                std::max(lossMisfit, std::fabs(constant.LossAt(lossFrequencies[i]) - losses[i]));
        }
    }
    const double bestPhase = firstLog.im + unit * best.count;
    if (!(lossMisfit <= kLossAgreement * best.spacing)) {
        const double predicted = bestPhase + kCausalLead * firstLog.re;
        const double m = std::round((predicted - firstLog.im) / unit);
        const double phase = firstLog.im + unit * m;
        // The local form holds to a part of the lead: a lead of half a turn or more may be off
        // by as much as the whole-turn counts lie apart.
        const bool near = kCausalLead * firstLog.re < kLongestLead;
        if (bestPhase < 0.0 || !near || !(std::fabs(phase - predicted) < kCausalAgreement * unit) ||
            phase == 0.0) {
            return StartingProduct{std::numeric_limits<double>::quiet_NaN(), bestPhase < 0.0, true};
        }
        return StartingProduct{implied(m).LosslessProduct(), false, true};
    }
    // The share of a turn by which each count misses; the nearest decides unless it misses by
    // nearly half a turn or another misses by nearly as little.
    const double bestShare = best.misfit / best.spacing;
    const double runnerUp = fits.size() < 2 ? 1.0 : fits[1].misfit / fits[1].spacing;
    const bool apart = runnerUp - bestShare > kMargin || runnerUp > kRatio * bestShare + kFloor;
    if (!(bestShare < kAgreement) || !apart) {
        return StartingProduct{std::numeric_limits<double>::quiet_NaN(), bestPhase < 0.0};
    }
    return StartingProduct{constant.LosslessProduct(), bestPhase < 0.0};
}

} // namespace velloran::engine
