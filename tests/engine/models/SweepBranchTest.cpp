// The branch of the transmission term along the sweep, on samples where the phase index and
// the group index part (a Debye liquid, a foam in a guide just above cutoff), where the phase
// falls (a resonance in mu, a double-negative sample, a descending sweep) and where the sweep
// is too coarse for the sample: every point is the sample or is marked, never another branch.

#include "engine/models/FastTransmission.h"
#include "engine/models/Nrw.h"
#include "engine/models/ReflectionOnly.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace {

using namespace velloran::engine;
using modeltest::cd;
using modeltest::IsUnsolved;

using MaterialAt = std::function<cd(double)>; // engine sign, at f in Hz

cd Constant(cd value, double) {
    return value;
}

// Debye relaxation: eps_inf + (eps_s - eps_inf) / (1 + j f / fr).
MaterialAt DebyeLiquid(double epsStatic, double epsInfinity, double relaxation) {
    return
        [=](double f) { return epsInfinity + (epsStatic - epsInfinity) / cd(1.0, f / relaxation); };
}

// Lorentz resonance of strength delta at f0 with damping gamma (Hz).
MaterialAt LorentzMu(double delta, double f0, double gamma) {
    return [=](double f) { return 1.0 + delta * f0 * f0 / cd(f0 * f0 - f * f, f * gamma); };
}

enum class Expect {
    Every,         // every point is the sample
    SolvedOrMarked // every point is the sample or marked; at least minSolved of them solved
};

struct BranchCase {
    const char* name;
    double fc;
    double d; // m
    MaterialAt eps;
    MaterialAt mu;
    double fStart, fStop;
    int points;
    Expect expect;
    double minSolved = 1.0; // share of the points
    bool magnetic = true;   // whether the non-magnetic fast model applies too
};

constexpr double kWr187 = 299792458.0 / (2.0 * 0.047549);

const BranchCase kCases[] = {
    {"Debye liquid, coax 20 mm, relaxation above the band", 0.0, 0.020, DebyeLiquid(78.0, 5.0, 8e9),
     [](double f) { return Constant(1.0, f); }, 1e9, 6e9, 201, Expect::Every, 1.0, false},
    {"Debye liquid, coax 40 mm, relaxation inside the band", 0.0, 0.040,
     DebyeLiquid(30.0, 4.0, 3e9), [](double f) { return Constant(1.0, f); }, 1e9, 6e9, 201,
     Expect::Every, 1.0, false},
    // Group and phase index a turn or more apart: no count of the first points is sure.
    {"Debye liquid, coax 40 mm, relaxation below the band", 0.0, 0.040, DebyeLiquid(40.0, 4.0, 2e9),
     [](double f) { return Constant(1.0, f); }, 3e9, 6e9, 201, Expect::SolvedOrMarked, 0.0, false},
    {"Debye liquid, coax 60 mm, relaxation inside the band", 0.0, 0.060,
     DebyeLiquid(80.0, 4.0, 5e9), [](double f) { return Constant(1.0, f); }, 3e9, 6e9, 201,
     Expect::SolvedOrMarked, 0.0, false},
    {"foam, WR-187 150 mm from 1.01 fc", kWr187, 0.150,
     [](double f) {
         return Constant({1.08, -0.0005}, f);
     },
     [](double f) { return Constant(1.0, f); }, 1.01 * kWr187, 5.85e9, 201, Expect::Every, 1.0,
     false},
    {"double-negative, free space 5 mm", 0.0, 0.005,
     [](double f) {
         return Constant({-3.0, -0.2}, f);
     },
     [](double f) {
         return Constant({-2.0, -0.1}, f);
     },
     8e9, 12e9, 201, Expect::Every},
    {"descending sweep, magnetic coax 20 mm", 0.0, 0.020,
     [](double f) {
         return Constant({4.0, -0.1}, f);
     },
     [](double f) {
         return Constant({1.5, -0.05}, f);
     },
     18e9, 2e9, 401, Expect::Every},
    {"resonance in mu, coax 3 mm, 1-18 GHz", 0.0, 0.003,
     [](double f) {
         return Constant({12.0, -0.05}, f);
     },
     LorentzMu(1.5, 8e9, 1e9), 1e9, 18e9, 341, Expect::SolvedOrMarked, 0.6},
    {"long sample, coarse sweep", 0.0, 0.100,
     [](double f) {
         return Constant({6.0, -0.05}, f);
     },
     [](double f) { return Constant(1.0, f); }, 1e9, 18e9, 11, Expect::SolvedOrMarked, 0.0, false},
    {"long sample, sweep just fine enough", 0.0, 0.100,
     [](double f) {
         return Constant({6.0, -0.05}, f);
     },
     [](double f) { return Constant(1.0, f); }, 1e9, 18e9, 101, Expect::Every, 1.0, false},
};

bool Near(CComplex stored, cd truth, double tolerance = 0.0) {
    return std::abs(cd(stored.re, -stored.im) - truth) <=
           std::max(tolerance, 1e-6 * std::max(1.0, std::abs(truth)));
}

// The error of eps that a transmission-only solver's target of 1e-6 on S21 allows.
double TransmissionTolerance(const BranchCase& c, double f) {
    const double s = modeltest::Sensitivity(
        [&](cd e) { return slabref::Compute(f, c.fc, c.d, e, c.mu(f)).s21; }, c.eps(f));
    return 2e-6 / s;
}

void Check(const BranchCase& c, const char* model, const CFreqList& f, const Material& m,
           bool transmissionOnly = false) {
    SCOPED_TRACE(model);
    ASSERT_EQ(m.permittivity.GetSize(), c.points);
    int solved = 0;
    int wrong = 0;
    for (int i = 0; i < c.points && wrong < 4; ++i) {
        const CComplex e = m.permittivity[i];
        const CComplex u = m.permeability[i];
        if (IsUnsolved(e) && IsUnsolved(u) && c.expect == Expect::SolvedOrMarked) {
            continue;
        }
        const double tolerance = transmissionOnly ? TransmissionTolerance(c, f[i]) : 0.0;
        if (Near(e, c.eps(f[i]), tolerance) && Near(u, c.mu(f[i]))) {
            ++solved;
            continue;
        }
        ++wrong;
        ADD_FAILURE() << "point " << i << " at " << f[i] << " Hz: " << e.re << " " << e.im << " / "
                      << u.re << " " << u.im;
    }
    EXPECT_GE(solved, c.minSolved * c.points);
}

TEST(SweepBranch, EveryPointIsTheSampleOrMarked) {
    for (const BranchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const CFreqList f = modeltest::LinearSweep(c.fStart, c.fStop, c.points);
        const auto slab = [&](double x) {
            return slabref::Compute(x, c.fc, c.d, c.eps(x), c.mu(x));
        };
        const CData s11 = modeltest::Fill(f, [&](double x) { return slab(x).s11; });
        const CData s21 = modeltest::Fill(f, [&](double x) { return slab(x).s21; });
        const SlabGeometry g{c.d, c.fc, f, c.points};
        {
            InitialEstimate estimate;
            Check(c, "Nicolson-Ross", f, CalculateNrwModel(s11, s21, g, estimate, {}));
        }
        {
            InitialEstimate estimate;
            Check(c, "slab inversion", f, InvertSlabSParameters(s11, s21, g, estimate, {}));
        }
        if (!c.magnetic) {
            InitialEstimate estimate;
            Check(c, "fast", f, CalculateFastModel(s11, s21, g, estimate, {}), true);
        }
    }
}

} // namespace
