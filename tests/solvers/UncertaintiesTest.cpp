// The whole Moderun solve on an input made from the frequency search, and its
// uncertainties against derivatives taken from the frequency shift.
#include "solvers/BrentRoot.h"
#include "solvers/FrequencySearch.h"
#include "solvers/LossTangent.h"
#include "solvers/ModerunSolve.h"
#include "solvers/PermittivityRoot.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace {

double resonance(SplitCylinderModel m, double eps, double near) {
    m.eps = eps;
    const auto F = [&m](double f) { return freqseek::FNDET(m, f); };
    const double lo = near * (1 - 5e-3), hi = near * (1 + 5e-3);
    return brentRoot(F, lo, hi, F(lo), F(hi), 1e-14, 1000);
}

class ModerunSolve : public ::testing::Test {
protected:
    static constexpr double kEps = 4.0;

    void SetUp() override {
        in.N = 10;
        in.a = 0.019;
        in.L = 0.0205;
        in.d = 0.0005;
        in.sigma = 5.8e7;
        in.Q = 15000.0;
        in.epsGuess = 3.0;
        // The resonance of a sample of permittivity kEps, with the term count the solve will use.
        model = moderunModel(in);
        model.eps = kEps;
        model.f = CALCFMODES(model, 1, CALCFC(model)).front();
        model.NS = CALCOPTIMALNS(model);
        model.f = resonance(model, kEps, model.f);
        in.f = model.f;
        const double step = 1e-5;
        dfdEps = (resonance(model, kEps + step, in.f) - resonance(model, kEps - step, in.f)) /
                 (2 * step);
    }

    ModerunResult solve() {
        std::ostringstream console;
        const ModerunResult r = solveModerun(in, console);
        EXPECT_EQ(
            console.str(),
            "Calculating Permittivity and Loss Tangent...\n\nCalculating Uncertainties...\n\n");
        return r;
    }

    ModerunInput in;
    SplitCylinderModel model;
    double dfdEps = 0.0;
};

TEST_F(ModerunSolve, ReturnsThePermittivityOfTheResonance) {
    const ModerunResult r = solve();
    EXPECT_NEAR(r.eps, kEps, 1e-8);
    EXPECT_EQ(r.NS, model.NS);
    // Nothing uncertain: only the fixed allowance of the loss tangent remains.
    EXPECT_EQ(r.uEps, 0.0);
    EXPECT_NEAR(r.uTanDelta, 2e-5, 1e-20);
}

TEST_F(ModerunSolve, FrequencyUncertaintyFollowsTheResonanceSlope) {
    in.uf = 2e6;
    const ModerunResult r = solve();
    EXPECT_NEAR(r.uEps, in.uf / std::fabs(dfdEps), 1e-4 * r.uEps);
}

TEST_F(ModerunSolve, QualityFactorUncertaintyAffectsOnlyTheLossTangent) {
    in.uQ = 300.0;
    const ModerunResult r = solve();
    EXPECT_EQ(r.uEps, 0.0);
    // tan(delta) = (1/Q - 1/Q_walls) / filling, filling = -2 (eps / f) df/deps.
    const double filling = -2.0 * kEps / in.f * dfdEps;
    const double sensitivity = in.uQ / (in.Q * in.Q * filling);
    EXPECT_NEAR(r.uTanDelta, std::hypot(sensitivity, 2e-5), 1e-4 * r.uTanDelta);
}

TEST_F(ModerunSolve, UncertaintiesAddAsRootSumOfSquares) {
    const auto only = [this](auto set) {
        ModerunInput saved = in;
        set(in);
        const ModerunResult r = solve();
        in = saved;
        return r;
    };
    const ModerunResult ra = only([](ModerunInput& i) { i.ua = 1e-5; });
    const ModerunResult rL = only([](ModerunInput& i) { i.uL = 1e-5; });
    const ModerunResult rd = only([](ModerunInput& i) { i.ud = 5e-6; });
    const ModerunResult rs = only([](ModerunInput& i) { i.usigma = 2e6; });
    in.ua = 1e-5;
    in.uL = 1e-5;
    in.ud = 5e-6;
    in.usigma = 2e6;
    const ModerunResult all = solve();
    const double uEps = std::sqrt(ra.uEps * ra.uEps + rL.uEps * rL.uEps + rd.uEps * rd.uEps);
    EXPECT_NEAR(all.uEps, uEps, 1e-6 * uEps);
    const auto own = [](double u) { return u * u - 4e-10; };
    const double uTan = std::sqrt(own(ra.uTanDelta) + own(rL.uTanDelta) + own(rd.uTanDelta) +
                                  own(rs.uTanDelta) + 4e-10);
    EXPECT_NEAR(all.uTanDelta, uTan, 1e-6 * uTan);
    // The wall conductivity moves only the loss tangent.
    EXPECT_GT(rd.uEps, 0.0);
    EXPECT_EQ(rs.uEps, 0.0);
}

} // namespace
