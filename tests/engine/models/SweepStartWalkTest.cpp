// The models over sweeps whose start walks over two turns of the sample, in a coaxial line, a
// waveguide and free space: magnetic and non-magnetic, short and long samples, narrow and wide
// spans, the field reports' cases among them. Every S-parameter comes from the closed forms of
// SlabReference.h and LayerReference.h; every expectation is the material the data were made
// from, or a point marked unsolved where a model cannot tell.

#include "engine/models/FastTransmission.h"
#include "engine/models/HtModel.h"
#include "engine/models/Nrw.h"
#include "engine/models/Precision.h"
#include "engine/models/ReferencePlane.h"
#include "engine/models/ReflectionOnly.h"
#include "engine/models/TwoThickness.h"
#include "tests/engine/models/LayerReference.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {
using namespace velloran::engine;
using modeltest::cd;
using modeltest::FromEngine;
using modeltest::IsUnsolved;
using modeltest::ToEngine;

constexpr double kWr90 = 6.557e9; // Hz, cutoff of the TE10 mode
constexpr double kWr187 = 3.152e9;

struct Family {
    const char* name;
    double fc;    // Hz; 0 for the coaxial line and free space
    double d;     // m
    cd eps, mu;   // kernel sign
    double start; // Hz, the first start of the walk
    double span;  // Hz
    int points;
};

// Turns of the lossless part at f, and the frequency where the sample is `turns` long.
double Turns(const Family& w, double f) {
    const double k = f / slabref::kC;
    return w.d * std::sqrt(k * k * std::real(w.eps * w.mu) - std::pow(w.fc / slabref::kC, 2));
}
double FrequencyOfTurns(const Family& w, double turns) {
    const double k = turns / w.d;
    return slabref::kC *
           std::sqrt((k * k + std::pow(w.fc / slabref::kC, 2)) / std::real(w.eps * w.mu));
}

// Starts from the family's own over two turns of the sample, a quarter turn apart.
std::vector<double> WalkedStarts(const Family& w) {
    std::vector<double> starts;
    const double first = Turns(w, w.start);
    for (int q = 0; q <= 8; ++q) {
        starts.push_back(FrequencyOfTurns(w, first + 0.25 * q));
    }
    return starts;
}

CFreqList Sweep(const Family& w, double start) {
    return modeltest::LinearSweep(start, start + w.span, w.points);
}

struct Slab {
    CData s11, s21;
};
Slab SlabOfFamily(const Family& w, const CFreqList& f) {
    Slab s;
    for (int i = 0; i < f.GetSize(); ++i) {
        const slabref::Slab r = slabref::Compute(f[i], w.fc, w.d, w.eps, w.mu);
        s.s11.Add(ToEngine(r.s11));
        s.s21.Add(ToEngine(r.s21));
    }
    return s;
}

// Stored values (losses positive) against the material in the kernel sign.
bool Near(CComplex stored, cd material, double relative) {
    return std::abs(cd(stored.re, -stored.im) - material) <= relative * std::abs(material);
}

std::string Where(const Family& w, double start) {
    return std::string(w.name) + ", start " + std::to_string(start / 1e9) + " GHz";
}

// Magnetic and non-magnetic slabs for the Nicolson-Ross model and the slab inversion.
const Family kSlabs[] = {
    // A magnetic sample whose delay a narrow span cannot resolve: the reflection's estimate is
    // eps/mu, two turns off at 12 GHz and one at 5.5 GHz.
    {"coax 20 mm magnetic, 0.5 GHz", 0.0, 0.020, {6.0, -0.3}, {2.5, -0.2}, 12e9, 0.5e9, 51},
    {"coax 20 mm magnetic, 0.4 GHz", 0.0, 0.020, {6.0, -0.3}, {2.5, -0.2}, 5.5e9, 0.4e9, 51},
    {"coax 15 mm magnetic, 2 GHz", 0.0, 0.015, {5.0, -0.2}, {1.5, -0.1}, 11e9, 2e9, 101},
    // Electrically long, far above the first resonance: the delay peak is off by more than
    // half a turn.
    {"free space 100 mm, 4 GHz", 0.0, 0.100, {2.54, -0.0025}, {1.0, 0.0}, 20e9, 4e9, 401},
    {"free space 100 mm, 4 GHz high", 0.0, 0.100, {2.54, -0.0025}, {1.0, 0.0}, 56e9, 4e9, 401},
    {"free space 8 mm magnetic, wide", 0.0, 0.008, {12.0, -1.5}, {2.0, -0.6}, 1e9, 17e9, 401},
    {"coax 300 mm, 3 GHz", 0.0, 0.300, {2.05, -0.0005}, {1.0, 0.0}, 8e9, 3e9, 601},
    {"WR-90 14 mm magnetic", kWr90, 0.014, {3.0, -0.2}, {1.5, -0.1}, 8.2e9, 4.2e9, 201},
    {"WR-187 60 mm, narrow", kWr187, 0.060, {2.6, -0.01}, {1.3, -0.02}, 4e9, 0.3e9, 61},
    {"WR-90 3 mm eps 40", kWr90, 0.003, {40.0, -0.4}, {1.0, 0.0}, 8.2e9, 4.2e9, 101},
};

TEST(SweepStartWalk, NicolsonRossAndTheSlabInversionFindTheMaterialAtEveryStart) {
    int sweeps = 0;
    for (const Family& w : kSlabs) {
        for (const double start : WalkedStarts(w)) {
            const CFreqList f = Sweep(w, start);
            const Slab s = SlabOfFamily(w, f);
            const SlabGeometry g{w.d, w.fc, f, w.points};
            InitialEstimate nrwEstimate, inversionEstimate;
            const Material nrw = CalculateNrwModel(s.s11, s.s21, g, nrwEstimate, {});
            const Material inversion =
                InvertSlabSParameters(s.s11, s.s21, g, inversionEstimate, {});
            int wrongNrw = -1, wrongInversion = -1;
            for (int i = w.points - 1; i >= 0; --i) {
                if (!Near(nrw.permittivity[i], w.eps, 1e-6) ||
                    !Near(nrw.permeability[i], w.mu, 1e-6)) {
                    wrongNrw = i;
                }
                if (!Near(inversion.permittivity[i], w.eps, 1e-6) ||
                    !Near(inversion.permeability[i], w.mu, 1e-6)) {
                    wrongInversion = i;
                }
            }
            EXPECT_EQ(wrongNrw, -1) << "NRW, " << Where(w, start);
            EXPECT_EQ(wrongInversion, -1) << "inversion, " << Where(w, start);
            // The estimate is eps*mu from the group delay: the square of the product's lossless
            // root, which the phase of T follows.
            const double product = std::pow(std::sqrt(w.eps * w.mu).real(), 2);
            EXPECT_NEAR(nrwEstimate.estimateEpsReal, product, 0.02 * product) << Where(w, start);
            ++sweeps;
        }
    }
    EXPECT_EQ(sweeps, 90);
}

// The two-thickness model reduces the reflections of one and two thicknesses on a short to the
// single slab's S11 and S21 and inverts them.
TEST(SweepStartWalk, TwoThicknessFindsTheMagneticMaterialAtEveryStart) {
    const Family families[] = {
        {"coax 8 mm magnetic, 0.3 GHz", 0.0, 0.008, {6.0, -0.3}, {2.5, -0.2}, 9e9, 0.3e9, 31},
        {"WR-90 6 mm magnetic", kWr90, 0.006, {3.0, -0.2}, {1.5, -0.1}, 8.2e9, 4.2e9, 101},
        {"free space 5 mm magnetic", 0.0, 0.005, {8.0, -0.5}, {1.8, -0.3}, 8e9, 10e9, 201},
    };
    for (const Family& w : families) {
        for (const double start : WalkedStarts(w)) {
            const CFreqList f = Sweep(w, start);
            CData single, twice;
            for (int i = 0; i < w.points; ++i) {
                const layerref::Layer one{w.d, w.eps, w.mu};
                single.Add(ToEngine(layerref::ShortBacked(layerref::OfStack(f[i], w.fc, {one}))));
                twice.Add(
                    ToEngine(layerref::ShortBacked(layerref::OfStack(f[i], w.fc, {one, one}))));
            }
            const SlabGeometry g{w.d, w.fc, f, w.points};
            InitialEstimate estimate;
            const TwoThicknessSlab slab = SolveTwoThicknessSlab(single, twice, g, estimate, {});
            const Material m =
                InvertSlabSParameters(slab.reflection, slab.transmission, g, estimate, {});
            int wrong = -1;
            for (int i = w.points - 1; i >= 0; --i) {
                if (!Near(m.permittivity[i], w.eps, 1e-6) || !Near(m.permeability[i], w.mu, 1e-6)) {
                    wrong = i;
                }
            }
            EXPECT_EQ(wrong, -1) << Where(w, start);
        }
    }
}

// Non-magnetic samples for the transmission-only and four-parameter models.
const Family kNonMagnetic[] = {
    // The empty line's phase wraps between the fit's end points; the slab's S21 ripple above its
    // first resonance pulls the phase slope.
    {"coax 300 mm, 3 GHz", 0.0, 0.300, {2.05, -0.0005}, {1.0, 0.0}, 8e9, 3e9, 601},
    {"WR-90 3 mm eps 40", kWr90, 0.003, {40.0, -0.4}, {1.0, 0.0}, 8.2e9, 4.2e9, 101},
    {"free space 3 mm eps 40, 0.5 GHz", 0.0, 0.003, {40.0, -0.4}, {1.0, 0.0}, 20e9, 0.5e9, 26},
    {"free space 100 mm, 4 GHz", 0.0, 0.100, {2.54, -0.0025}, {1.0, 0.0}, 20e9, 4e9, 401},
    {"coax 10 mm, wide", 0.0, 0.010, {2.5, -0.05}, {1.0, 0.0}, 0.1e9, 19.9e9, 401},
    {"WR-187 40 mm lossy", kWr187, 0.040, {4.0, -0.3}, {1.0, 0.0}, 4e9, 2e9, 101},
};

TEST(SweepStartWalk, TheFastModelStartsOnTheSamplesRootAtEveryStart) {
    for (const Family& w : kNonMagnetic) {
        for (const double start : WalkedStarts(w)) {
            const CFreqList f = Sweep(w, start);
            const Slab s = SlabOfFamily(w, f);
            const SlabGeometry g{w.d, w.fc, f, w.points};
            const CComplex e = EstimateFastPermittivity(s.s11, s.s21, g);
            EXPECT_NEAR(e.re, w.eps.real(), 0.02 * w.eps.real()) << Where(w, start);
            InitialEstimate estimate;
            const Material m = CalculateFastModel(s.s11, s.s21, g, estimate, {});
            int wrong = -1;
            for (int i = w.points - 1; i >= 0; --i) {
                if (!Near(m.permittivity[i], w.eps, 1e-4)) {
                    wrong = i;
                }
            }
            EXPECT_EQ(wrong, -1) << Where(w, start);
        }
    }
}

// The HT model starts both its nodes from the fast estimate: from a start of 2e6 its e' stayed
// there at every point. Its line holds no constant loss: the family's sample without it.
TEST(SweepStartWalk, TheHtModelOfALongLowLossSampleStartsFromItsPermittivity) {
    Family w = kNonMagnetic[0];
    w.eps = w.eps.real();
    for (const double start : WalkedStarts(w)) {
        const CFreqList f = Sweep(w, start);
        const Slab s = SlabOfFamily(w, f);
        InitialEstimate estimate;
        const Material m =
            CalculateHtModel(s.s11, s.s21, {w.d, w.fc, f, w.points}, {}, estimate, {});
        for (int i = 0; i < w.points; i += 50) {
            EXPECT_NEAR(m.permittivity[i].re, w.eps.real(), 1e-3 * w.eps.real())
                << Where(w, start) << ", point " << i;
        }
    }
}

// The sample in an air-filled holder: the air beside it is slower than light in vacuum by the
// factor every reference-plane rotation uses.
struct InHolder {
    CData s11, s21, s12, s22;
};
InHolder MeasureInHolder(const Family& w, const CFreqList& f, double length, double distance) {
    InHolder m;
    for (int i = 0; i < f.GetSize(); ++i) {
        const double beta0 = slabref::AirPhaseConstant(f[i], w.fc);
        const cd p1 = std::exp(cd(0.0, -beta0 * distance));
        const cd p2 = std::exp(cd(0.0, -beta0 * (length - w.d - distance)));
        const slabref::Slab s = slabref::Compute(f[i], w.fc, w.d, w.eps, 1.0);
        m.s11.Add(ToEngine(p1 * p1 * s.s11));
        m.s21.Add(ToEngine(p1 * p2 * s.s21));
        m.s12.Add(ToEngine(p1 * p2 * s.s21));
        m.s22.Add(ToEngine(p2 * p2 * s.s11));
    }
    return m;
}

// The precision model from its own estimate and, for the shorter samples, from estimates 10 %
// either side: a full Newton step from some way off ran to 1e5 and every later point followed
// it. (A longer sample's roots lie closer than 10 % together.)
TEST(SweepStartWalk, ThePrecisionModelSolvesEveryPointFromAnEstimateWithinTenPerCent) {
    const struct {
        Family w;
        bool tenPerCent;
    } cases[] = {
        {kNonMagnetic[1], true},
        {kNonMagnetic[2], true},
        {kNonMagnetic[4], true},
        {kNonMagnetic[5], true},
        {{"coax 300 mm, 3 GHz", 0.0, 0.300, {2.05, -0.0005}, {1.0, 0.0}, 6e9, 3e9, 601}, false},
        {kNonMagnetic[3], false},
    };
    for (const auto& c : cases) {
        const Family& w = c.w;
        const double length = w.d + 0.04, distance = 0.015;
        for (const double start : WalkedStarts(w)) {
            const CFreqList f = Sweep(w, start);
            const InHolder m = MeasureInHolder(w, f, length, distance);
            for (const double off : {0.0, 0.9, 1.1}) {
                if (off != 0.0 && !c.tenPerCent) {
                    continue;
                }
                InitialEstimate estimate;
                if (off != 0.0) {
                    estimate.estimateEpsReal = off * w.eps.real();
                    estimate.estimateEpsImag = -off * w.eps.imag();
                    estimate.estimateVerified = true;
                }
                const PrecisionResult r =
                    CalculatePrecisionModel(m.s11, m.s21, m.s12, m.s22, {w.d, w.fc, f, w.points},
                                            {length, distance}, estimate, {});
                int wrong = -1;
                for (int i = w.points - 1; i >= 0; --i) {
                    if (!Near(r.permittivity[i], w.eps, 1e-6)) {
                        wrong = i;
                    }
                }
                EXPECT_EQ(wrong, -1) << Where(w, start) << ", estimate x " << off;
            }
        }
    }
}

// A last iterate is no solution, nor is a negative e': both are marked, and with no point solved
// yet the next point starts from the estimate again.
TEST(SweepStartWalk, ThePrecisionModelMarksWhatItDidNotSolve) {
    const Family w{"coax 10 mm", 0.0, 0.010, {2.5, -0.05}, {1.0, 0.0}, 2e9, 8e9, 31};
    const double length = 0.1, distance = 0.02;
    const CFreqList f = Sweep(w, w.start);
    const InHolder m = MeasureInHolder(w, f, length, distance);
    // Steps of a tenth from 1e-45 need some 1100 passes to come up to 2.5: more than the 50.
    InitialEstimate far;
    far.estimateEpsReal = 1e-45;
    far.estimateVerified = true;
    const PrecisionResult unsolved = CalculatePrecisionModel(
        m.s11, m.s21, m.s12, m.s22, {w.d, w.fc, f, w.points}, {length, distance}, far, {});
    for (int i = 0; i < w.points; ++i) {
        EXPECT_TRUE(IsUnsolved(unsolved.permittivity[i])) << i;
    }
    // Data of a slab with a negative real permittivity: the iteration finds it, no passive
    // sample has it.
    Family plasma = w;
    plasma.eps = cd(-2.0, -0.5);
    const InHolder p = MeasureInHolder(plasma, f, length, distance);
    InitialEstimate near;
    near.estimateEpsReal = -2.1;
    near.estimateEpsImag = 0.45;
    near.estimateVerified = true;
    const PrecisionResult negative = CalculatePrecisionModel(
        p.s11, p.s21, p.s12, p.s22, {w.d, w.fc, f, w.points}, {length, distance}, near, {});
    for (int i = 0; i < w.points; ++i) {
        EXPECT_TRUE(IsUnsolved(negative.permittivity[i])) << i;
    }
}

// One air velocity: a sample 45 mm into a 100 mm holder, its planes moved to the sample faces
// by the rotations for the Nicolson-Ross model, and the precision model on the same measurement,
// give the same material.
TEST(SweepStartWalk, RotatedAndPositionFreeModelsAgreeOnOneMeasurement) {
    const Family w{"coax 10 mm", 0.0, 0.010, {2.5, -0.05}, {1.0, 0.0}, 0.1e9, 19.9e9, 401};
    const double length = 0.100, distance = 0.045;
    const CFreqList f = Sweep(w, w.start);
    const InHolder m = MeasureInHolder(w, f, length, distance);
    const SlabGeometry g{w.d, w.fc, f, w.points};
    CData faces11, faces21;
    RotateReferencePlane(g.constants, m.s11, faces11, 2.0 * distance, w.fc, f, w.points);
    RotateReferencePlane(g.constants, m.s21, faces21, length - w.d, w.fc, f, w.points);
    InitialEstimate nrwEstimate, precisionEstimate;
    const Material nrw = CalculateNrwModel(faces11, faces21, g, nrwEstimate, {});
    const PrecisionResult precision = CalculatePrecisionModel(
        m.s11, m.s21, m.s12, m.s22, g, {length, distance}, precisionEstimate, {});
    for (int i = 0; i < w.points; ++i) {
        EXPECT_TRUE(Near(nrw.permittivity[i], w.eps, 1e-6)) << i;
        EXPECT_TRUE(Near(precision.permittivity[i], w.eps, 1e-6)) << i;
    }
}

// Samples on a backing, for the reflection-only models from the default estimate.
struct Backed {
    Family w;
    bool shorted; // else the termination below
};

// A repeatable termination: a plate behind a little air, reflecting 95 %.
cd Termination(double f) {
    return std::polar(0.95, std::numbers::pi - 2.0 * std::numbers::pi * f * 0.05e-9);
}

const Backed kBacked[] = {
    {{"free space 3 mm 10 - j2, short", 0.0, 0.003, {10.0, -2.0}, {1, 0}, 26.5e9, 13.5e9, 201},
     true},
    {{"free space 6 mm 2.2, short", 0.0, 0.006, {2.2, -0.002}, {1, 0}, 26.5e9, 13.5e9, 201}, true},
    {{"free space 5 mm 4 - j0.1, short", 0.0, 0.005, {4.0, -0.1}, {1, 0}, 18e9, 8.5e9, 201}, true},
    {{"free space 8 mm 4 - j0.2, termination", 0.0, 0.008, {4.0, -0.2}, {1, 0}, 18e9, 8.5e9, 201},
     false},
    {{"WR-90 7 mm 4 - j0.1, short", kWr90, 0.007, {4.0, -0.1}, {1, 0}, 8.2e9, 4.2e9, 201}, true},
    {{"coax 12 mm 9 - j1.2, short, wide", 0.0, 0.012, {9.0, -1.2}, {1, 0}, 0.5e9, 11.5e9, 601},
     true},
};

// The reflection-only model from the default estimate, 1 + j0, over the walked starts.
CData FromDefaultEstimate(const Backed& b, const CFreqList& f) {
    const Family& w = b.w;
    CData sample, backing;
    for (int i = 0; i < w.points; ++i) {
        const layerref::Chain m = layerref::OfStack(f[i], w.fc, {{w.d, w.eps, 1.0}});
        const cd load = b.shorted ? cd(-1.0, 0.0) : Termination(f[i]);
        sample.Add(ToEngine(b.shorted ? layerref::ShortBacked(m) : layerref::Backed(m, load)));
        backing.Add(ToEngine(load));
    }
    InitialEstimate estimate;
    return CalculateReflectionOnly(sample, backing, {w.d, w.fc, f, w.points}, estimate, {});
}

TEST(SweepStartWalk, ReflectionOnlyFromTheDefaultEstimateFindsTheSampleNotAnotherRoot) {
    for (const Backed& b : kBacked) {
        const Family& w = b.w;
        for (const double start : WalkedStarts(w)) {
            const CData eps = FromDefaultEstimate(b, Sweep(w, start));
            int wrong = -1;
            for (int i = w.points - 1; i >= 0; --i) {
                if (!Near(eps[i], w.eps, 1e-6)) {
                    wrong = i;
                }
            }
            EXPECT_EQ(wrong, -1) << Where(w, start);
        }
    }
}

// Over half a gigahertz a root of another electrical length changes too little with frequency
// to be told from a sample: the points are marked, never that root.
TEST(SweepStartWalk, ReflectionOnlyMarksWhatANarrowSpanCannotDecide) {
    const Backed b{{"free space 3 mm 40 - j0.5, short, 0.5 GHz",
                    0.0,
                    0.003,
                    {40.0, -0.5},
                    {1, 0},
                    20e9,
                    0.5e9,
                    26},
                   true};
    for (const double start : WalkedStarts(b.w)) {
        const CData eps = FromDefaultEstimate(b, Sweep(b.w, start));
        for (int i = 0; i < b.w.points; ++i) {
            EXPECT_TRUE(IsUnsolved(eps[i]) || Near(eps[i], b.w.eps, 1e-6))
                << Where(b.w, start) << ", point " << i << ": " << eps[i].re << " - j" << eps[i].im;
        }
    }
}

} // namespace
