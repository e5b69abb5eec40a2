// The polynomial fits recover the material of slabs whose S-parameters the test computes by
// its own closed form: magnetic and non-magnetic, in waveguide, coax and free space, of fixed
// and automatic order. The magnetic slabs are the ones on which a search that moves eps and
// mu one at a time from a mu = 1 start stalls with eps*mu right and the split wrong.

#include "engine/models/PolynomialFit.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/PolynomialFitSlab.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace velloran::engine;
using modeltest::cd;

struct Slab {
    const char* name;
    double fc;
    double d;
    cd eps; // losses positive, as the fit reports them, at fStart
    cd mu;
    double fStart;
    double fStop;
    int points;
    double epsSlope = 0.0; // fall of e' over the sweep (a first-order material)
    double muSlope = 0.0;  // fall of u' over the sweep
};

cd EpsAt(const Slab& s, double f) {
    return s.eps - s.epsSlope * (f - s.fStart) / (s.fStop - s.fStart);
}
cd MuAt(const Slab& s, double f) {
    return s.mu - s.muSlope * (f - s.fStart) / (s.fStop - s.fStart);
}

using Measured = modeltest::SlabMeasured;

Measured Measure(const Slab& s) {
    return modeltest::MeasureSlab(
        s.fStart, s.fStop, s.points, s.fc, s.d, [&](double f) { return EpsAt(s, f); },
        [&](double f) { return MuAt(s, f); });
}

PolynomialFit Fit(const Slab& s, const Measured& m, bool withMu, int order) {
    return modeltest::FitSlab(m, s.d, s.fc, s.points, withMu, order);
}

// The search's finest step is 1e-4 per node value: closer than that it need not come.
constexpr double kMaterialTolerance = 2e-4;
constexpr double kSParameterTolerance = 1e-3;

// Every point of the fit against the true material, and the fitted S11 against the measured.
void ExpectMaterial(const Slab& s, const Measured& m, const PolynomialFit& fit, bool withMu,
                    double tolerance) {
    ASSERT_GE(fit.material.permittivity.GetSize(), s.points);
    ASSERT_GE(fit.material.permeability.GetSize(), s.points);
    for (int i = 0; i < s.points; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const cd e = modeltest::FromEngine(fit.material.permittivity[i]);
        const cd u = modeltest::FromEngine(fit.material.permeability[i]);
        EXPECT_NEAR(e.real(), EpsAt(s, m.f[i]).real(), tolerance);
        EXPECT_NEAR(e.imag(), EpsAt(s, m.f[i]).imag(), tolerance);
        if (withMu) {
            EXPECT_NEAR(u.real(), MuAt(s, m.f[i]).real(), tolerance);
            EXPECT_NEAR(u.imag(), MuAt(s, m.f[i]).imag(), tolerance);
            EXPECT_LT(CComplex::Abs(CComplex::Sub(fit.s11Fit[i], m.s11[i])), kSParameterTolerance);
        } else {
            EXPECT_EQ(u, cd(1.0, 0.0));
        }
        EXPECT_LT(CComplex::Abs(CComplex::Sub(fit.s21Fit[i], m.s21[i])), kSParameterTolerance);
    }
}

const Slab kMagnetic[] = {
    {"WR-90 20 mm", 6.557e9, 0.020, {3.0, 0.2}, {1.5, 0.1}, 8.2e9, 12.4e9, 201},
    {"WR-90 14 mm", 6.557e9, 0.014, {3.0, 0.2}, {1.5, 0.1}, 8.2e9, 12.4e9, 201},
    {"WR-90 5 mm", 6.557e9, 0.005, {6.0, 0.5}, {2.0, 0.2}, 8.2e9, 12.4e9, 201},
    {"WR-90 20 mm low loss", 6.557e9, 0.020, {2.2, 0.001}, {1.3, 0.001}, 8.2e9, 12.4e9, 201},
    {"coax 10 mm", 0.0, 0.010, {4.0, 0.1}, {2.0, 0.3}, 1e9, 10e9, 201},
    {"coax 30 mm ferrite", 0.0, 0.030, {12.0, 0.3}, {3.0, 0.5}, 0.5e9, 4e9, 201},
    {"free space 25 mm", 0.0, 0.025, {4.0, 0.4}, {1.2, 0.05}, 2e9, 18e9, 401},
    {"WR-90 20 mm falling", 6.557e9, 0.020, {3.2, 0.2}, {1.6, 0.1}, 8.2e9, 12.4e9, 201, 0.2, 0.1},
};

const Slab kDielectric[] = {
    {"WR-90 10 mm", 6.557e9, 0.010, {2.5, 0.05}, {1.0, 0.0}, 8.2e9, 12.4e9, 201},
    {"WR-90 20 mm lossy", 6.557e9, 0.020, {4.0, 0.4}, {1.0, 0.0}, 8.2e9, 12.4e9, 201},
    {"coax 10 mm", 0.0, 0.010, {2.5, 0.05}, {1.0, 0.0}, 1e9, 10e9, 201},
    {"free space 8 mm", 0.0, 0.008, {12.0, 1.5}, {1.0, 0.0}, 1e9, 18e9, 401},
};

bool Falling(const Slab& s) {
    return s.epsSlope != 0.0 || s.muSlope != 0.0;
}

} // namespace

TEST(PolynomialFitMaterial, MuAndEpsFitRecoversMagneticSlabs) {
    for (const Slab& s : kMagnetic) {
        SCOPED_TRACE(s.name);
        const Measured m = Measure(s);
        // A constant material needs one node; a falling one two. Auto (0) finds its own order.
        for (int order : {Falling(s) ? 2 : 1, 3, 0}) {
            SCOPED_TRACE("order choice " + std::to_string(order));
            ExpectMaterial(s, m, Fit(s, m, true, order), true, kMaterialTolerance);
        }
    }
}

TEST(PolynomialFitMaterial, NonMagneticSlabsKeepTheirFitWithAndWithoutMu) {
    for (const Slab& s : kDielectric) {
        SCOPED_TRACE(s.name);
        const Measured m = Measure(s);
        for (int order : {1, 3, 0}) {
            SCOPED_TRACE("order choice " + std::to_string(order));
            ExpectMaterial(s, m, Fit(s, m, true, order), true, kMaterialTolerance);
            ExpectMaterial(s, m, Fit(s, m, false, order), false, kMaterialTolerance);
        }
    }
}
