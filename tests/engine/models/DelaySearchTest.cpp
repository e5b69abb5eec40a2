#include "engine/models/DelaySearch.h"

#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using velloran::engine::DelayPeakIndex;
using velloran::engine::DelayPeakIndexPlain;
using velloran::engine::DelaySearch;
using Path = DelaySearch::Path;

namespace {

using namespace velloran::engine;

struct Sweep {
    std::vector<double> f;
    std::vector<CComplex> s;
    double Dt() const { return 1.0 / (10.0 * (f.back() - f.front())); }
    int N() const { return static_cast<int>(f.size()); }
};

Sweep SlabSweep(std::vector<double> f, double d, slabref::cd eps, slabref::cd mu, double fc) {
    Sweep w;
    w.f = std::move(f);
    for (const double fi : w.f) {
        const slabref::cd s21 = slabref::Compute(fi, fc, d, eps, mu).s21;
        w.s.push_back(CComplex(s21.real(), s21.imag()));
    }
    return w;
}

std::vector<double> Linear(double a, double b, int n) {
    std::vector<double> f;
    for (int i = 0; i < n; ++i) {
        f.push_back(a + (b - a) * i / (n - 1));
    }
    return f;
}

std::vector<double> Logarithmic(double a, double b, int n) {
    std::vector<double> f;
    for (int i = 0; i < n; ++i) {
        f.push_back(a * std::pow(b / a, static_cast<double>(i) / (n - 1)));
    }
    return f;
}

} // namespace

TEST(DelaySearch, FastPeakEqualsThePlainLoopOnEverySweep) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Named {
        const char* name;
        Sweep w;
        Path path; // the fast form must really take its fast path
    };
    std::vector<Named> sweeps;
    sweeps.push_back({"coax linear 1601",
                      SlabSweep(Linear(100e6, 20e9, 1601), 0.05, {2.5, -0.05}, {1.0, 0.0}, 0.0),
                      Path::Chirp});
    sweeps.push_back({"coax linear 1602",
                      SlabSweep(Linear(100e6, 20e9, 1602), 0.03, {2.5, -0.05}, {1.0, 0.0}, 0.0),
                      Path::Chirp});
    sweeps.push_back(
        {"waveguide linear 201",
         SlabSweep(Linear(8.2e9, 12.4e9, 201), 0.014, {3.0, -0.2}, {1.5, -0.1}, 6.557e9),
         Path::Chirp});
    sweeps.push_back({"narrow band high",
                      SlabSweep(Linear(10e9, 10.01e9, 801), 0.02, {4.0, -0.1}, {1.0, 0.0}, 0.0),
                      Path::Chirp});
    sweeps.push_back({"log 801",
                      SlabSweep(Logarithmic(10e6, 20e9, 801), 0.02, {2.5, -0.05}, {1.0, 0.0}, 0.0),
                      Path::Recurrence});
    sweeps.push_back({"tiny linear 4",
                      SlabSweep(Linear(1e9, 2e9, 4), 0.01, {2.0, 0.0}, {1.0, 0.0}, 0.0),
                      Path::Chirp});
    {
        std::vector<double> f;
        double x = 1e9;
        for (int i = 0; i < 500; ++i) {
            x += 1e7 * (0.2 + unit(rng));
            f.push_back(x);
        }
        sweeps.push_back({"random list 500", SlabSweep(f, 0.04, {6.0, -0.3}, {1.0, 0.0}, 0.0),
                          Path::Recurrence});
    }
    {
        // Noise only: a flat spectrum whose peak is decided by small differences.
        Sweep w;
        w.f = Linear(1e9, 3e9, 1001);
        std::normal_distribution<double> g(0.0, 1.0);
        for (std::size_t i = 0; i < w.f.size(); ++i) {
            w.s.push_back(CComplex(g(rng), g(rng)));
        }
        sweeps.push_back({"noise 1001", w, Path::Chirp});
    }
    for (const Named& c : sweeps) {
        SCOPED_TRACE(c.name);
        const Sweep& w = c.w;
        const int plain = DelayPeakIndexPlain(w.f.data(), w.s.data(), w.N(), w.Dt());
        DelaySearch search;
        EXPECT_EQ(DelayPeakIndex(w.f.data(), w.s.data(), w.N(), w.Dt(), &search), plain);
        EXPECT_EQ(search.path, c.path);
        EXPECT_GE(search.candidates, 1);
        EXPECT_LE(search.candidates, w.N() / 8 + 2);
    }
}

TEST(DelaySearch, TiesKeepTheEarliestDelay) {
    // A real response at frequency 0 has the same magnitude at every delay: the first wins.
    std::vector<double> f(64, 0.0);
    f.back() = 1e9; // gives a finite delay step; its own term varies
    std::vector<CComplex> s(64, CComplex(1.0, 0.0));
    s.back() = CComplex(0.0, 0.0);
    const double dt = 1.0 / (10.0 * 1e9);
    EXPECT_EQ(DelayPeakIndexPlain(f.data(), s.data(), 64, dt), 0);
    EXPECT_EQ(DelayPeakIndex(f.data(), s.data(), 64, dt), 0);
    // All magnitudes zero: delay 0.
    std::vector<CComplex> zero(64, CComplex(0.0, 0.0));
    EXPECT_EQ(DelayPeakIndex(f.data(), zero.data(), 64, dt), 0);
    // A value that is not a number: every magnitude is, and nothing beats delay 0.
    s[3] = CComplex(NAN, 0.0);
    EXPECT_EQ(DelayPeakIndex(f.data(), s.data(), 64, dt), 0);
    // Fewer than two delays to choose from.
    EXPECT_EQ(DelayPeakIndex(f.data(), s.data(), 1, dt), 0);
    EXPECT_EQ(DelayPeakIndex(f.data(), s.data(), 3, dt), 0);
}

// A long sweep's exact sums take their phasors from several cores; they must still be the
// sums in sweep order, to the bit, or a near tie between two delays could go the other way.
TEST(DelaySearch, LongSweepMagnitudesAreTheSumsInSweepOrder) {
    const Sweep w = SlabSweep(Linear(100e6, 20e9, 70001), 0.03, {2.5, -0.05}, {1.0, 0.0}, 0.0);
    const double dt = w.Dt();
    for (const int j : {0, 1, 977, 34999}) {
        double ar = 0.0;
        double ai = 0.0;
        for (int i = 0; i < w.N(); ++i) {
            const double arg = CComplex::kTwoPi * w.f[i] * (j * dt);
            ar += w.s[i].re * std::cos(arg);
            ai += w.s[i].im * std::sin(arg);
        }
        EXPECT_EQ(DelayMagnitude(w.f.data(), w.s.data(), w.N(), dt, j), CComplex::Abs(ar, ai))
            << "delay " << j;
    }
}
