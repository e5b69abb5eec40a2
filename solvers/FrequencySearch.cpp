#include "solvers/FrequencySearch.h"

#include "solvers/BesselZeros.h"
#include "solvers/BrentRoot.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SolverError.h"

#include <cmath>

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
    const auto F = [&model](double f) { return freqseek::FNDET(model, f); };
    // At the cutoff of a cavity-region term its whole column of the resonance matrix
    // vanishes, so the determinant has a zero there that is no resonance. fc is the first
    // of these cutoffs; brackets around any of them are passed over.
    std::vector<double> cutoffs;
    for (double h : CALCH(model.N, model.a))
        cutoffs.push_back(fc * h / CALCH(1, model.a)[0]);
    const auto enclosesCutoff = [&cutoffs](double lo, double hi) {
        for (double c : cutoffs)
            if (lo < c && hi > c)
                return true;
        return false;
    };
    std::vector<double> modes;
    double xa = 1e8, xb = 1e8;
    double fa = F(xa), fb = fa;
    while (static_cast<int>(modes.size()) < NF) {
        const bool sameSign = (fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0);
        if (sameSign || enclosesCutoff(xa, xb)) {
            if (xb > highest)
                throw SolverError("only " + std::to_string(modes.size()) + " of " +
                                  std::to_string(NF) + " resonances found below 1000 GHz");
            xa = xb;
            fa = fb;
            xb += step;
            fb = F(xb);
            continue;
        }
        const double root = brentRoot(F, xa, xb, fa, fb, 1e-6, 10000);
        modes.push_back(root);
        xa = xb = root + 2.0 * step;
        fa = fb = F(xa);
    }
    return modes;
}
