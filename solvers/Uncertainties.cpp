#include "solvers/Uncertainties.h"

#include "solvers/LossTangent.h"
#include "solvers/PermittivityRoot.h"

#include <cmath>

ModerunUncertainties calcUncertainties(SplitCylinderModel& model, double& Q, double& sigma,
                                       const ModerunInput& u) {
    const struct {
        double* value;
        double step;
        double uncertainty;
        bool movesResonance;
    } inputs[] = {{&model.a, 1e-6, u.ua, true}, {&model.L, 1e-6, u.uL, true},
                  {&model.d, 1e-6, u.ud, true}, {&model.f, 1e5, u.uf, true},
                  {&Q, 50.0, u.uQ, false},      {&sigma, 1e4, u.usigma, false}};
    // Every search moves the model's permittivity; the result reported is the nominal root.
    const double root = model.eps;
    double sEps[4] = {};
    double sTan[6] = {};
    int k = 0;
    for (const auto& input : inputs) {
        const double h = input.step;
        *input.value += h;
        const double epsUp = CALCEPS(model, model.eps);
        const double tanUp = CALCTANS(model, epsUp, Q, sigma);
        *input.value -= 2.0 * h;
        const double epsDown = CALCEPS(model, model.eps);
        const double tanDown = CALCTANS(model, epsDown, Q, sigma);
        *input.value += h;
        if (input.movesResonance)
            sEps[k] = (epsDown - epsUp) / (2.0 * h) * input.uncertainty;
        sTan[k] = (tanDown - tanUp) / (2.0 * h) * input.uncertainty;
        ++k;
    }
    // Summed length first, then radius, thickness, frequency, Q and conductivity.
    model.eps = root;
    const double sumEps =
        sEps[1] * sEps[1] + sEps[0] * sEps[0] + sEps[2] * sEps[2] + sEps[3] * sEps[3];
    const double sumTan = sTan[1] * sTan[1] + sTan[0] * sTan[0] + sTan[2] * sTan[2] +
                          sTan[3] * sTan[3] + sTan[4] * sTan[4] + sTan[5] * sTan[5];
    // A fixed allowance of 2e-5 for what the model leaves out.
    constexpr double fixedTan = 2e-5;
    return {std::sqrt(sumEps), std::sqrt(sumTan + fixedTan * fixedTan)};
}
