/*
 * Refines node values that a fit has already found, by Gauss-Newton steps in complex arithmetic.
 * Each step interpolates the nodes to the sweep points, turns the slab's derivatives there into
 * normal equations, solves them by elimination and tries the clamped result on the misfit. The
 * caller's nodes and their misfit change together, and only after a trial has proved lower, so
 * every early return leaves the last accepted state.
 */
#include "engine/models/FitPolish.h"

#include "engine/models/PolynomialFit.h"
#include "engine/models/SlabSensitivity.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace velloran::engine {
namespace {
using cd = std::complex<double>;
constexpr int kMaxSteps = 8;

cd Std(CComplex z) {
    return {z.re, z.im};
}

// Solves a x = b (m unknowns, a row-major) by elimination with partial pivoting; false where a is
// singular.
bool SolveLinear(std::vector<cd>& a, std::vector<cd>& b, int m) {
    // After the forward pass a is upper triangular; both a and b are overwritten, and b ends as
    // the solution.
    for (int c = 0; c < m; ++c) {
        int pivot = c;
        for (int r = c + 1; r < m; ++r) {
            if (std::abs(a[r * m + c]) > std::abs(a[pivot * m + c])) {
                pivot = r;
            }
        }
        // Negated so that a NaN pivot counts as singular too.
        if (!(std::abs(a[pivot * m + c]) > 0.0)) {
            return false;
        }
        if (pivot != c) {
            for (int k = 0; k < m; ++k) {
                std::swap(a[c * m + k], a[pivot * m + k]);
            }
            std::swap(b[c], b[pivot]);
        }
        for (int r = c + 1; r < m; ++r) {
            const cd factor = a[r * m + c] / a[c * m + c];
            for (int k = c; k < m; ++k) {
                a[r * m + k] -= factor * a[c * m + k];
            }
            b[r] -= factor * b[c];
        }
    }
    // Runs from the last unknown up: b[k] for k > c already holds solved values.
    for (int c = m - 1; c >= 0; --c) {
        cd sum = b[c];
        for (int k = c + 1; k < m; ++k) {
            sum -= a[c * m + k] * b[k];
        }
        b[c] = sum / a[c * m + c];
    }
    return true;
}
} // namespace

// On entry best must be the misfit of eps and mu as passed, since the first step is judged against
// it. s11 is read only with withMu.
void PolishFit(const SlabMisfit& misfit, const CComplex* s11, const CComplex* s21, bool withMu,
               CComplex* eps, CComplex* mu, int n, double& best) {
    // Unknowns are the eps nodes, then the mu nodes: with n = 4, mu node 1 is unknown 5.
    const int m = withMu ? 2 * n : n;
    const int count = misfit.Count();
    std::vector<CComplex> unit(static_cast<std::size_t>(n));
    std::vector<cd> weights(static_cast<std::size_t>(count) * n);
    for (int j = 0; j < n; ++j) {
        std::fill(unit.begin(), unit.end(), CComplex(0.0, 0.0));
        unit[j] = CComplex(1.0, 0.0);
        for (int i = 0; i < count; ++i) {
            // Interpolating a unit vector gives node j's weight at point i. It serves as the
            // derivative by that node, which needs an interpolation linear in the node values.
            weights[i * n + j] = Std(misfit.Interpolate(i, unit.data()));
        }
    }
    const CComplex one(1.0, 0.0);
    std::vector<CComplex> trialEps(eps, eps + n);
    // Copies n values even without withMu, so mu must point to that many.
    std::vector<CComplex> trialMu(mu, mu + n);
    for (int step = 0; step < kMaxSteps; ++step) {
        std::vector<cd> normal(static_cast<std::size_t>(m) * m, 0.0);
        std::vector<cd> rhs(static_cast<std::size_t>(m), 0.0);
        std::vector<cd> row(static_cast<std::size_t>(m));
        auto accumulate = [&](cd residual) {
            for (int a = 0; a < m; ++a) {
                for (int b = 0; b < m; ++b) {
                    normal[a * m + b] += std::conj(row[a]) * row[b];
                }
                // The minus sign makes the solution a correction to add to the nodes.
                rhs[a] -= std::conj(row[a]) * residual;
            }
        };
        for (int i = 0; i < count; ++i) {
            const CComplex e = misfit.Interpolate(i, eps);
            const CComplex u = withMu ? misfit.Interpolate(i, mu) : one;
            CComplex s11c, s21c;
            misfit.Slab(i, e, u, s11c, s21c);
            const SlabSensitivity d =
                DifferentiateSlab([&](CComplex x, CComplex y, CComplex& a,
                                      CComplex& b) { misfit.Slab(i, x, y, a, b); },
                                  e, u, withMu);
            const cd d21e = Std(d.d21e), d11e = Std(d.d11e), d21u = Std(d.d21u), d11u = Std(d.d11u);
            for (int j = 0; j < n; ++j) {
                row[j] = d21e * weights[i * n + j];
                if (withMu) {
                    row[n + j] = d21u * weights[i * n + j];
                }
            }
            // Must run before the S11 derivatives overwrite row, which accumulate reads by
            // reference.
            accumulate(Std(s21c) - Std(s21[i]));
            if (withMu) {
                for (int j = 0; j < n; ++j) {
                    row[j] = d11e * weights[i * n + j];
                    row[n + j] = d11u * weights[i * n + j];
                }
                accumulate(Std(s11c) - Std(s11[i]));
            }
        }
        if (!SolveLinear(normal, rhs, m)) {
            return;
        }
        // A finishing step, not a search: one that would move a node value by more than a
        // tenth of its size leaves the fit as the search left it.
        for (int j = 0; j < n; ++j) {
            // For a node of size 5 the limit is 0.5; a node at zero refuses any nonzero step.
            const bool far = std::abs(rhs[j]) > 0.1 * std::abs(Std(eps[j])) ||
                             (withMu && std::abs(rhs[n + j]) > 0.1 * std::abs(Std(mu[j])));
            // A NaN step passes the comparison above, hence the separate test.
            if (far || !std::isfinite(std::abs(rhs[j])) ||
                (withMu && !std::isfinite(std::abs(rhs[n + j])))) {
                return;
            }
        }
        for (int j = 0; j < n; ++j) {
            trialEps[j] = CComplex::Add(eps[j], CComplex(rhs[j].real(), rhs[j].imag()));
            if (withMu) {
                trialMu[j] = CComplex::Add(mu[j], CComplex(rhs[n + j].real(), rhs[n + j].imag()));
            }
        }
        ClampNonIncreasingReal(trialEps.data(), n);
        ClampNonIncreasingReal(trialMu.data(), n);
        // Measured after clamping, so best belongs to the values actually stored.
        const double e = misfit(trialEps.data(), withMu ? trialMu.data() : nullptr);
        // An equal or NaN misfit also ends the polish.
        if (!(e < best)) {
            return;
        }
        best = e;
        std::copy(trialEps.begin(), trialEps.end(), eps);
        if (withMu) {
            std::copy(trialMu.begin(), trialMu.end(), mu);
        }
    }
}

} // namespace velloran::engine
