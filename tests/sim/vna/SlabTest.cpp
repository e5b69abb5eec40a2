#include "sim/vna/Slab.h"

#include "sim/vna/ErrorTerms.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using velloran::sim::cplx;
using velloran::sim::Slab;
using velloran::sim::SParameters;

namespace {

constexpr double c0 = 299792458.0;

// Second method: chain (ABCD) matrices of line sections normalised to the empty line.
struct Abcd {
    cplx a, b, c, d;
    Abcd operator*(const Abcd& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
    }
};

cplx decaying(cplx g) {
    return g.real() < 0 ? -g : g;
}

Abcd section(cplx gamma, cplx z, double length) {
    return {std::cosh(gamma * length), z * std::sinh(gamma * length), std::sinh(gamma * length) / z,
            std::cosh(gamma * length)};
}

SParameters byChainMatrices(const Slab& s, double f) {
    const double k0 = 2 * std::numbers::pi * f / c0;
    const double kc = s.medium == Slab::Medium::Waveguide ? std::numbers::pi / s.broadWall : 0.0;
    const cplx g0 = decaying(std::sqrt(cplx(kc * kc - k0 * k0)));
    const cplx g = decaying(std::sqrt(kc * kc - k0 * k0 * s.epsilon * s.mu));
    const cplx zr = s.mu * g0 / g;
    const Abcd m =
        section(g0, 1.0, s.offset1) * section(g, zr, s.thickness) * section(g0, 1.0, s.offset2);
    const cplx den = m.a + m.b + m.c + m.d;
    return {(m.a + m.b - m.c - m.d) / den, 2.0 / den, 2.0 * (m.a * m.d - m.b * m.c) / den,
            (-m.a + m.b - m.c + m.d) / den};
}

void expectNear(cplx actual, cplx expected, double tol, const char* what) {
    EXPECT_NEAR(actual.real(), expected.real(), tol) << what;
    EXPECT_NEAR(actual.imag(), expected.imag(), tol) << what;
}

TEST(Slab, AgreesWithChainMatricesForEveryMedium) {
    struct Case {
        const char* name;
        Slab slab;
        double frequency;
    };
    const Case cases[] = {
        {"lossy dielectric in coax", {Slab::Medium::Coaxial, {2.6, -0.3}, {1, 0}, 0.012}, 3e9},
        {"lossy magnetic in coax", {Slab::Medium::Coaxial, {12, -0.5}, {3.5, -1.2}, 0.004}, 1.7e9},
        {"waveguide above cut-off",
         {Slab::Medium::Waveguide, {4.1, -0.02}, {1, 0}, 0.01, 0.02286},
         10e9},
        {"waveguide, magnetic",
         {Slab::Medium::Waveguide, {6, -1}, {2, -0.4}, 0.003, 0.02286},
         8.5e9},
        {"free space with offsets",
         {Slab::Medium::FreeSpace, {3.2, -0.1}, {1, 0}, 0.02, 0, 0.15, 0.27},
         14e9},
        {"waveguide with offsets",
         {Slab::Medium::Waveguide, {2.2, 0}, {1, 0}, 0.01, 0.02286, 0.05, 0.02},
         9e9},
    };
    for (const Case& c : cases) {
        const SParameters s = velloran::sim::slabSParameters(c.slab, c.frequency);
        const SParameters r = byChainMatrices(c.slab, c.frequency);
        expectNear(s.s11, r.s11, 1e-12, c.name);
        expectNear(s.s21, r.s21, 1e-12, c.name);
        expectNear(s.s12, r.s12, 1e-12, c.name);
        expectNear(s.s22, r.s22, 1e-12, c.name);
    }
}

TEST(Slab, HalfWavelengthLosslessSlabIsTransparent) {
    // eps 4: the wavelength inside is half the free-space one; d = lambda/2 inside.
    const double f = 5e9;
    const double d = c0 / f / 2.0 / 2.0;
    for (auto medium : {Slab::Medium::Coaxial, Slab::Medium::FreeSpace}) {
        const SParameters s = velloran::sim::slabSParameters({medium, {4, 0}, {1, 0}, d}, f);
        EXPECT_NEAR(std::abs(s.s11), 0.0, 1e-12);
        expectNear(s.s21, -1.0, 1e-12, "phase of a half wave inside is pi");
    }
}

TEST(Slab, QuarterWavelengthSlabReflectsTheClosedFormValue) {
    // |S11| of a lossless quarter-wave section of relative impedance z: |1 - z^2| / (1 + z^2).
    const double f = 2e9, eps = 9;
    const double d = c0 / f / 4.0 / std::sqrt(eps);
    const SParameters s =
        velloran::sim::slabSParameters({Slab::Medium::Coaxial, {eps, 0}, {1, 0}, d}, f);
    const double z = 1.0 / 3.0;
    EXPECT_NEAR(std::abs(s.s11), (1 - z * z) / (1 + z * z), 1e-12);
}

TEST(Slab, LosslessSamplesConservePowerAndLossySamplesAbsorb) {
    for (double f = 7e9; f <= 12e9; f += 0.5e9) {
        for (auto medium : {Slab::Medium::Coaxial, Slab::Medium::Waveguide}) {
            const Slab lossless{medium, {3, 0}, {2, 0}, 0.013, 0.02286};
            const SParameters s = velloran::sim::slabSParameters(lossless, f);
            EXPECT_NEAR(std::norm(s.s11) + std::norm(s.s21), 1.0, 1e-12) << f;
            const Slab lossy{medium, {3, -0.4}, {2, 0}, 0.013, 0.02286};
            const SParameters l = velloran::sim::slabSParameters(lossy, f);
            EXPECT_LT(std::norm(l.s11) + std::norm(l.s21), 0.999) << f;
        }
    }
}

TEST(Slab, EmptyHolderOnlyDelays) {
    const double f = 3e9, d = 0.05;
    const SParameters s =
        velloran::sim::slabSParameters({Slab::Medium::Coaxial, {1, 0}, {1, 0}, d}, f);
    EXPECT_NEAR(std::abs(s.s11), 0.0, 1e-15);
    expectNear(s.s21, std::polar(1.0, -2 * std::numbers::pi * f * d / c0), 1e-12, "delay");
}

TEST(ErrorTerms, OnePortModelAndCorrectionsInvertTheEmbedding) {
    velloran::sim::ErrorTerms e;
    e.ed1 = {0.05, -0.02};
    e.es1 = {0.1, 0.03};
    e.er1 = {0.9, -0.2};
    e.ex21 = {1e-4, 0};
    e.et21 = {0.8, 0.1};
    e.el21 = {0.07, -0.01};
    e.ed2 = {0.04, 0.01};
    e.es2 = {-0.06, 0.02};
    e.er2 = {0.85, 0.3};
    e.ex12 = {0, 2e-4};
    e.et12 = {0.75, -0.15};
    e.el12 = {0.05, 0.05};
    const SParameters dut{{0.3, -0.4}, {0.5, 0.2}, {0.5, 0.2}, {-0.1, 0.25}};
    const SParameters raw = velloran::sim::embed(e, dut);
    const SParameters back = velloran::sim::correctTwoPort(e, raw);
    expectNear(back.s11, dut.s11, 1e-13, "s11");
    expectNear(back.s21, dut.s21, 1e-13, "s21");
    expectNear(back.s12, dut.s12, 1e-13, "s12");
    expectNear(back.s22, dut.s22, 1e-13, "s22");

    // A one-port (nothing transmitted): the textbook three-term model.
    const cplx gamma{-0.6, 0.3};
    const SParameters reflect = velloran::sim::embed(e, {gamma, 0, 0, 0});
    expectNear(reflect.s11, e.ed1 + e.er1 * gamma / (1.0 - e.es1 * gamma), 1e-14, "one-port");
    expectNear(reflect.s21, e.ex21, 1e-15, "isolation only");
    expectNear(velloran::sim::correctOnePort(reflect.s11, e.ed1, e.er1, e.es1), gamma, 1e-14,
               "one-port correction");
}

} // namespace
