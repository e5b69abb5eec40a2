// The passivity net: the loss uncertainty against the test's own first-order error of a slab
// written with std::complex, and which points the net marks: gain well beyond that uncertainty,
// never a loss within it of zero, a positive loss or a point already marked.

#include "engine/models/Passivity.h"

#include "tests/engine/models/LossReference.h"
#include "tests/engine/models/ModelFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using namespace velloran::engine;
using lossref::cd;

// One sample and the way its material was solved. The fields from and reference must name the same
// way, one for the engine and one for the test's own model.
struct Point {
    const char* name;
    SolvedFrom from;
    lossref::From reference;
    double fc;
    double d;
    double f;
    // In this sign a positive imaginary part is gain, the reverse of the stored losses used in the
    // marking test.
    cd eps; // kernel sign
    cd mu;
    cd load;
};

// Each way of solving appears at least once, with lossy and gaining samples. Ways that solve eps
// alone have mu = 1. A load of -1 is a short; 0.3 + 0.4i reflects half the amplitude.
const Point kPoints[] = {
    {"NRW coax",
     SolvedFrom::SlabPair,
     lossref::From::SlabPair,
     0.0,
     0.005,
     3e9,
     {3.5, -0.15},
     {1.4, -0.1},
     -1.0},
    {"NRW coax, gain",
     SolvedFrom::SlabPair,
     lossref::From::SlabPair,
     0.0,
     0.005,
     9e9,
     {3.5, 0.4},
     {1.4, 0.05},
     -1.0},
    {"NRW WR-90",
     SolvedFrom::SlabPair,
     lossref::From::SlabPair,
     6.557e9,
     0.01,
     10e9,
     {2.2, -0.01},
     {1.0, 0.0},
     -1.0},
    {"fast coax",
     SolvedFrom::Transmission,
     lossref::From::Transmission,
     0.0,
     0.005,
     1e9,
     {3.5, 0.2},
     {1.0, 0.0},
     -1.0},
    {"fast WR-90",
     SolvedFrom::Transmission,
     lossref::From::Transmission,
     6.557e9,
     0.02,
     12e9,
     {6.0, -0.3},
     {1.0, 0.0},
     -1.0},
    {"short-backed coax",
     SolvedFrom::BackedReflection,
     lossref::From::BackedReflection,
     0.0,
     0.003,
     5e9,
     {4.0, 0.1},
     {1.0, 0.0},
     -1.0},
    {"arbitrary-backed WR-90",
     SolvedFrom::BackedReflection,
     lossref::From::BackedReflection,
     6.557e9,
     0.004,
     9e9,
     {4.0, -0.1},
     {1.0, 0.0},
     {0.3, 0.4}},
    {"two thicknesses coax",
     SolvedFrom::TwoThicknesses,
     lossref::From::TwoThicknesses,
     0.0,
     0.002,
     6e9,
     {3.5, -0.15},
     {1.4, -0.1},
     -1.0},
};

// Changes the type only; the sign of the imaginary part is kept, so the result is still in kernel
// sign.
CComplex Engine(cd z) {
    return {z.real(), z.imag()};
}

} // namespace

TEST(Passivity, LossUncertaintyIsTheFirstOrderErrorOfTheInvertedQuantities) {
    for (const Point& p : kPoints) {
        SCOPED_TRACE(p.name);
        const CFreqList f = modeltest::LinearSweep(p.f, p.f, 1);
        const SlabGeometry geometry{p.d, p.fc, f, 1};
        const LossUncertainty got = ComputeLossUncertainty(geometry, p.f, Engine(p.eps),
                                                           Engine(p.mu), p.from, Engine(p.load));
        const lossref::Sigma want =
            lossref::Uncertainty(p.reference, p.f, p.fc, p.d, p.eps, p.mu, p.load);
        // The tolerances below are relative to the reference, so a zero, infinite or NaN eps
        // uncertainty would make the comparison meaningless. The assertion ends the whole test,
        // not just this sample.
        ASSERT_TRUE(std::isfinite(want.eps) && want.eps > 0.0);
        EXPECT_NEAR(got.eps, want.eps, 1e-3 * want.eps);
        EXPECT_NEAR(got.mu, want.mu, 1e-3 * want.mu);
        // The error band's own moves are what the measurement may be off by.
        const LossUncertainty doubled = ComputeLossUncertainty(
            geometry, p.f, Engine(p.eps), Engine(p.mu), p.from, Engine(p.load), {0.06, 0.002});
        // A first-order error is linear in the moves, so the wider band is expected to double the
        // result. Only rounding is allowed for, unlike the 1e-3 granted between two separate
        // models.
        EXPECT_NEAR(doubled.eps, 2.0 * got.eps, 1e-9 * got.eps);
    }
}

TEST(Passivity, MarksGainBeyondTheUncertaintyOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Point& p : kPoints) {
        SCOPED_TRACE(p.name);
        const bool withMu = p.from == SolvedFrom::SlabPair || p.from == SolvedFrom::TwoThicknesses;
        // Taken at zero eps loss, because the rows below lie close to zero, not at the sample's
        // own loss.
        const lossref::Sigma base =
            lossref::Uncertainty(p.reference, p.f, p.fc, p.d, cd(p.eps.real(), 0.0), p.mu, p.load);
        // Stored losses (positive for a lossy point) and whether the net is to mark them.
        struct Row {
            double epsLoss;
            double muLoss;
            bool marked;
        };
        // Factors of 3 and 0.3 stay well clear of the threshold on either side: with an
        // uncertainty of 0.01, a loss of -0.03 is to be marked and -0.003 kept. The NaN row must
        // be neither marked nor counted.
        std::vector<Row> rows = {
            {-3.0 * base.eps, 0.0, true},
            {-0.3 * base.eps, 0.0, false},
            {0.0, 0.0, false},
            {0.2, 0.0, false},
            {9999.0, 0.0, false}, // an unsolved point stays as it is
            {nan, 0.0, false},
        };
        if (withMu) {
            // Eps has zero loss in these rows, so a mark can come only from mu.
            rows.push_back({0.0, -3.0 * base.mu, true});
            rows.push_back({0.0, -0.3 * base.mu, false});
        }
        const int n = static_cast<int>(rows.size());
        CFreqList f;
        CData eps, mu, backing;
        for (const Row& r : rows) {
            f.Add(p.f);
            // Here 9999 is a flag for the whole row: both parts of eps and mu get the marker, as
            // IsUnsolved requires.
            eps.Add(r.epsLoss == 9999.0 ? CComplex(9999.0, 9999.0)
                                        : CComplex(p.eps.real(), r.epsLoss));
            mu.Add(r.epsLoss == 9999.0 ? CComplex(9999.0, 9999.0)
                                       : CComplex(p.mu.real(), r.muLoss));
            backing.Add(Engine(p.load));
        }
        const SlabGeometry geometry{p.d, p.fc, f, n};
        // Only a backed reflection depends on what lies behind the sample; the other ways pass
        // null.
        const CData* load = p.from == SolvedFrom::BackedReflection ? &backing : nullptr;
        int expected = 0;
        for (const Row& r : rows) {
            expected += r.marked ? 1 : 0;
        }
        // The count covers newly marked points, leaving out the row that arrived marked: 2 when mu
        // is solved too, otherwise 1.
        EXPECT_EQ(MarkActivePoints(eps, mu, geometry, p.from, load), expected);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            // A mark covers the pair: gain in either eps or mu leaves both unsolved.
            const bool unsolved = rows[i].marked || rows[i].epsLoss == 9999.0;
            EXPECT_EQ(modeltest::IsUnsolved(eps[i]), unsolved);
            EXPECT_EQ(modeltest::IsUnsolved(mu[i]), unsolved);
            // Kept points must come back exactly as stored, hence equality without a tolerance.
            // NaN is skipped because it never equals itself.
            if (!unsolved && !std::isnan(rows[i].epsLoss)) {
                EXPECT_EQ(eps[i].im, rows[i].epsLoss);
                EXPECT_EQ(mu[i].im, rows[i].muLoss);
            }
        }
    }
}
