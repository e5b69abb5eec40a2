/*
 * Finds the resonant frequency, loaded Q and peak transmission of a swept S21 curve by a damped
 * least-squares fit (Levenberg-Marquardt) of its power. The highest point and the half-power
 * crossings on both sides give the starting values; the fit then refines them on the stronger
 * points of the curve. Frequencies are divided by that of the highest point during the fit, so the
 * resonance parameter starts at 1, and the result is scaled back at the end.
 */
#include "methods/cavity/engine/ResonanceFit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cavity {
namespace {

// Parameters: amplitude A, resonance as a multiple of the reference frequency, Q.
using Params = std::array<double, 3>;

struct Point {
    double nu; // frequency over the reference
    double y;  // |S21|^2
};

// Power of a single resonance, A / (1 + Q^2 u^2), where u is 0 at the resonance. With Q = 1000 and
// nu 0.05 % above it, u is about 0.001, Q u about 1 and the power about A / 2. A null gradient
// skips the derivatives, which Cost does not need.
double Model(const Params& p, double nu, Params* gradient) {
    const double u = nu / p[1] - p[1] / nu;
    const double d = 1.0 + p[2] * p[2] * u * u;
    const double y = p[0] / d;
    if (gradient) {
        const double dudNu0 = -nu / (p[1] * p[1]) - 1.0 / nu;
        (*gradient)[0] = 1.0 / d;
        (*gradient)[1] = -p[0] * p[2] * p[2] * 2.0 * u * dudNu0 / (d * d);
        (*gradient)[2] = -p[0] * 2.0 * p[2] * u * u / (d * d);
    }
    return y;
}

double Cost(const Params& p, const std::vector<Point>& points) {
    double sum = 0.0;
    for (const Point& pt : points) {
        const double r = pt.y - Model(p, pt.nu, nullptr);
        sum += r * r;
    }
    return sum;
}

// Solves the 3 x 3 system a x = b by elimination with partial pivoting; false when singular.
bool Solve(std::array<std::array<double, 3>, 3> a, Params b, Params& x) {
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c]))
                pivot = r;
        if (!(std::abs(a[pivot][c]) > 0.0))
            return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (int r = c + 1; r < 3; ++r) {
            const double k = a[r][c] / a[c][c];
            for (int j = c; j < 3; ++j)
                a[r][j] -= k * a[c][j];
            b[r] -= k * b[c];
        }
    }
    for (int c = 2; c >= 0; --c) {
        double s = b[c];
        for (int j = c + 1; j < 3; ++j)
            s -= a[c][j] * x[j];
        x[c] = s / a[c][c];
    }
    return true;
}

// Where the power falls to half the peak's on one side of index `top`, interpolated between
// the points around it; NaN when the sweep ends first.
double HalfPowerCrossing(const std::vector<double>& f, const std::vector<double>& y,
                         std::size_t top, int step) {
    const double half = y[top] / 2.0;
    for (std::size_t i = top;;) {
        // A step of -1 becomes the largest size_t, and the unsigned sum wraps round to i - 1; at
        // index 0 the test below ends the walk.
        const std::size_t next = i + static_cast<std::size_t>(step);
        if ((step < 0 && i == 0) || next >= y.size())
            return std::nan("");
        if (y[next] <= half) {
            // For a positive peak y[i] is still above half here, so t lies between 0 and 1: powers
            // 0.6 and 0.4 around a half of 0.5 give t = 0.5, midway between the two frequencies.
            const double t = (y[i] - half) / (y[i] - y[next]);
            return f[i] + t * (f[next] - f[i]);
        }
        i = next;
    }
}

} // namespace

FitResult FitResonance(const std::vector<double>& f, const std::vector<std::complex<double>>& s21) {
    FitResult result;
    const std::size_t n = std::min(f.size(), s21.size());
    if (n < 5) {
        result.error = "The sweep has too few points to find a resonance.";
        return result;
    }
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::norm(s21[i]);
    const std::size_t top = static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
    const double lower = HalfPowerCrossing(f, y, top, -1);
    const double upper = HalfPowerCrossing(f, y, top, +1);
    if (!(y[top] > 0.0) || std::isnan(lower) || std::isnan(upper)) {
        result.error = "No resonance lies within the sweep: the transmission peak and both of "
                       "its half-power points must be swept.";
        return result;
    }
    const double reference = f[top];
    // Q starts as frequency over half-power width: 2.45 GHz and 2.45 MHz give 1000.
    Params p{y[top], 1.0, reference / (upper - lower)};
    // The points of the peak down to a twentieth of its power: the tails carry little of the
    // resonance and most of what the model leaves out (coupling, leakage).
    std::vector<Point> points;
    for (std::size_t i = 0; i < n; ++i)
        if (y[i] >= y[top] / 20.0)
            points.push_back({f[i] / reference, y[i]});
    if (points.size() < 4) {
        result.error = "The resonance is narrower than the sweep's point spacing: zoom in.";
        return result;
    }
    double lambda = 1e-3;
    double cost = Cost(p, points);
    bool converged = false;
    for (int iteration = 0; iteration < 200 && !converged; ++iteration) {
        std::array<std::array<double, 3>, 3> jtj{};
        Params jtr{};
        for (const Point& pt : points) {
            Params g{};
            const double r = pt.y - Model(p, pt.nu, &g);
            for (int a = 0; a < 3; ++a) {
                jtr[a] += g[a] * r;
                for (int b = 0; b < 3; ++b)
                    jtj[a][b] += g[a] * g[b];
            }
        }
        bool improved = false;
        // Raises the damping tenfold until a step lowers the cost; more damping means a shorter,
        // more cautious step. A success divides it by ten, and the value carries over to the next
        // iteration.
        while (lambda < 1e12) {
            auto damped = jtj;
            for (int a = 0; a < 3; ++a)
                damped[a][a] *= 1.0 + lambda;
            Params step{};
            if (!Solve(damped, jtr, step))
                break;
            const Params trial{p[0] + step[0], p[1] + step[1], p[2] + step[2]};
            // A trial with a parameter at or below 0 gets an infinite cost, so it is rejected like
            // a step that worsens the fit, and p stays positive.
            const double trialCost = trial[0] > 0.0 && trial[1] > 0.0 && trial[2] > 0.0
                                         ? Cost(trial, points)
                                         : INFINITY;
            if (trialCost < cost) {
                // The resonance parameter is near 1, so its plain step is already relative; the Q
                // step is divided by Q to match.
                const double change = std::abs(step[1]) + std::abs(step[2]) / trial[2];
                p = trial;
                cost = trialCost;
                lambda = std::max(lambda / 10.0, 1e-12);
                improved = true;
                converged = change < 1e-13;
                break;
            }
            lambda *= 10.0;
        }
        // No better step was found, because the system was singular or the damping reached its
        // limit. This is not treated as a failure: p still holds the best parameters so far.
        if (!improved)
            break;
    }
    if (!(p[2] > 0.0) || !std::isfinite(p[1])) {
        result.error = "The resonance curve could not be fitted.";
        return result;
    }
    result.ok = true;
    result.frequency = p[1] * reference;
    result.q = p[2];
    // The model describes |S21|^2, so the root gives the amplitude.
    result.peak = std::sqrt(p[0]);
    return result;
}

} // namespace cavity
