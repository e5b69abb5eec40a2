#include "engine/models/GroupDelay.h"

#include <cmath>
#include <numbers>

namespace velloran::engine {

namespace {
constexpr double kTurn = 2.0 * std::numbers::pi;
} // namespace

std::optional<double> GroupDelayProduct(const LineConstants& constants, double fc,
                                        double firstFrequency, double lastFrequency,
                                        double thickness, double rise) {
    const double f0 = firstFrequency;
    const double f1 = lastFrequency;
    if (!(rise > 0.0 && f1 > f0 && f0 > 0.0 && thickness > 0.0) || !std::isfinite(rise)) {
        return std::nullopt;
    }
    // The lossless phase is u(f) = k sqrt(x f^2 - fc^2), k = 2 pi d / c. Its rise D between f0
    // and f1 and its value u0 at f0 satisfy f1^2 (u0^2 + K) = f0^2 ((u0 + D)^2 + K), K = (k fc)^2;
    // of the two roots for u0 the larger belongs to any sample with x >= fc^2 (1/f0^2 + 1/f1^2),
    // the other to none slower than air.
    const double k = kTurn * thickness / constants.speedOfLight;
    const double cutoffPhase = k * fc;
    const double kk = cutoffPhase * cutoffPhase;
    const double a = f1 * f1 - f0 * f0;
    const double discriminant = f0 * f0 * f1 * f1 * rise * rise - a * a * kk;
    if (!(discriminant >= 0.0)) {
        return std::nullopt;
    }
    const double u0 = (f0 * f0 * rise + std::sqrt(discriminant)) / a;
    const double kf0 = k * f0;
    const double x = (u0 * u0 + kk) / (kf0 * kf0);
    if (!(u0 > 0.0 && x > 0.0) || !std::isfinite(x)) {
        return std::nullopt;
    }
    return x;
}

} // namespace velloran::engine
