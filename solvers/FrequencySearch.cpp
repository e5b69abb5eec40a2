#include "solvers/FrequencySearch.h"

#include "solvers/BesselZeros.h"
#include "solvers/BrentRoot.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SolverError.h"

#include <cmath>
#include <utility>

double CALCFC(const SplitCylinderModel& model) {
    const double h1 = CALCH(1, model.a)[0];
    return h1 / (std::sqrt(model.epsAir * 1.1126264538094e-17) * splitcylinder::kTwoPi);
}

double freqseek::FNDET(SplitCylinderModel& model, double f) {
    model.f = f;
    return determinantPartRealFirst(model);
}

std::vector<double> CALCFMODES(SplitCylinderModel& model, int NF, double fc) {
    constexpr double step = 5e7;
    constexpr double highest = 1e12; // far above any resonator these programs are used for
    // How close to a cutoff the scan comes: a resonance nearer to one than this is no
    // measurable difference from it.
    constexpr double nearCutoff = 1e-9;
    const auto F = [&model](double f) { return freqseek::FNDET(model, f); };
    // At the cutoff of a cavity-region term its whole column of the resonance matrix
    // vanishes and turns its phase, so the determinant has a zero there that is no
    // resonance, and its part changes meaning. fc is the first of these cutoffs. The scan
    // stops just below each and starts again just above it: a resonance on either side,
    // however close, is bracketed without the cutoff.
    std::vector<double> cutoffs;
    for (double h : CALCH(model.N, model.a))
        cutoffs.push_back(fc * h / CALCH(1, model.a)[0]);
    // The next scan point after x, and whether x and it lie on the two sides of a cutoff.
    const auto next = [&cutoffs](double x) -> std::pair<double, bool> {
        for (double c : cutoffs) {
            const double below = c * (1.0 - nearCutoff), above = c * (1.0 + nearCutoff);
            if (x < below && x + step > below)
                return {below, false};
            if (x >= below && x < above)
                return {above, true};
        }
        return {x + step, false};
    };
    std::vector<double> modes;
    double xa = 1e8;
    double fa = F(xa);
    while (static_cast<int>(modes.size()) < NF) {
        if (xa > highest)
            throw SolverError("only " + std::to_string(modes.size()) + " of " + std::to_string(NF) +
                              " resonances found below 1000 GHz");
        const auto [xb, acrossCutoff] = next(xa);
        const double fb = F(xb);
        const bool sameSign = (fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0);
        if (sameSign || acrossCutoff) {
            xa = xb;
            fa = fb;
            continue;
        }
        const double root = brentRoot(F, xa, xb, fa, fb, 1e-6, 10000);
        modes.push_back(root);
        xa = root + 2.0 * step;
        fa = F(xa);
    }
    return modes;
}
