// The inverse solver: round trips through the closed-form model for every probe type, the
// marking of reflections it cannot solve, and the points that follow a rejected one.

#include "methods/probe/models/ForwardModel.h"
#include "methods/probe/models/InverseSolver.h"
#include "tests/methods/probe/models/ProbeReference.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace velloran::probe;
using probetest::cd;

// A material as a function of frequency (Hz), e' - j e''.
struct Material {
    std::string name;
    std::function<cd(double)> eps;
};

std::vector<Material> Materials() {
    std::vector<Material> list;
    for (double e : {2.0, 5.0, 12.0, 30.0, 80.0})
        for (double tan : {0.001, 0.03, 0.3, 1.0})
            list.push_back({"e'=" + std::to_string(e) + " tan=" + std::to_string(tan),
                            [e, tan](double) { return cd(e, -e * tan); }});
    list.push_back({"Debye water-like",
                    [](double f) { return probetest::Relaxation(0, 78.0, 5.0, 0.0, 8.3e-12, f); }});
    list.push_back({"Debye alcohol-like",
                    [](double f) { return probetest::Relaxation(0, 24.0, 4.2, 0.0, 1.3e-10, f); }});
    list.push_back(
        {"Cole-Cole", [](double f) { return probetest::Relaxation(1, 40.0, 4.0, 0.2, 2e-11, f); }});
    list.push_back({"Cole-Davidson",
                    [](double f) { return probetest::Relaxation(2, 20.0, 3.0, 0.3, 5e-11, f); }});
    return list;
}

// Electrical size f |sqrt(eps)| (Hz) at which the sweeps of the round trips stop: well inside
// the solver's 1.75e11.
constexpr double kSweepSize = 1.4e11;

struct Sweep {
    std::vector<double> f;
    std::vector<CComplex> gamma;
    std::vector<cd> truth;
};

Sweep MakeSweep(const ProbeModel& model, const Material& m, int n, double fmin, double fmax) {
    Sweep s;
    for (int i = 0; i < n; ++i) {
        const double f = fmin + (fmax - fmin) * i / (n - 1);
        const cd eps = m.eps(f);
        const cd g = probetest::Reflection(model, f, eps);
        s.f.push_back(f);
        s.gamma.push_back({g.real(), g.imag()});
        s.truth.push_back(eps);
    }
    return s;
}

struct Solved {
    std::vector<CComplex> eps;
    std::vector<double> sensitivity;
};

Solved Solve(const ProbeModel& model, const Sweep& s) {
    const int n = static_cast<int>(s.f.size());
    Solved out{std::vector<CComplex>(s.f.size()), std::vector<double>(s.f.size())};
    ComputePermittivity(model, s.f.data(), s.gamma.data(), out.eps.data(), out.sensitivity.data(),
                        n);
    return out;
}

bool Marked(const Solved& s, std::size_t i) {
    return s.eps[i].re == 9999.0 && s.eps[i].im == 9999.0 && s.sensitivity[i] == 9999.0;
}

// Highest frequency whose electrical size stays within kSweepSize for this material.
double TopFrequency(const Material& m, double fmin, double fmax) {
    double f = fmax;
    while (f > fmin && f * std::sqrt(std::abs(m.eps(f))) > kSweepSize)
        f *= 0.98;
    return f;
}

TEST(ProbeSolver, RoundTripsForEveryProbeTypeAndMaterial) {
    for (int type : {0, 1, 2, 3}) {
        const ProbeModel model = probetest::Model(type);
        for (const Material& m : Materials()) {
            const double fmax = TopFrequency(m, 300e6, 20e9);
            const Sweep sweep = MakeSweep(model, m, 41, 200e6, fmax);
            const Solved got = Solve(model, sweep);
            for (std::size_t i = 0; i < sweep.f.size(); ++i) {
                // Stored with the loss positive.
                const cd want = std::conj(sweep.truth[i]);
                ASSERT_LT(probetest::RelativeError(cd(got.eps[i].re, got.eps[i].im), want), 1e-6)
                    << "type " << type << ", " << m.name << ", " << sweep.f[i] << " Hz: got "
                    << got.eps[i].re << ", " << got.eps[i].im;
                EXPECT_GT(got.sensitivity[i], 0.0);
                EXPECT_LT(got.sensitivity[i], 9999.0);
            }
        }
    }
}

TEST(ProbeSolver, SensitivityIsTheSlopeOfPermittivityOverReflection) {
    for (int type : {0, 1, 2, 3}) {
        const ProbeModel model = probetest::Model(type);
        const Material m{"", [](double) { return cd(15.0, -3.0); }};
        const Sweep sweep = MakeSweep(model, m, 11, 1e9, 6e9);
        const Solved got = Solve(model, sweep);
        for (std::size_t i = 0; i < sweep.f.size(); ++i) {
            const cd eps = sweep.truth[i];
            const cd h = 1e-4 * std::abs(eps);
            const cd slope = (probetest::Reflection(model, sweep.f[i], eps + h) -
                              probetest::Reflection(model, sweep.f[i], eps - h)) /
                             (2.0 * h);
            // The search differentiates its interpolation polynomial over a step of 0.025.
            const double tol = type < 2 ? 0.02 : 1e-5;
            EXPECT_NEAR(got.sensitivity[i] * std::abs(slope), 1.0, tol)
                << "type " << type << " at " << sweep.f[i];
        }
    }
}

TEST(ProbeSolver, ImpedanceAnalyzerSlimProbeSolvesTheSeriesModelByNewton) {
    ProbeModel model = probetest::Model(kSlimFormProbe);
    model.coef = *BuiltInCoefficients(kSlimFormProbe, "Z6630");
    model.seriesOnly = true;
    const Material m{"", [](double) { return cd(25.0, -5.0); }};
    const Sweep sweep = MakeSweep(model, m, 21, 200e6, 10e9);
    const Solved got = Solve(model, sweep);
    for (std::size_t i = 0; i < sweep.f.size(); ++i)
        EXPECT_LT(probetest::RelativeError(cd(got.eps[i].re, got.eps[i].im), cd(25.0, 5.0)), 1e-6);
}

// Reflections that no permittivity the solver accepts gives back: a short, an active reflection
// of magnitude 1.5 in quadrature, and a reflection far inside the unit circle on the wrong side.
const CComplex kUnreachable[] = {{-1.0, 0.0}, {0.0, 1.5}, {-0.9, 0.5}};

TEST(ProbeSolver, UnreachableReflectionsAreMarked) {
    for (int type : {0, 1, 2, 3}) {
        const ProbeModel model = probetest::Model(type);
        for (const CComplex& g : kUnreachable) {
            const double f[2] = {1e9, 5e9};
            const CComplex m[2] = {g, g};
            CComplex eps[2];
            double sens[2];
            ComputePermittivity(model, f, m, eps, sens, 2);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(eps[i].re, 9999.0) << "type " << type << " G " << g.re << "," << g.im;
                EXPECT_EQ(eps[i].im, 9999.0);
                EXPECT_EQ(sens[i], 9999.0);
            }
        }
    }
}

TEST(ProbeSolver, BeyondTheRangeAPointIsMarkedOrAnExactInRangeRoot) {
    // A sweep running past the series model's range. The model is not one-to-one there: a
    // reflection may also belong to another, smaller material, which then is a true root. What
    // is reported must give the measured reflection back from inside the range.
    for (int type : {0, 1}) {
        const ProbeModel model = probetest::Model(type);
        for (double e : {10.0, 20.0, 40.0, 80.0}) {
            const Material m{"", [e](double) { return cd(e, -0.05 * e); }};
            const double top = 6e11 / std::sqrt(std::abs(m.eps(0)));
            const Sweep sweep = MakeSweep(model, m, 31, 1e9, top);
            const Solved got = Solve(model, sweep);
            int marked = 0;
            for (std::size_t i = 0; i < sweep.f.size(); ++i) {
                const double f = sweep.f[i];
                if (Marked(got, i)) {
                    ++marked;
                    continue;
                }
                const cd eps(got.eps[i].re, -got.eps[i].im);
                EXPECT_LE(f * std::abs(std::sqrt(eps)), 1.8e11) << "type " << type << " e " << e;
                const cd back = probetest::Reflection(model, f, eps);
                EXPECT_LT(std::abs(back - cd(sweep.gamma[i].re, sweep.gamma[i].im)), 1e-9)
                    << "type " << type << " e " << e << " at " << f;
                if (f * std::sqrt(std::abs(sweep.truth[i])) <= kSweepSize) {
                    EXPECT_LT(probetest::RelativeError(eps, sweep.truth[i]), 1e-6);
                }
            }
            EXPECT_GT(marked, 0) << "type " << type << " e " << e;
        }
    }
}

TEST(ProbeSolver, APointAfterARejectedOneIsSolved) {
    for (int type : {0, 1, 2, 3}) {
        const ProbeModel model = probetest::Model(type);
        for (const CComplex& bad : kUnreachable) {
            const Material m{"", [](double) { return cd(8.0, -0.8); }};
            Sweep sweep = MakeSweep(model, m, 6, 1e9, 6e9);
            sweep.gamma[0] = bad;
            sweep.gamma[3] = bad;
            const Solved got = Solve(model, sweep);
            for (std::size_t i = 0; i < sweep.f.size(); ++i) {
                if (i == 0 || i == 3) {
                    EXPECT_TRUE(Marked(got, i)) << "type " << type << " at " << i;
                    continue;
                }
                EXPECT_LT(probetest::RelativeError(cd(got.eps[i].re, got.eps[i].im), cd(8.0, 0.8)),
                          1e-6)
                    << "type " << type << " bad " << bad.re << "," << bad.im << " at " << i;
            }
        }
    }
}

TEST(ProbeSolver, NoPointsWritesNothing) {
    const ProbeModel model = probetest::Model(0);
    const double f = 1e9;
    const CComplex g(0.5, 0.0);
    CComplex eps(1.0, 2.0);
    double sens = 3.0;
    ComputePermittivity(model, &f, &g, &eps, &sens, 0);
    ComputePermittivity(model, &f, &g, &eps, &sens, -4);
    EXPECT_EQ(eps.re, 1.0);
    EXPECT_EQ(eps.im, 2.0);
    EXPECT_EQ(sens, 3.0);
}

TEST(ProbeSolver, StartValueOfANearlyLosslessSampleIsRealAndRefined) {
    const ProbeModel model = probetest::Model(kStandardProbe);
    const cd eps(6.0, -0.006);
    const cd g = probetest::Reflection(model, 2e9, eps);
    const CComplex start = SearchStartValue(model, 2e9, {g.real(), g.imag()});
    // The refinement brings the real start to within the model's size terms of the sample.
    EXPECT_NEAR(start.re, 6.0, 0.6);
    EXPECT_LT(start.im, 0.0);
}

// Past the one-to-one range a reflection also has preimages with gain (e'' < 0), which no
// sample on a probe gives. A point is the material, or a passive in-range root of its
// reflection, or marked; never a solution with gain.
TEST(ProbeSolver, ASolutionWithGainIsMarked) {
    const struct {
        int type;
        cd eps; // e' - j e''
        double fStart, fStop;
        int points;
    } cases[] = {
        {0, {150.0, -20.0}, 10e9, 26.5e9, 67}, {0, {150.0, -20.0}, 19.6e9, 40e9, 41},
        {1, {150.0, -20.0}, 10e9, 26.5e9, 67}, {0, {80.0, -10.0}, 15e9, 40e9, 51},
        {0, {40.0, -2.0}, 20e9, 50e9, 61},
    };
    for (const auto& c : cases) {
        const ProbeModel model = probetest::Model(c.type);
        const Material m{"", [&c](double) { return c.eps; }};
        const Sweep sweep = MakeSweep(model, m, c.points, c.fStart, c.fStop);
        const Solved got = Solve(model, sweep);
        int marked = 0;
        for (std::size_t i = 0; i < sweep.f.size(); ++i) {
            const double f = sweep.f[i];
            const std::string where = "type " + std::to_string(c.type) + ", " +
                                      std::to_string(c.eps.real()) + " at " + std::to_string(f);
            if (Marked(got, i)) {
                ++marked;
                continue;
            }
            EXPECT_GE(got.eps[i].im, 0.0)
                << where << ": " << got.eps[i].re << " - j " << got.eps[i].im;
            const cd eps(got.eps[i].re, -got.eps[i].im);
            const cd back = probetest::Reflection(model, f, eps);
            EXPECT_LT(std::abs(back - cd(sweep.gamma[i].re, sweep.gamma[i].im)), 1e-9) << where;
            if (f * std::sqrt(std::abs(sweep.truth[i])) <= kSweepSize) {
                EXPECT_LT(probetest::RelativeError(eps, sweep.truth[i]), 1e-6) << where;
            }
        }
        EXPECT_GT(marked, 0) << "type " << c.type << ", " << c.eps.real();
    }
}

// A nearly lossless sample read through a little noise (0.002 dB and its phase, repeatable) gives
// roots with a little gain at some points: the noise's, not the sample's. Every point is kept,
// as near the sample as the noise allows.
TEST(ProbeSolver, ANearlyLosslessSampleReadThroughNoiseKeepsItsPoints) {
    std::mt19937_64 noise(20261217);
    std::normal_distribution<double> unit(0.0, 1.0);
    const double db = 0.002;
    const cd ptfe(2.05, -0.0006);
    for (int type : {0, 1, 2, 3}) {
        const ProbeModel model = probetest::Model(type);
        for (const auto& [fStart, fStop] : {std::pair{0.3e9, 3e9}, std::pair{0.2e9, 20e9}}) {
            Sweep sweep = MakeSweep(model, {"", [&](double) { return ptfe; }}, 21, fStart, fStop);
            for (CComplex& g : sweep.gamma) {
                const cd read =
                    cd(g.re, g.im) * std::polar(std::pow(10.0, db * unit(noise) / 20.0),
                                                db * std::log(10.0) / 20.0 * unit(noise));
                g = {read.real(), read.imag()};
            }
            const Solved got = Solve(model, sweep);
            for (std::size_t i = 0; i < sweep.f.size(); ++i) {
                const std::string where =
                    "type " + std::to_string(type) + " at " + std::to_string(sweep.f[i]);
                ASSERT_FALSE(Marked(got, i)) << where;
                // Within six deviations of the noise, moved by the point's |d eps / d Gamma|.
                const double deviation = db * std::log(10.0) / 20.0;
                EXPECT_LT(std::abs(cd(got.eps[i].re, -got.eps[i].im) - ptfe),
                          6.0 * deviation * got.sensitivity[i])
                    << where;
            }
        }
    }
}

// Past the one-to-one range of the series model a reflection has preimages within the range,
// with loss or with gain, that belong to other materials. A rising sweep of one material that
// crosses the range reports the material up to the range and marks every point beyond it.
TEST(ProbeSolver, PointsBeyondTheRangeAreMarkedWhateverTheirLoss) {
    int beyond = 0;
    for (int type : {0, 1}) {
        const ProbeModel model = probetest::Model(type);
        for (double e : {3.0, 10.0, 20.0, 40.0, 80.0, 150.0})
            for (double tan : {0.0, 0.01, 0.05, 0.2, 0.8})
                for (double fStart : {5e9, 10e9, 20e9, 30e9, 40e9}) {
                    const cd eps(e, -e * tan);
                    const Sweep sweep = MakeSweep(model, {"", [eps](double) { return eps; }}, 61,
                                                  fStart, 2.5 * fStart);
                    const Solved got = Solve(model, sweep);
                    for (std::size_t i = 0; i < sweep.f.size(); ++i) {
                        const double size = sweep.f[i] * model.d * std::sqrt(std::abs(eps));
                        if (size > 1.8e11) {
                            ++beyond;
                            EXPECT_TRUE(Marked(got, i))
                                << "type " << type << ", " << e << " - j" << e * tan << " at "
                                << sweep.f[i] << ": " << got.eps[i].re << " - j " << got.eps[i].im;
                        } else if (!Marked(got, i)) {
                            EXPECT_LT(
                                probetest::RelativeError(cd(got.eps[i].re, -got.eps[i].im), eps),
                                1e-4)
                                << "type " << type << ", " << e << " at " << sweep.f[i];
                        }
                    }
                }
    }
    EXPECT_GT(beyond, 1000);
}

// A sample read with gain beyond the noise (a noiseless sweep of 2.1 with e'' = -0.05): one
// rule across the sweep. Either every point is marked, or, where the gain's reflection stays
// within the solver's tolerance at every point, every point is the reading's own root.
TEST(ProbeSolver, GainBeyondTheNoiseIsJudgedAlikeAcrossTheSweep) {
    const cd withGain(2.1, 0.05);
    int wholly = 0;
    for (int type : {0, 1, 2, 3})
        for (const auto& [fStart, fStop] : {std::pair{0.3e9, 3e9}, std::pair{0.3e9, 6e9},
                                            std::pair{0.2e9, 20e9}, std::pair{1e9, 50e9}}) {
            const ProbeModel model = probetest::Model(type);
            const Sweep sweep =
                MakeSweep(model, {"", [&](double) { return withGain; }}, 21, fStart, fStop);
            const Solved got = Solve(model, sweep);
            int marked = 0;
            for (std::size_t i = 0; i < sweep.f.size(); ++i)
                marked += Marked(got, i) ? 1 : 0;
            const std::string where = "type " + std::to_string(type) + ", " +
                                      std::to_string(fStart) + " to " + std::to_string(fStop);
            if (marked == 21) {
                ++wholly;
                continue;
            }
            EXPECT_EQ(marked, 0) << where;
            for (std::size_t i = 0; i < sweep.f.size(); ++i)
                EXPECT_LT(probetest::RelativeError(cd(got.eps[i].re, -got.eps[i].im), withGain),
                          1e-6)
                    << where << " at " << sweep.f[i];
        }
    EXPECT_GE(wholly, 12);
}

// |r| of the fitted polynomial's first branch point among the r = f[GHz] sqrt(eps) of passive
// permittivities: the root of P'(r) = sum k c_k r^(k-1) that Newton's iteration reaches from the
// fourth quadrant's edge of the probe's working range.
double BranchRadius(const ProbeModel& m) {
    cd r(250.0, -110.0);
    for (int i = 0; i < 200; ++i) {
        cd d1 = 0.0, d2 = 0.0;
        for (int k = 1; k <= 5; ++k) {
            const cd c(m.A(2 * k + 1), m.A(2 * k + 2));
            d1 += double(k) * c * std::pow(r, k - 1);
            if (k >= 2)
                d2 += double(k * (k - 1)) * c * std::pow(r, k - 2);
        }
        r -= d1 / d2;
    }
    return std::abs(r);
}

// Probe types 2 and 3 on a 50 GHz analyzer: past the fitted polynomial's branch point two
// permittivities give one reflection, so a point there is marked; every other point is the
// sample. Band sweeps that start past the branch point, and sweeps from 1 GHz that cross it.
TEST(ProbeSolver, TheFittedModelsPointsAreTheSampleOrMarkedPastTheBranchPoint) {
    const struct {
        int type;
        double fStart, fStop;
        const char* name;
        std::function<cd(double)> eps;
        bool crosses; // some point lies past the branch point
    } cases[] = {
        {2, 30e9, 40e9, "100 - j1", [](double) { return cd(100.0, -1.0); }, true},
        {3, 40e9, 50e9, "80 - j0.5", [](double) { return cd(80.0, -0.5); }, true},
        {3, 40e9, 50e9, "80 - j20", [](double) { return cd(80.0, -20.0); }, true},
        {2, 1e9, 50e9, "saline",
         [](double f) {
             return probetest::Relaxation(0, 76.0, 5.0, 0.0, 8.3e-12, f) +
                    cd(0.0, -1.5 / (2.0 * M_PI * f * 8.854e-12));
         },
         true},
        {3, 1e9, 50e9, "Cole-Cole alcohol",
         [](double f) { return probetest::Relaxation(1, 25.0, 4.5, 0.1, 1.4e-10, f); }, false},
        {3, 1e9, 50e9, "ceramic 60 - j0.5", [](double) { return cd(60.0, -0.5); }, true},
        {2, 20e9, 50e9, "ceramic 38 - j0.02", [](double) { return cd(38.0, -0.02); }, true},
        {3, 1e9, 50e9, "PTFE-like 2.1 - j0.0004", [](double) { return cd(2.1, -0.0004); }, false},
        {2, 5e9, 26e9, "Debye water",
         [](double f) { return probetest::Relaxation(0, 78.0, 5.0, 0.0, 8.3e-12, f); }, false},
    };
    for (const auto& c : cases) {
        const ProbeModel model = probetest::Model(c.type);
        const double radius = BranchRadius(model);
        const Sweep sweep = MakeSweep(model, {c.name, c.eps}, 21, c.fStart, c.fStop);
        const Solved got = Solve(model, sweep);
        int past = 0;
        for (std::size_t i = 0; i < sweep.f.size(); ++i) {
            const double r = sweep.f[i] / 1e9 * std::abs(std::sqrt(sweep.truth[i]));
            const std::string where = "type " + std::to_string(c.type) + ", " + c.name + " at " +
                                      std::to_string(sweep.f[i]) + " (|r| " + std::to_string(r) +
                                      "): " + std::to_string(got.eps[i].re) + " - j " +
                                      std::to_string(got.eps[i].im);
            if (r > radius) {
                ++past;
                EXPECT_TRUE(Marked(got, i)) << where;
                continue;
            }
            EXPECT_LT(probetest::RelativeError(cd(got.eps[i].re, -got.eps[i].im), sweep.truth[i]),
                      1e-6)
                << where;
        }
        EXPECT_EQ(past > 0, c.crosses) << c.name;
    }
    // Where the branch points lie: the range each type's fitted polynomial is one-to-one in.
    EXPECT_NEAR(BranchRadius(probetest::Model(2)), 264.93, 0.01);
    EXPECT_NEAR(BranchRadius(probetest::Model(3)), 311.56, 0.01);
}

} // namespace
