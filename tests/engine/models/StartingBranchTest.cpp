// The starting branch of the Nicolson-Ross model and of the slab inversion behind the
// two-thickness and stack models, over sweeps whose first point falls on every part of a turn.
// The S-parameters come from the closed form of SlabReference.h and a wave cascade of our own;
// every expectation is the material the data were made from.

#include "engine/models/Nrw.h"
#include "engine/models/ReflectionOnly.h"
#include "engine/models/Stack.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using namespace velloran::engine;
using slabref::cd;

struct Medium {
    const char* name;
    double fc;        // Hz
    double d;         // m
    cd eps, mu;       // kernel sign
    double bandStart; // Hz, lowest first frequency
    double span;      // Hz
};

// Coax: the long sample of the field report; waveguide: WR-90; free space: a thick panel.
const Medium kMedia[] = {
    {"coax", 0.0, 0.100, cd(2.05, -0.001), cd(1.0, 0.0), 10e9, 5e9},
    {"waveguide", 6.557e9, 0.050, cd(2.6, -0.01), cd(1.0, 0.0), 8.2e9, 4.2e9},
    {"free_space", 0.0, 0.040, cd(3.0, -0.05), cd(1.2, -0.02), 8e9, 10e9},
};

constexpr int kPoints = 101;

// Whole turns of the lossless part at f.
double Turns(const Medium& m, double f) {
    const double k = f / slabref::kC;
    return m.d * std::sqrt(k * k * std::real(m.eps * m.mu) - std::pow(m.fc / slabref::kC, 2));
}

// The first frequency at which the sample is `whole + fraction` turns long (the lossless part).
double FirstFrequency(const Medium& m, double fraction) {
    const double whole = std::floor(Turns(m, m.bandStart)) + 1.0;
    const double k = (whole + fraction) / m.d;
    return slabref::kC *
           std::sqrt((k * k + std::pow(m.fc / slabref::kC, 2)) / std::real(m.eps * m.mu));
}

struct Sweep {
    CFreqList f;
    CData s11, s21;
};

Sweep SlabSweep(const Medium& m, double first) {
    Sweep w;
    for (int i = 0; i < kPoints; ++i) {
        const double f = first + m.span * i / (kPoints - 1);
        const slabref::Slab s = slabref::Compute(f, m.fc, m.d, m.eps, m.mu);
        w.f.Add(f);
        w.s11.Add(CComplex(s.s11.real(), s.s11.imag()));
        w.s21.Add(CComplex(s.s21.real(), s.s21.imag()));
    }
    return w;
}

// Wave-cascading matrix [b1 a1] = T [a2 b2] of a symmetric two-port.
struct Cascade {
    cd t11, t12, t21, t22;
};
Cascade Of(cd s11, cd s21) {
    return {(s21 * s21 - s11 * s11) / s21, s11 / s21, -s11 / s21, 1.0 / s21};
}
Cascade Then(const Cascade& a, const Cascade& b) {
    return {a.t11 * b.t11 + a.t12 * b.t21, a.t11 * b.t12 + a.t12 * b.t22,
            a.t21 * b.t11 + a.t22 * b.t21, a.t21 * b.t12 + a.t22 * b.t22};
}

// The stack's two transmissions, the sample first, reduced to the sample's own S11 and S21.
Sweep StackSweep(const Medium& m, double first) {
    const double backingD = 0.003, dielectricD = 0.00225;
    const cd backingEps(2.2, -0.01), dielectricEps(6.89, -0.12);
    Sweep w;
    for (int i = 0; i < kPoints; ++i) {
        const double f = first + m.span * i / (kPoints - 1);
        const slabref::Slab s = slabref::Compute(f, m.fc, m.d, m.eps, m.mu);
        const slabref::Slab b = slabref::Compute(f, m.fc, backingD, backingEps, 1.0);
        const slabref::Slab d = slabref::Compute(f, m.fc, dielectricD, dielectricEps, 1.0);
        const Cascade one = Then(Of(s.s11, s.s21), Of(b.s11, b.s21));
        const Cascade two = Then(one, Of(d.s11, d.s21));
        const cd m1 = 1.0 / one.t22, m2 = 1.0 / two.t22;
        const SlabPair sample =
            SolveStackSample({}, m.fc, f, backingD, CComplex(backingEps.real(), backingEps.imag()),
                             dielectricD, CComplex(dielectricEps.real(), dielectricEps.imag()),
                             CComplex(m1.real(), m1.imag()), CComplex(m2.real(), m2.imag()));
        w.f.Add(f);
        w.s11.Add(sample.s11);
        w.s21.Add(sample.s21);
    }
    return w;
}

enum class Model { Nrw, Inversion, Stack };
enum class Start { Exact, Delay };

const char* Name(Model model) {
    return model == Model::Nrw ? "nrw" : model == Model::Inversion ? "inversion" : "stack";
}

// The first point that misses the material (losses positive), or -1.
int FirstWrongPoint(const Medium& m, Model model, Start start, double fraction) {
    const double first = FirstFrequency(m, fraction);
    const Sweep w = model == Model::Stack ? StackSweep(m, first) : SlabSweep(m, first);
    const SlabGeometry geometry{m.d, m.fc, w.f, kPoints};
    InitialEstimate estimate;
    if (start == Start::Exact) {
        estimate.estimateEpsReal = m.eps.real();
        estimate.estimateEpsImag = -m.eps.imag();
        estimate.estimateMuReal = m.mu.real();
        estimate.estimateMuImag = -m.mu.imag();
        estimate.estimateVerified = true;
    }
    const Material out = model == Model::Nrw
                             ? CalculateNrwModel(w.s11, w.s21, geometry, estimate, {})
                             : InvertSlabSParameters(w.s11, w.s21, geometry, estimate, {});
    const double tolerance = model == Model::Stack ? 1e-6 : 1e-8;
    for (int i = 0; i < kPoints; ++i) {
        const CComplex e = out.permittivity[i], u = out.permeability[i];
        if (std::abs(cd(e.re, -e.im) - m.eps) > tolerance * std::abs(m.eps) ||
            std::abs(cd(u.re, -u.im) - m.mu) > tolerance * std::abs(m.mu)) {
            return i;
        }
    }
    return -1;
}

TEST(StartingBranch, EveryPartOfATurnAtTheFirstPointGivesTheMaterial) {
    int sweeps = 0;
    for (const Medium& m : kMedia) {
        for (Model model : {Model::Nrw, Model::Inversion, Model::Stack}) {
            for (Start start : {Start::Exact, Start::Delay}) {
                for (int tenth = 0; tenth < 10; ++tenth) {
                    const double fraction = 0.05 + 0.1 * tenth;
                    ++sweeps;
                    EXPECT_EQ(FirstWrongPoint(m, model, start, fraction), -1)
                        << m.name << ' ' << Name(model)
                        << (start == Start::Exact ? " exact" : " delay") << " estimate, "
                        << fraction << " of a turn at the first point";
                }
            }
        }
    }
    EXPECT_EQ(sweeps, 180);
}

// The coax sample's delay is 0.48 ns: a span under 4.2 GHz cannot resolve it (the peak's
// delay lies within 2/span), and the reflection's permittivity stands in for a peak that
// scatters; with it the branch is right.
TEST(StartingBranch, UnresolvedDelayFallsBackToTheReflection) {
    const Medium coax = kMedia[0];
    const struct {
        double span;
        bool resolved;
    } cases[] = {{1.0e9, false}, {2.0e9, false}, {2.5e9, false}, {5.0e9, true}, {8.0e9, true}};
    for (const auto& c : cases) {
        Medium m = coax;
        m.span = c.span;
        for (int tenth = 0; tenth < 10; ++tenth) {
            const double fraction = 0.05 + 0.1 * tenth;
            const Sweep w = SlabSweep(m, FirstFrequency(m, fraction));
            const SlabGeometry geometry{m.d, m.fc, w.f, kPoints};
            const CComplex e = StartingEstimate(w.s11, w.s21, geometry);
            // Non-magnetic: the reflection gives eps itself; the delay grid is a tenth of
            // 1/span, so the delay estimate lies within a few per cent of eps*mu.
            const double tolerance = c.resolved ? 0.1 : 1e-6;
            EXPECT_NEAR(e.re, 2.05, tolerance * 2.05) << c.span << ' ' << fraction;
            EXPECT_EQ(e.im, 0.0);
            EXPECT_EQ(FirstWrongPoint(m, Model::Nrw, Start::Delay, fraction), -1)
                << c.span << ' ' << fraction;
        }
    }
}

// An estimate that is not a number gives no branch: every point is unsolved, none a guess.
TEST(StartingBranch, EstimateThatIsNotANumberLeavesThePointsUnsolved) {
    const Medium m = kMedia[0];
    const Sweep w = SlabSweep(m, FirstFrequency(m, 0.45));
    const SlabGeometry geometry{m.d, m.fc, w.f, kPoints};
    InitialEstimate estimate;
    estimate.estimateEpsReal = std::nan("");
    estimate.estimateVerified = true;
    const Material out = InvertSlabSParameters(w.s11, w.s21, geometry, estimate, {});
    ASSERT_EQ(out.permittivity.GetSize(), kPoints);
    for (int i = 0; i < kPoints; ++i) {
        EXPECT_EQ(out.permittivity[i].re, kUnsolvedPoint.re) << i;
        EXPECT_EQ(out.permeability[i].im, kUnsolvedPoint.im) << i;
    }
}

} // namespace
