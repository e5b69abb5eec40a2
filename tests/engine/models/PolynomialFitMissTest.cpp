// A polynomial fit is a result only where it reproduces the measurement: slabs computed by the
// test's own closed form, some of materials no polynomial of order 4 follows (a conductor's
// 1/f loss), some with noise or a spoiled point, and a long magnetic slab in free space on
// which a search from the transmission-only start stalls on another electrical length.

#include "engine/models/PolynomialFit.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/PolynomialFitSlab.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace velloran::engine;
using modeltest::cd;

constexpr double kEps0 = 8.8541878176204e-12;

// eps and mu with losses positive, as the fit reports them.
using MaterialAt = std::function<cd(double)>;

struct Case {
    const char* name;
    double fc;
    double d;
    double fStart;
    double fStop;
    int points;
    MaterialAt eps;
    MaterialAt mu;
    bool withMu;
};

MaterialAt Constant(cd v) {
    return [v](double) { return v; };
}

// A dielectric of e' and loss e''0 that also conducts sigma S/m.
MaterialAt Conducting(double real, double loss, double sigma) {
    return [=](double f) { return cd(real, loss + sigma / (2.0 * std::numbers::pi * f * kEps0)); };
}

using Measured = modeltest::SlabMeasured;

Measured Measure(const Case& c) {
    return modeltest::MeasureSlab(c.fStart, c.fStop, c.points, c.fc, c.d, c.eps, c.mu);
}

PolynomialFit Fit(const Case& c, const Measured& m, int order, FitObserver* observer = nullptr) {
    return modeltest::FitSlab(m, c.d, c.fc, c.points, c.withMu, order, observer);
}

// The orders whose figures a fit reports.
struct Orders : FitObserver {
    void Progress(const std::string&, const std::string&, int) override {}
    void CloseProgress() override {}
    void Statistics(const FitStatistics& s) override { reported.push_back(s.order); }
    std::vector<int> reported;
};

double RelativeError(cd got, cd want) {
    return std::abs(got - want) / std::abs(want);
}

// How many points are marked; every other one lies within tolerance of the true material.
int ExpectMarkedOrRight(const Case& c, const Measured& m, const PolynomialFit& fit,
                        double tolerance) {
    int marked = 0;
    for (int i = 0; i < c.points; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const CComplex e = fit.material.permittivity[i];
        const CComplex u = fit.material.permeability[i];
        if (modeltest::IsUnsolved(e)) {
            EXPECT_TRUE(modeltest::IsUnsolved(u));
            ++marked;
            continue;
        }
        EXPECT_LT(RelativeError(modeltest::FromEngine(e), c.eps(m.f[i])), tolerance);
        EXPECT_LT(std::abs(modeltest::FromEngine(e).imag() - c.eps(m.f[i]).imag()),
                  tolerance * c.eps(m.f[i]).imag());
        if (c.withMu) {
            EXPECT_LT(RelativeError(modeltest::FromEngine(u), c.mu(m.f[i])), tolerance);
        }
    }
    return marked;
}

} // namespace

TEST(PolynomialFitMiss, LongMagneticSlabInFreeSpaceIsFoundFromTheStartThatSplitsEpsAndMu) {
    // 10 mm at 75-110 GHz: about nine wavelengths in the sample.
    const Case c{"W band 10 mm",       0.0, 0.010, 75e9, 110e9, 201, Constant({4.0, 0.2}),
                 Constant({1.5, 0.1}), true};
    const Measured m = Measure(c);
    for (int order : {0, 1, 2}) {
        SCOPED_TRACE("order choice " + std::to_string(order));
        const PolynomialFit fit = Fit(c, m, order);
        EXPECT_EQ(ExpectMarkedOrRight(c, m, fit, 1e-4), 0);
    }
}

TEST(PolynomialFitMiss, MaterialNoPolynomialFollowsIsMarkedNotShown) {
    const Case cases[] = {
        {"coax 10 mm, 0.05 S/m", 0.0, 0.010, 0.5e9, 6e9, 201, Conducting(3.0, 0.05, 0.05),
         Constant({1.0, 0.0}), false},
        {"WR-90 5 mm, 0.2 S/m", 6.557e9, 0.005, 8.2e9, 12.4e9, 201, Conducting(3.0, 0.05, 0.2),
         Constant({1.0, 0.0}), false},
        {"coax 10 mm magnetic, 0.05 S/m", 0.0, 0.010, 0.5e9, 6e9, 201, Conducting(3.0, 0.05, 0.05),
         Constant({1.5, 0.1}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured m = Measure(c);
        // Nothing shown off by 1 %. A constant misses the loss and is marked; Auto goes on
        // past an order whose figures pass while it misses, so it marks no more than order 4
        // does (which may follow the loss closely enough over a narrow band).
        int marked[6] = {};
        for (int order : {0, 1, 5}) {
            SCOPED_TRACE("order choice " + std::to_string(order));
            marked[order] = ExpectMarkedOrRight(c, m, Fit(c, m, order), 0.01);
        }
        EXPECT_GT(marked[1], 0);
        EXPECT_LE(marked[0], marked[5]);
    }
}

TEST(PolynomialFitMiss, MisfitThatTheNoiseExplainsIsKept) {
    const Case c{"WR-90 10 mm",        6.557e9, 0.010, 8.2e9, 12.4e9, 201, Constant({3.0, 0.2}),
                 Constant({1.5, 0.1}), true};
    for (double level : {1e-4, 1e-3, 5e-3}) {
        SCOPED_TRACE("noise " + std::to_string(level));
        Measured m = Measure(c);
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0.0, level);
        for (int i = 0; i < c.points; ++i) {
            for (CComplex* z : {&m.s11[i], &m.s21[i]}) {
                z->re += noise(random);
                z->im += noise(random);
            }
        }
        for (bool withMu : {true, false}) {
            Case fitted = c;
            fitted.withMu = withMu;
            if (!withMu) {
                fitted.mu = Constant({1.0, 0.0});
                fitted.eps = Constant({3.0, 0.2});
            }
            SCOPED_TRACE(withMu ? "mu and eps" : "eps");
            const PolynomialFit fit = Fit(fitted, m, 1);
            int marked = 0;
            for (int i = 0; i < c.points; ++i) {
                marked += modeltest::IsUnsolved(fit.material.permittivity[i]) ? 1 : 0;
            }
            // Without mu the fit cannot follow a magnetic sample: only the eps and mu fit has
            // nothing beyond its noise.
            if (withMu) {
                EXPECT_EQ(marked, 0);
            } else {
                EXPECT_EQ(marked, c.points);
            }
        }
    }
}

TEST(PolynomialFitMiss, SpoiledPointIsMarkedAlone) {
    const Case c{"coax 10 mm",         0.0,  0.010, 1e9, 10e9, 201, Constant({2.5, 0.05}),
                 Constant({1.0, 0.0}), false};
    Measured m = Measure(c);
    const int spoiled = 77;
    m.s21[spoiled].re += 0.05;
    // A constant, chosen or found: Auto stays at order 0 for one spoiled point.
    for (int order : {1, 0}) {
        SCOPED_TRACE("order choice " + std::to_string(order));
        Orders orders;
        const PolynomialFit fit = Fit(c, m, order, &orders);
        EXPECT_EQ(orders.reported, std::vector<int>{0});
        for (int i = 0; i < c.points; ++i) {
            SCOPED_TRACE("point " + std::to_string(i));
            if (i == spoiled) {
                EXPECT_TRUE(modeltest::IsUnsolved(fit.material.permittivity[i]));
                continue;
            }
            const cd e = modeltest::FromEngine(fit.material.permittivity[i]);
            EXPECT_NEAR(e.real(), 2.5, 2e-4);
            EXPECT_NEAR(e.imag(), 0.05, 2e-4);
        }
    }
}

TEST(PolynomialFitMiss, AutoGoesPastAnOrderThatMissesWhatItsFiguresAverageAway) {
    // Over X band the conductor's loss falls by a third: a constant's differences stay within
    // the figures' spread test, though it misses the loss at both ends.
    const Case c{
        "WR-90 5 mm, 0.2 S/m", 6.557e9, 0.005, 8.2e9, 12.4e9, 201, Conducting(3.0, 0.05, 0.2),
        Constant({1.0, 0.0}),  false};
    const Measured m = Measure(c);
    Orders orders;
    const PolynomialFit fit = Fit(c, m, 0, &orders);
    ASSERT_EQ(orders.reported.size(), 1u);
    EXPECT_GT(orders.reported[0], 0);
    EXPECT_EQ(ExpectMarkedOrRight(c, m, fit, 0.01), 0);
}
