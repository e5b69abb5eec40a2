/*
 * Solves a Moderun case the long way and checks another result against it. The solve finds a
 * permittivity root, settles the term count, searches again with that count and takes the loss
 * tangent there. It then moves six inputs up and down in turn and combines the changes into two
 * root-sum-square uncertainties. The searches share one model, whose eps is overwritten with each
 * trial value, so a search leaves the model changed and the stepped ones start from what eps then
 * holds.
 */
#include "tests/solvers/ModerunAgreement.h"

#include "solvers/ComplexDeterminant.h"
#include "solvers/LossTangent.h"
#include "solvers/MullerRoot.h"
#include "solvers/PermittivityRoot.h"
#include "solvers/ResonanceMatrix.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Muller's method from 0.9, 1.1 and 1 times guess on the imaginary part (or the real part
// where that is exactly zero) of the determinant of a fresh factorisation, every value taken
// relative to the power of ten of the first.
double referenceRoot(SplitCylinderModel& m, double guess) {
    std::optional<double> firstExponent;
    const auto F = [&m, &firstExponent](double x) {
        m.eps = x;
        const ComplexDeterminant det = luDeterminant(resonanceMatrix(m));
        const double part = det.mantissa.imag() == 0.0 ? det.mantissa.real() : det.mantissa.imag();
        // The exponent at the first point, 0.9 guess, sets the scale for this search. Exponents of
        // 1200 and then 1203 give factors of 1 and 1000, where 10^1203 by itself would overflow; a
        // constant factor does not move the root.
        if (!firstExponent)
            firstExponent = det.exponent;
        return part * std::pow(10.0, det.exponent - *firstExponent);
    };
    const MullerResult r = mullerRealRoot(F, guess, 1e-10, 100);
    EXPECT_TRUE(r.converged) << "reference search from " << guess;
    return r.root;
}

} // namespace

ModerunResult referenceModerun(const ModerunInput& in) {
    SplitCylinderModel model = moderunModel(in);
    double Q = in.Q;
    double sigma = in.sigma;
    const double first = referenceRoot(model, in.epsGuess);
    // The count is not chosen again for the stepped inputs, so each difference below compares
    // solves with the same NS.
    model.NS = CALCOPTIMALNS(model);
    const double eps = referenceRoot(model, first);
    const double tanDelta = CALCTANS(model, eps, Q, sigma);

    const struct {
        double* value;
        double step;
        double uncertainty;
        bool movesResonance;
    } inputs[] = {{&model.a, 1e-6, in.ua, true}, {&model.L, 1e-6, in.uL, true},
                  {&model.d, 1e-6, in.ud, true}, {&model.f, 1e5, in.uf, true},
                  {&Q, 50.0, in.uQ, false},      {&sigma, 1e4, in.usigma, false}};
    // k indexes both arrays, so the four inputs that move the resonance must come first in the
    // table: sEps has no slot for k = 4 or 5.
    double sEps[4] = {};
    double sTan[6] = {};
    int k = 0;
    for (const auto& input : inputs) {
        const double h = input.step;
        *input.value += h;
        const double epsUp = referenceRoot(model, model.eps);
        const double tanUp = CALCTANS(model, epsUp, Q, sigma);
        *input.value -= 2.0 * h;
        // The input now stands at its nominal value minus h; the +h that follows restores it, to
        // rounding, before the next one moves.
        const double epsDown = referenceRoot(model, model.eps);
        const double tanDown = CALCTANS(model, epsDown, Q, sigma);
        *input.value += h;
        if (input.movesResonance)
            sEps[k] = (epsDown - epsUp) / (2.0 * h) * input.uncertainty;
        // Down minus up reverses the sign of the slope, which the squares below remove.
        sTan[k] = (tanDown - tanUp) / (2.0 * h) * input.uncertainty;
        ++k;
    }
    const double sumEps =
        sEps[1] * sEps[1] + sEps[0] * sEps[0] + sEps[2] * sEps[2] + sEps[3] * sEps[3];
    const double sumTan = sTan[1] * sTan[1] + sTan[0] * sTan[0] + sTan[2] * sTan[2] +
                          sTan[3] * sTan[3] + sTan[4] * sTan[4] + sTan[5] * sTan[5];
    // The 2e-5 is added in quadrature: with all six uncertainties zero, u(tan delta) is still 2e-5
    // while u(eps) is 0.
    return {model.eps, std::sqrt(sumEps), tanDelta, std::sqrt(sumTan + 2e-5 * 2e-5), model.NS};
}

ModerunInput shippedModerunInput(int N) {
    const char* source = std::getenv("VELLORAN_SOURCE_DIR");
    ModerunInput in = readModerunInput(
        (std::filesystem::path(source ? source : ".") / "resources/solvers/ModerunInput.dat")
            .string());
    in.N = N;
    return in;
}

void expectModerunAgreement(const ModerunResult& got, const ModerunResult& want,
                            const ModerunTolerances& t) {
    EXPECT_EQ(got.NS, want.NS);
    // A zero reference value leaves no tolerance and asks for an exact match.
    EXPECT_NEAR(got.eps, want.eps, t.eps * std::fabs(want.eps));
    EXPECT_NEAR(got.uEps, want.uEps, t.uEps * std::fabs(want.uEps));
    EXPECT_NEAR(got.tanDelta, want.tanDelta, t.tanDelta * std::fabs(want.tanDelta));
    EXPECT_NEAR(got.uTanDelta, want.uTanDelta, t.uTanDelta * std::fabs(want.uTanDelta));
}
