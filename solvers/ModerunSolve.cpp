#include "solvers/ModerunSolve.h"

#include "solvers/LossTangent.h"
#include "solvers/PermittivityRoot.h"
#include "solvers/SolverError.h"
#include "solvers/Uncertainties.h"

#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>

SplitCylinderModel moderunModel(const ModerunInput& in) {
    SplitCylinderModel m;
    m.N = in.N;
    m.NS = in.N;
    m.a = in.a;
    m.b = in.a * 0.2 + in.a;
    m.L = in.L;
    m.d = in.d;
    m.f = in.f;
    m.eps = in.epsGuess;
    m.epsAir = splitcylinder::kEpsAirModerun;
    return m;
}

namespace {

void requireRoot(double eps, const char* stage) {
    if (!std::isfinite(eps) || !(eps > 0.0)) {
        std::ostringstream message;
        message.imbue(std::locale::classic());
        message << "the permittivity search " << stage << " found no positive root (last iterate "
                << eps << "); try another starting permittivity";
        throw SolverError(message.str());
    }
}

// The walls alone cannot give more loss than the resonator shows: a loss tangent below zero
// by more than its uncertainty means a Q or a conductivity the model cannot match. Within
// it, the sample's loss is zero as far as the measurement can tell, and is reported so.
double lossWithinUncertainty(double tanDelta, double uTanDelta, double Q, double sigma,
                             std::ostream& console) {
    if (!(tanDelta < 0.0))
        return tanDelta;
    std::ostringstream message;
    message.imbue(std::locale::classic());
    if (!(-tanDelta <= uTanDelta)) {
        message << "the loss tangent comes out negative (" << tanDelta
                << ", beyond its uncertainty " << uTanDelta << "): the quality factor " << Q
                << " (record 12) is higher than walls of conductivity " << sigma
                << " S/m (record 8) allow";
        throw SolverError(message.str());
    }
    message << "The loss tangent comes out as " << tanDelta << ", within its uncertainty "
            << uTanDelta << " of zero: it is reported as 0.\n\n";
    console << message.str() << std::flush;
    return 0.0;
}

} // namespace

ModerunResult solveModerun(const ModerunInput& in, std::ostream& console) {
    SplitCylinderModel model = moderunModel(in);
    double Q = in.Q;
    double sigma = in.sigma;

    console << "Calculating Permittivity and Loss Tangent...\n\n" << std::flush;
    const double first = CALCEPS(model, in.epsGuess);
    requireRoot(first, "from the starting value");
    model.NS = CALCOPTIMALNS(model);
    const double eps = CALCEPS(model, first);
    requireRoot(eps, "with the chosen sample-region terms");
    const double tanDelta = CALCTANS(model, eps, Q, sigma);

    console << "Calculating Uncertainties...\n\n" << std::flush;
    const ModerunUncertainties u = calcUncertainties(model, Q, sigma, in);

    // The permittivity reported is the one the nominal root search left.
    ModerunResult r{model.eps, u.uEps,
                    lossWithinUncertainty(tanDelta, u.uTanDelta, Q, sigma, console), u.uTanDelta,
                    model.NS};
    if (!std::isfinite(r.eps) || !std::isfinite(r.uEps) || !std::isfinite(r.tanDelta) ||
        !std::isfinite(r.uTanDelta))
        throw SolverError("the model gave no finite result for this input");
    return r;
}
