#include "solvers/PermittivityRoot.h"

#include "solvers/MullerRoot.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SolverError.h"

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

double CALCEPS(SplitCylinderModel& model, double guess) {
    constexpr int maxEvaluations = 100;
    // Muller's step depends on ratios of the function values only, so every value is
    // taken relative to the power of ten of the first: the determinants of large orders
    // stay finite and those of small orders keep their values up to rounding.
    std::optional<double> firstExponent;
    const auto F = [&model, &firstExponent](double x) {
        const ScaledValue v = scaledFNDET(model, x);
        if (!firstExponent)
            firstExponent = v.exponent;
        return v.part * std::pow(10.0, v.exponent - *firstExponent);
    };
    const MullerResult r = mullerRealRoot(F, guess, 1e-10, maxEvaluations);
    if (!r.converged) {
        std::ostringstream message;
        message.imbue(std::locale::classic());
        message << "the permittivity search from " << guess << " did not converge within "
                << maxEvaluations << " evaluations (last iterate " << r.root
                << "); try a starting permittivity nearer the result";
        throw SolverError(message.str());
    }
    return r.root;
}

int CALCOPTIMALNS(const SplitCylinderModel& model, int extraTerms) {
    const int count = model.N + extraTerms;
    const PropagationConstants p = propagationConstants(model, model.eps, model.N, count);
    const double cavityAttenuation = p.betaA[model.N - 1].imag();
    double best = 1e10;
    int ns = model.NS;
    for (int k = count; k >= 1; --k) {
        const double difference = std::fabs(cavityAttenuation - p.betaB[k - 1].imag());
        if (difference < best) {
            best = difference;
            ns = k;
        }
    }
    return ns;
}
