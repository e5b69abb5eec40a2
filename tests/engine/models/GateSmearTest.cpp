// What a time-domain gate over a transform without a window smears of responses, on a sweep of
// 201 points from 2 to 18 GHz (steps of 80 MHz, a time grid of 1 / (201 * 80 MHz) = 62 ps),
// and which points of a slab solved from gated readings it marks.

#include "engine/models/GateSmear.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

namespace gate_smear {
namespace models = velloran::engine;

constexpr int kPoints = 201;
constexpr double kStart = 2e9, kStep = 80e6;       // Hz
constexpr double kGrid = 1.0 / (kPoints * kStep);  // s
constexpr double kC = 299792458.0;                 // m/s
constexpr double kThickness = kC * kGrid / 2.0;    // m: a transit of half a grid step in air

CFreqList Sweep() {
    CFreqList f;
    for (int i = 0; i < kPoints; ++i)
        f.Add(kStart + kStep * i);
    return f;
}

double Largest(const std::vector<double>& v, int from, int to) {
    return *std::max_element(v.begin() + from, v.begin() + to);
}

// A response on the transform's grid at the gate's centre is one bin of the transform, which
// the gate's flat top passes whole, whatever its edges; half a grid step off, it spreads over
// every bin, and the gate cuts what lies beyond its edges: the sharper the edges, the further
// their ripple reaches into the band.
TEST(GateSmear, OnlyAResponseOnTheGridAtTheCentrePassesUnchanged) {
    const CFreqList f = Sweep();
    for (int shape = 0; shape < 4; ++shape) {
        SCOPED_TRACE(shape);
        for (double centre : {0.0, 3.0 * kGrid}) {
            const std::vector<double> s = models::GateSmearOfDelay(f, kPoints, centre, 1e-9,
                                                                   shape, 0.0);
            ASSERT_EQ(s.size(), static_cast<std::size_t>(kPoints));
            EXPECT_LT(Largest(s, 0, kPoints), 1e-12) << "centre " << centre;
        }
        const std::vector<double> off =
            models::GateSmearOfDelay(f, kPoints, 0.0, 1e-9, shape, kGrid / 2.0);
        EXPECT_GT(Largest(off, 0, kPoints), 1e-3);
    }
    // 4.8 GHz in from either edge: the narrowest edges ripple some ten times as much as
    // normal ones.
    const auto inner = [&](int shape) {
        const std::vector<double> s =
            models::GateSmearOfDelay(f, kPoints, 0.0, 1e-9, shape, kGrid / 2.0);
        return std::max(s[60], s[140]);
    };
    EXPECT_GT(inner(3), 10.0 * inner(2));
}

// The slab's own S-parameters at its faces in closed form, e and u with losses positive.
void Slab(std::complex<double> e, std::complex<double> u, CData& s11, CData& s21) {
    using C = std::complex<double>;
    const CFreqList f = Sweep();
    const C eps = std::conj(e), mu = std::conj(u);
    const C z = std::sqrt(mu / eps), g = (z - 1.0) / (z + 1.0);
    for (int i = 0; i < kPoints; ++i) {
        const C t = std::exp(C(0.0, -2.0 * M_PI * f[i] * kThickness / kC) * std::sqrt(eps * mu));
        const C r = g * (1.0 - t * t) / (1.0 - g * g * t * t);
        const C p = t * (1.0 - g * g) / (1.0 - g * g * t * t);
        s11.Add(CComplex(r.real(), r.imag()));
        s21.Add(CComplex(p.real(), p.imag()));
    }
}

// A gate of at least twice the sweep's period passes every response whole: nothing is marked.
// A gate of 1 ns of the narrowest edges moves a material solved from readings of the size of a
// slab's by more than a few thousandths at most points; the points a model left unsolved are
// not this rule's.
TEST(GateSmear, MarksThePointsTheSmearCanMove) {
    const CFreqList f = Sweep();
    CData s11, s21, e, u;
    Slab({2.0, 0.1}, {1.1, 0.05}, s11, s21);
    for (int i = 0; i < kPoints; ++i) {
        e.Add(i == 100 ? models::kUnsolvedPoint : CComplex(2.0, 0.1));
        u.Add(i == 100 ? models::kUnsolvedPoint : CComplex(1.1, 0.05));
    }
    const models::SlabGeometry g{kThickness, 0.0, f, kPoints};
    const std::vector<bool> wide =
        models::GateSmearedPoints(s11, s21, e, u, g, 40.0, 3, {0.0, 0.0});
    EXPECT_EQ(std::count(wide.begin(), wide.end(), true), 0);
    const std::vector<bool> sharp =
        models::GateSmearedPoints(s11, s21, e, u, g, 1.0, 3, {0.0, 0.0});
    ASSERT_EQ(sharp.size(), static_cast<std::size_t>(kPoints));
    EXPECT_FALSE(sharp[100]);
    EXPECT_GT(std::count(sharp.begin(), sharp.end(), true), kPoints / 2);
    const std::vector<bool> smooth =
        models::GateSmearedPoints(s11, s21, e, u, g, 2.0, 2, {0.0, 0.0});
    EXPECT_LT(std::count(smooth.begin(), smooth.end(), true),
              std::count(sharp.begin(), sharp.end(), true));
}

} // namespace gate_smear
