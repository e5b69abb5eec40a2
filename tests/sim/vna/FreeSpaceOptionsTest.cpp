// The free-space fixture's error sets and antenna standoff: what the analyzer reads raw of
// the sample, in closed forms of the full fixture's own terms.
#include "sim/vna/FreeSpaceOptions.h"

#include "sim/vna/ErrorTerms.h"
#include "sim/vna/Fixture.h"

#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace velloran::sim;

namespace {

AnalyzerConfig Fitted(const std::vector<std::pair<std::string, std::string>>& options) {
    AnalyzerConfig c;
    c.slab.epsilon = {3.0, -0.2};
    c.slab.mu = {1.2, -0.03};
    c.slab.thickness = 0.012;
    for (const auto& [option, value] : options)
        EXPECT_TRUE(applyFreeSpaceOption(c, option, value)) << option;
    EXPECT_TRUE(applyFreeSpaceOption(c, "--fixture", "freespace"));
    finishFreeSpace(c);
    return c;
}

SParameters Raw(const AnalyzerConfig& c, double f) {
    return embed(c.raw.at(f), fixtureSParameters(c.fixture, c.slab, f));
}

double Off(cplx a, cplx b) {
    return std::abs(a - b);
}

// "transmission": reflections perfect, each transmission its isolation plus its tracking
// times the sample's; "tracking": each reading the sample's times its tracking, the boxes'
// transmissions included. The terms are those of the full fixture.
TEST(FreeSpaceErrors, ResponseSetsKeepOnlyWhatAResponseCalibrationRemoves) {
    const AnalyzerConfig full = Fitted({});
    const AnalyzerConfig transmission = Fitted({{"--fixture-errors", "transmission"}});
    const AnalyzerConfig tracking = Fitted({{"--fixture-errors", "tracking"}});
    for (double f : {2e9, 9.7e9, 18e9}) {
        SCOPED_TRACE(f);
        const SParameters s = slabSParameters(full.slab, f);
        const ErrorTerms e = full.raw.at(f);
        const cplx t1 = full.fixture.port1.transmission.at(f);
        const cplx t2 = full.fixture.port2.transmission.at(f);

        SParameters m = Raw(transmission, f);
        EXPECT_LT(Off(m.s11, s.s11), 1e-15);
        EXPECT_LT(Off(m.s22, s.s22), 1e-15);
        EXPECT_LT(Off(m.s21, e.ex21 + e.et21 * s.s21), 1e-15);
        EXPECT_LT(Off(m.s12, e.ex12 + e.et12 * s.s12), 1e-15);

        m = Raw(tracking, f);
        EXPECT_LT(Off(m.s11, e.er1 * t1 * t1 * s.s11), 1e-15);
        EXPECT_LT(Off(m.s22, e.er2 * t2 * t2 * s.s22), 1e-15);
        EXPECT_LT(Off(m.s21, e.et21 * t1 * t2 * s.s21), 1e-15);
        EXPECT_LT(Off(m.s12, e.et12 * t1 * t2 * s.s12), 1e-15);

        // The full fixture has its mismatches: neither form holds.
        EXPECT_GT(Off(Raw(full, f).s11, e.er1 * t1 * t1 * s.s11), 1e-3);
    }
    AnalyzerConfig c;
    EXPECT_THROW(applyFreeSpaceOption(c, "--fixture-errors", "some"), std::invalid_argument);
}

// Each antenna's aperture M of air before its face: the fixture is the full one with an air
// line of M between each box and its face, for every standard (to the rounding of phases of
// some 100 radians).
TEST(FreeSpaceErrors, TheStandoffIsAirBetweenEachApertureAndItsFace) {
    constexpr double kC = 299792458.0;
    const double m = 0.25;
    const AnalyzerConfig near = Fitted({});
    AnalyzerConfig far = Fitted({{"--antenna-standoff", "0.25"}});
    for (const auto standard : {Fixture::Standard::Sample, Fixture::Standard::Plate,
                                Fixture::Standard::Empty, Fixture::Standard::Closed}) {
        far.fixture.standard = standard;
        Fixture bare = near.fixture;
        bare.standard = standard;
        for (double f : {3e9, 14.1e9}) {
            const FixtureBox& b1 = near.fixture.port1;
            const FixtureBox& b2 = near.fixture.port2;
            const cplx a =
                std::polar(1.0, -2.0 * std::numbers::pi * f * m / (kC * near.fixture.airVelocity));
            const SParameters air{0.0, a, a, 0.0};
            const SParameters in{b1.outer.at(f), b1.transmission.at(f), b1.transmission.at(f),
                                 b1.inner.at(f)};
            const SParameters out{b2.inner.at(f), b2.transmission.at(f), b2.transmission.at(f),
                                  b2.outer.at(f)};
            const SParameters want = cascade(
                cascade(cascade(in, air), betweenFaces(bare, near.slab, f)), cascade(air, out));
            const SParameters got = fixtureSParameters(far.fixture, far.slab, f);
            EXPECT_LT(Off(got.s11, want.s11), 1e-12) << f;
            EXPECT_LT(Off(got.s21, want.s21), 1e-12) << f;
            EXPECT_LT(Off(got.s12, want.s12), 1e-12) << f;
            EXPECT_LT(Off(got.s22, want.s22), 1e-12) << f;
        }
    }
    AnalyzerConfig c;
    EXPECT_THROW(applyFreeSpaceOption(c, "--antenna-standoff", "-0.1"), std::invalid_argument);
    EXPECT_THROW(applyFreeSpaceOption(c, "--antenna-standoff", "far"), std::invalid_argument);
    // The transmission set has its faces at the ports: no air before them.
    EXPECT_TRUE(applyFreeSpaceOption(c, "--antenna-standoff", "0.1"));
    EXPECT_TRUE(applyFreeSpaceOption(c, "--fixture-errors", "transmission"));
    EXPECT_TRUE(applyFreeSpaceOption(c, "--fixture", "freespace"));
    EXPECT_THROW(finishFreeSpace(c), std::invalid_argument);
}

} // namespace
