#include "solvers/PermittivityRoot.h"

#include "solvers/MullerRoot.h"
#include "solvers/ResonanceMatrix.h"

#include <cmath>
#include <ostream>

double CALCEPS(SplitCylinderModel& model, double guess, std::ostream& warnings) {
    constexpr int maxEvaluations = 100;
    const MullerResult r = mullerRealRoot([&model](double x) { return FNDET(model, x); }, guess,
                                          1e-10, maxEvaluations);
    if (!r.converged)
        warnings << "warning: the permittivity search did not converge within " << maxEvaluations
                 << " evaluations; going on with the last iterate " << r.root << "\n";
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
