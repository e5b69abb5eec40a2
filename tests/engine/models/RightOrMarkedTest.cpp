// Every model whose result rests on a fit or on a branch it takes from another estimate, on
// samples where that fit or branch is easily wrong: a lossy sample under the HT model's
// lossless line, low-loss magnetic samples whose eps and mu errors cancel in the transmission,
// and long samples on sweeps too coarse to follow their phase. The S-parameters are the
// closed form of SlabReference.h; every point is the material they were made from, or marked.

#include "engine/models/FastTransmission.h"
#include "engine/models/HtModel.h"
#include "engine/models/PolynomialFit.h"
#include "engine/models/Precision.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/PolynomialFitSlab.h"
#include "tests/engine/models/SlabReference.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace right_or_marked {

using namespace velloran::engine;
using modeltest::cd;

enum class Model { Ht, PolyUe, PolyE, Fast, Precision };

struct Case {
    const char* name;
    Model model;
    double fc; // Hz
    double d;  // m
    double start, stop;
    int points;
    cd eps, mu;       // losses positive, as the models report them
    double tolerance; // of each part of eps and mu, relative to its magnitude
    int minSolved;    // points that must be the sample (the rest may be marked)
};

constexpr double kWr90 = 299792458.0 / (2.0 * 0.02286);
constexpr double kWr10 = 299792458.0 / (2.0 * 0.00254);

const Case kCases[] = {
    // A constant loss: the HT line carries loss only where e' falls, so no line fits.
    {"HT, 10 mm of 4 - j0.2 in coax",
     Model::Ht,
     0.0,
     0.010,
     1e9,
     5e9,
     41,
     {4.0, 0.2},
     1.0,
     1e-4,
     0},
    {"HT, 3 mm of 3 - j0.05 in WR-10",
     Model::Ht,
     kWr10,
     0.003,
     75e9,
     110e9,
     201,
     {3.0, 0.05},
     1.0,
     1e-4,
     0},
    // Low loss in eps and mu: an e'' error that a u'' error cancels in S21, which the search
    // of one node value at a time leaves some 10 % off.
    {"POLY_UE, 10 mm of 2.5 - j0.01 / 1.2 - j0.01 in coax",
     Model::PolyUe,
     0.0,
     0.010,
     1e9,
     10e9,
     201,
     {2.5, 0.01},
     {1.2, 0.01},
     1e-4,
     201},
    {"POLY_UE, 10 mm of 6 - j0.01 / 1.2 - j0.1 in coax",
     Model::PolyUe,
     0.0,
     0.010,
     1e9,
     10e9,
     201,
     {6.0, 0.01},
     {1.2, 0.1},
     1e-4,
     201},
    {"POLY_UE, 3 mm of 5 - j0.01 / 2 - j0.01 in WR-90",
     Model::PolyUe,
     kWr90,
     0.003,
     8.2e9,
     12.4e9,
     201,
     {5.0, 0.01},
     {2.0, 0.01},
     1e-4,
     201},
    // 200 mm in WR-90 over 17 points: the phase steps by more than a quarter turn.
    {"FAST, 200 mm of 2.5 - j0.001 in WR-90, 17 points",
     Model::Fast,
     kWr90,
     0.200,
     8.2e9,
     12.4e9,
     17,
     {2.5, 0.001},
     {1.0, 0.0},
     1e-6,
     17},
    {"POLY_E, 200 mm of 2.5 - j0.001 in WR-90, 17 points",
     Model::PolyE,
     kWr90,
     0.200,
     8.2e9,
     12.4e9,
     17,
     {2.5, 0.001},
     {1.0, 0.0},
     1e-4,
     0},
    {"precision, 200 mm of 2.5 - j0.001 in WR-90, 17 points",
     Model::Precision,
     kWr90,
     0.200,
     8.2e9,
     12.4e9,
     17,
     {2.5, 0.001},
     {1.0, 0.0},
     1e-6,
     17},
    {"HT, 200 mm of 2.5 in WR-90, 17 points",
     Model::Ht,
     kWr90,
     0.200,
     8.2e9,
     12.4e9,
     17,
     {2.5, 0.0},
     {1.0, 0.0},
     1e-4,
     0},
    // Half a metre in coax, 13 and 17 points over 6 GHz: steps of a turn and more.
    {"precision, 0.5 m of 2.05 - j0.0005 in coax, 13 points",
     Model::Precision,
     0.0,
     0.5,
     0.05e9,
     6e9,
     13,
     {2.05, 0.0005},
     {1.0, 0.0},
     1e-6,
     0},
    {"precision, 0.5 m of 2.05 - j0.0005 in coax, 17 points",
     Model::Precision,
     0.0,
     0.5,
     0.05e9,
     6e9,
     17,
     {2.05, 0.0005},
     {1.0, 0.0},
     1e-6,
     0},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

Material Solve(const Case& c, const modeltest::SlabMeasured& m) {
    const SlabGeometry geometry{c.d, c.fc, m.f, c.points};
    InitialEstimate estimate;
    switch (c.model) {
    case Model::Ht:
        return CalculateHtModel(m.s11, m.s21, geometry, {}, estimate, {});
    case Model::PolyUe:
    case Model::PolyE:
        return modeltest::FitSlab(m, c.d, c.fc, c.points, c.model == Model::PolyUe, 0).material;
    case Model::Fast:
        return CalculateFastModel(m.s11, m.s21, geometry, estimate, {});
    case Model::Precision: {
        // The sample fills the holder: the faces are the reference planes.
        const PrecisionResult r =
            CalculatePrecisionModel(m.s11, m.s21, m.s21, m.s11, geometry, {c.d, 0.0}, estimate, {});
        Material out;
        out.permittivity = r.permittivity;
        for (int i = 0; i < r.permittivity.GetSize(); ++i) {
            out.permeability.Add(modeltest::IsUnsolved(r.permittivity[i]) ? r.permittivity[i]
                                                                          : CComplex(1.0, 0.0));
        }
        return out;
    }
    }
    return {};
}

// Each part within tolerance of the value's size: a loss error that cancels in S21 stays one.
bool Near(CComplex got, cd want, double tolerance) {
    const cd g = modeltest::FromEngine(got);
    const double size = tolerance * std::abs(want);
    return std::fabs(g.real() - want.real()) <= size && std::fabs(g.imag() - want.imag()) <= size;
}

class RightOrMarked : public ::testing::TestWithParam<Case> {};

TEST_P(RightOrMarked, EveryPointIsTheSampleOrMarked) {
    const Case& c = GetParam();
    const modeltest::SlabMeasured m = modeltest::MeasureSlab(
        c.start, c.stop, c.points, c.fc, c.d, [&](double) { return c.eps; },
        [&](double) { return c.mu; });
    const Material r = Solve(c, m);
    ASSERT_EQ(r.permittivity.GetSize(), c.points);
    ASSERT_EQ(r.permeability.GetSize(), c.points);
    int solved = 0;
    int wrong = 0;
    for (int i = 0; i < c.points; ++i) {
        const CComplex e = r.permittivity[i];
        const CComplex u = r.permeability[i];
        if (modeltest::IsUnsolved(e)) {
            EXPECT_TRUE(modeltest::IsUnsolved(u)) << "point " << i;
            continue;
        }
        if (Near(e, c.eps, c.tolerance) && Near(u, c.mu, c.tolerance)) {
            ++solved;
            continue;
        }
        if (++wrong <= 3) {
            ADD_FAILURE() << "point " << i << " at " << m.f[i] << " Hz: " << e.re << " - j" << e.im
                          << " / " << u.re << " - j" << u.im;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(solved, c.minSolved);
}

INSTANTIATE_TEST_SUITE_P(Samples, RightOrMarked, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch))) {
                                     name += ch;
                                 }
                             }
                             return name;
                         });

} // namespace right_or_marked
