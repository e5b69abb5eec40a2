// The transmission-line holder of the simulator against closed forms written here: the
// textbook slab between matched air lines, input impedances carried back from the short,
// wave-transfer matrices of the stacks, the two-thickness relation the calculation uses, and
// the air-gap forms; then its control lines.
#include "sim/vna/LineFixture.h"

#include "platform/clock/VirtualClock.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/LineControl.h"

#include <array>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace velloran::sim;

// Named, not anonymous: the unity build puts this file beside others of the same names.
namespace linefixturetest {

constexpr double kC = 299792458.0;
constexpr double kPi = std::numbers::pi;

struct Medium {
    double broadWall = 0.0; // m, 0 for TEM
    // gamma in a material of eps mu, alpha >= 0.
    cplx Gamma(cplx epsMu, double f) const {
        const double k0 = 2.0 * kPi * f / kC;
        const double kc = broadWall > 0.0 ? kPi / broadWall : 0.0;
        // j k0 sqrt(eps mu - (kc/k0)^2), the root with the decaying (or, lossless, the
        // forward) wave.
        cplx g = cplx(0.0, k0) * std::sqrt(epsMu - (kc / k0) * (kc / k0));
        if (g.real() < 0.0 || (g.real() == 0.0 && g.imag() < 0.0))
            g = -g;
        return g;
    }
    // Wave impedance relative to the empty line's.
    cplx Z(cplx eps, cplx mu, double f) const { return mu * Gamma(1.0, f) / Gamma(eps * mu, f); }
};

struct Layer {
    double length;
    cplx eps, mu;
};

// The holder's air: slower than light by this factor, the line impedances are relative to.
constexpr double kAir = 0.9996756578651;

bool IsAir(const Layer& l) {
    return l.eps == 1.0 && l.mu == 1.0;
}

// Input impedance at the front of `layers`, the last one ending on `load`.
cplx InputImpedance(const Medium& m, const std::vector<Layer>& layers, cplx load, double f) {
    cplx z = load;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const bool air = IsAir(*it);
        const cplx zc = air ? 1.0 : m.Z(it->eps, it->mu, f);
        const cplx t = std::tanh(m.Gamma(it->eps * it->mu, f) / (air ? kAir : 1.0) * it->length);
        z = zc * (z + zc * t) / (zc + z * t);
    }
    return z;
}

// S11 and S21 of `layers` between matched empty lines by wave-transfer matrices: at each
// interface the forward and backward waves of the medium before from those after (voltage and
// current continuous), along each layer their phase.
std::array<cplx, 2> Transfer(const Medium& m, const std::vector<Layer>& layers, double f) {
    using M = std::array<cplx, 4>;
    const auto mul = [](const M& x, const M& y) {
        return M{x[0] * y[0] + x[1] * y[2], x[0] * y[1] + x[1] * y[3], x[2] * y[0] + x[3] * y[2],
                 x[2] * y[1] + x[3] * y[3]};
    };
    const auto interface = [](cplx zi, cplx zj) {
        const cplx r = zi / zj;
        return M{0.5 * (1.0 + r), 0.5 * (1.0 - r), 0.5 * (1.0 - r), 0.5 * (1.0 + r)};
    };
    M total{1.0, 0.0, 0.0, 1.0};
    cplx before = 1.0;
    for (const Layer& l : layers) {
        const cplx z = m.Z(l.eps, l.mu, f);
        const cplx g = m.Gamma(l.eps * l.mu, f) * l.length;
        total = mul(mul(total, interface(before, z)), M{std::exp(g), 0.0, 0.0, std::exp(-g)});
        before = z;
    }
    total = mul(total, interface(before, 1.0));
    return {total[2] / total[0], 1.0 / total[0]};
}

void ExpectNear(cplx got, cplx want, double tolerance, const char* what) {
    EXPECT_NEAR(std::abs(got - want), 0.0, tolerance)
        << what << ": got " << got << ", expected " << want;
}

LineFixture Holder(LineFixture::End end) {
    LineFixture x;
    x.fitted = true;
    x.holderLength = 0.06;
    x.distance = 0.012;
    x.end = end;
    x.airVelocity = kAir;
    return x;
}

const cplx kEps{4.0, -0.2}, kMu{1.5, -0.05};

Slab Sample(Slab::Medium medium = Slab::Medium::Coaxial, double broadWall = 0.0) {
    Slab s;
    s.medium = medium;
    s.broadWall = broadWall;
    s.epsilon = kEps;
    s.mu = kMu;
    s.thickness = 0.008;
    return s;
}

// The sample alone in a matched line is the textbook slab, its planes moved out to the ports
// through the air on either side; coaxial and waveguide alike.
TEST(LineFixture, ASampleInAMatchedLineIsTheSlabSeenThroughTheAirBesideIt) {
    for (const double a : {0.0, 0.02286}) {
        const Medium m{a};
        const Slab s = a > 0.0 ? Sample(Slab::Medium::Waveguide, a) : Sample();
        const LineFixture x = Holder(LineFixture::End::Match);
        for (const double f : {8.5e9, 11e9}) {
            const cplx g = (m.Z(kEps, kMu, f) - 1.0) / (m.Z(kEps, kMu, f) + 1.0);
            const cplx t = std::exp(-m.Gamma(kEps * kMu, f) * s.thickness);
            const cplx s11 = g * (1.0 - t * t) / (1.0 - g * g * t * t);
            const cplx s21 = t * (1.0 - g * g) / (1.0 - g * g * t * t);
            const cplx p1 = std::exp(-m.Gamma(1.0, f) / kAir * x.distance);
            const cplx p2 = std::exp(-m.Gamma(1.0, f) / kAir * (x.holderLength - x.distance - s.thickness));
            const SParameters got = lineSParameters(x, s, f);
            ExpectNear(got.s11, s11 * p1 * p1, 1e-12, "S11");
            ExpectNear(got.s21, s21 * p1 * p2, 1e-12, "S21");
            ExpectNear(got.s12, s21 * p1 * p2, 1e-12, "S12");
            ExpectNear(got.s22, s11 * p2 * p2, 1e-12, "S22");
        }
    }
}

// With a short behind it, every load is a one-port whose reflection is the input impedance
// carried back from the short; the short stays behind the sample's place, so that the
// second thickness and the backing alone are measured against the same plane.
TEST(LineFixture, ShortedLoadsAreTheImpedancesCarriedBackFromTheShort) {
    const Medium m{};
    const Slab s = Sample();
    LineFixture x = Holder(LineFixture::End::Short);
    x.backing = {0.004, {2.6, -0.3}, {1.2, -0.02}};
    const double f = 3.3e9, d = s.thickness, L0 = x.distance;
    const Layer air0{L0, 1.0, 1.0};
    struct Case {
        LineFixture::Load load;
        std::vector<Layer> layers;
    };
    const Layer sample{d, kEps, kMu};
    const Layer backing{0.004, {2.6, -0.3}, {1.2, -0.02}};
    const std::vector<Case> cases = {
        {LineFixture::Load::Sample, {air0, sample}},
        {LineFixture::Load::Stack, {air0, sample, backing}},
        {LineFixture::Load::Backing, {{L0 + d, 1.0, 1.0}, backing}},
        {LineFixture::Load::Second, {{L0 - d, 1.0, 1.0}, {2.0 * d, kEps, kMu}}},
        {LineFixture::Load::Empty, {{L0 + d, 1.0, 1.0}}},
    };
    for (const Case& c : cases) {
        x.load = c.load;
        const cplx zin = InputImpedance(m, c.layers, 0.0, f);
        const SParameters got = lineSParameters(x, s, f);
        ExpectNear(got.s11, (zin - 1.0) / (zin + 1.0), 1e-12, lineLoadName(c.load));
        EXPECT_EQ(got.s21, 0.0) << lineLoadName(c.load);
    }
}

// The two-thickness relation of the reflection-only calculation: from the short-backed
// reflections a of the sample and b of twice its thickness, each at its own front face, the
// slab's own S11 is (a^2 + b) / (1 + ab + a - a^2).
TEST(LineFixture, TheSecondThicknessGivesTheSlabsReflectionByTheTwoThicknessRelation) {
    const Medium m{};
    const Slab s = Sample();
    LineFixture x = Holder(LineFixture::End::Short);
    for (const double f : {1.7e9, 4.1e9}) {
        x.load = LineFixture::Load::Sample;
        const cplx a = lineSParameters(x, s, f).s11 * std::exp(2.0 * m.Gamma(1.0, f) / kAir * x.distance);
        x.load = LineFixture::Load::Second;
        const cplx b = lineSParameters(x, s, f).s11 *
                       std::exp(2.0 * m.Gamma(1.0, f) / kAir * (x.distance - s.thickness));
        const cplx z = m.Z(kEps, kMu, f), g = (z - 1.0) / (z + 1.0);
        const cplx t = std::exp(-m.Gamma(kEps * kMu, f) * s.thickness);
        ExpectNear((a * a + b) / (1.0 + a * b + a - a * a),
                   g * (1.0 - t * t) / (1.0 - g * g * t * t), 1e-12, "slab S11");
    }
}

// Both stacks in a matched line transmit as their wave-transfer matrices say, the air beside
// them adding its phase.
TEST(LineFixture, StacksTransmitAsTheirTransferMatrices) {
    const Medium m{};
    const Slab s = Sample();
    LineFixture x = Holder(LineFixture::End::Match);
    const double f = 5e9;
    const Layer sample{s.thickness, kEps, kMu};
    const Layer backing{x.backing.thickness, x.backing.epsilon, 1.0};
    const Layer dielectric{x.dielectric.thickness, x.dielectric.epsilon, 1.0};
    for (const auto& [load, layers] :
         {std::pair{LineFixture::Load::Stack, std::vector<Layer>{sample, backing}},
          std::pair{LineFixture::Load::StackDielectric,
                    std::vector<Layer>{sample, backing, dielectric}}}) {
        x.load = load;
        double length = 0.0;
        for (const Layer& l : layers)
            length += l.length;
        const auto [s11, s21] = Transfer(m, layers, f);
        const SParameters got = lineSParameters(x, s, f);
        const cplx p1 = std::exp(-m.Gamma(1.0, f) / kAir * x.distance);
        const cplx air = std::exp(-m.Gamma(1.0, f) / kAir * (x.holderLength - length));
        ExpectNear(got.s21, s21 * air, 1e-12, lineLoadName(load));
        ExpectNear(got.s12, s21 * air, 1e-12, lineLoadName(load));
        ExpectNear(got.s11, s11 * p1 * p1, 1e-12, lineLoadName(load));
    }
}

// The gapped sample is seen as the material the air-gap corrections turn back into the
// sample's: of a lossless sample, the coaxial permittivity form and the waveguide forms (the
// calculation's own, written here); of a lossy one, the three radial layers of a coaxial
// line in series, capacitances per length ln(Do/Di)/e each; a sample that fills the line is
// itself.
TEST(LineFixture, AGappedSampleIsWhatTheGapCorrectionsTurnBack) {
    AirGap coax{AirGap::Kind::Coaxial, 0.00304, 0.00312, 0.00695, 0.007, 0.0, 0.0};
    const double l1 = std::log(coax.d2 / coax.d1) + std::log(coax.d4 / coax.d3);
    const double l2 = std::log(coax.d3 / coax.d2), l3 = std::log(coax.d4 / coax.d1);
    const double e1 = gappedSample(coax, {0.01, {4.0, 0.0}, {1.0, 0.0}}).epsilon.real();
    EXPECT_NEAR(e1 * l2 / (l3 - e1 * l1), 4.0, 1e-12);
    EXPECT_LT(e1, 4.0);
    const LineLayer sample{0.01, {4.0, -0.2}, {1.5, -0.05}};
    const LineLayer c = gappedSample(coax, sample);
    const cplx series = std::log(coax.d2 / coax.d1) + std::log(coax.d3 / coax.d2) / sample.epsilon +
                        std::log(coax.d4 / coax.d3);
    ExpectNear(c.epsilon, l3 / series, 1e-12, "coaxial e");
    EXPECT_NEAR(-c.mu.imag() * l3 / l2, 0.05, 1e-12);

    const AirGap guide{AirGap::Kind::Waveguide, 0, 0, 0, 0, 0.01016, 0.0099};
    const LineLayer w = gappedSample(guide, {0.01, {4.0, 0.0}, {1.5, -0.05}});
    const double b = guide.guideWidth, d = guide.sampleWidth;
    EXPECT_NEAR(w.epsilon.real() * d / (b - (b - d) * w.epsilon.real()), 4.0, 1e-12);
    EXPECT_NEAR((b * w.mu.real() - (b - d)) / d, 1.5, 1e-12);
    EXPECT_NEAR(-b * w.mu.imag() / d, 0.05, 1e-12);

    coax.d2 = coax.d1;
    coax.d3 = coax.d4;
    const LineLayer filled = gappedSample(coax, sample);
    EXPECT_NEAR(std::abs(filled.epsilon - sample.epsilon), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(filled.mu - sample.mu), 0.0, 1e-15);
}

TEST(LineControl, LinesChangeTheLoadTheEndAndThePlaceAndRefuseWhatDoesNotFit) {
    velloran::clock::VirtualClock clock;
    AnalyzerConfig config;
    config.slab = Sample();
    config.line = Holder(LineFixture::End::Match);
    Analyzer a(config, clock);
    EXPECT_EQ(lineControl(a, "line state?"), "sample match 0.012");
    EXPECT_EQ(lineControl(a, "LINE LOAD Stack-Dielectric"), "OK");
    EXPECT_EQ(lineControl(a, "line end short"), "OK");
    EXPECT_EQ(lineControl(a, "line distance 0.02"), "OK");
    EXPECT_EQ(lineControl(a, "line state?"), "stack-dielectric short 0.02");
    const struct {
        const char* line;
        const char* answer;
    } refused[] = {
        {"line load plate", "ERROR load is sample, backing, stack, stack-dielectric, second or empty"},
        {"line end open", "ERROR end is match or short"},
        {"line distance -1", "ERROR distance is a length in metres, not negative"},
        {"line distance 0.05", "ERROR the stack-dielectric does not fit in the holder"},
        {"line tilt 3", "ERROR unknown control line"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(lineControl(a, r.line), r.answer) << r.line;
    EXPECT_EQ(lineControl(a, "line distance 0.004"), "OK");
    EXPECT_EQ(lineControl(a, "line load second"),
              "ERROR the second thickness needs a distance to the sample of at least its thickness");
    EXPECT_EQ(lineControl(a, "line state?"), "stack-dielectric short 0.004");
    // The analyzer measures what the holder holds now.
    const double f = 2e9;
    const SParameters now = a.actual(f);
    EXPECT_EQ(now.s11, lineSParameters(a.config().line, a.config().slab, f).s11);
    a.config().line.fitted = false;
    EXPECT_EQ(lineControl(a, "line state?"), "ERROR no line holder (start with --fixture line)");
}

} // namespace linefixturetest
