// The two-thickness model through its driver over sweeps whose first point falls on every
// part of a turn, from the delay estimate of the whole sweep; and the reflection-only start
// that converges to a root of negative real permittivity.

#include "tests/engine/line_drivers/Channel.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
using namespace drivertest;

struct Medium {
    const char* name;
    int holder;
    double fc;    // Hz
    double d;     // m, the single thickness
    cd eps, mu;   // kernel sign
    double start; // Hz, lowest first frequency
    double span;  // Hz, resolves the sample's delay
};

const Medium kMedia[] = {
    {"coax", COAX, 0.0, 0.030, cd(2.6, -0.02), cd(1.3, -0.01), 2e9, 12e9},
    {"waveguide", WAVEGUIDE, 6.557e9, 0.080, cd(2.6, -0.02), cd(1.0, 0.0), 8.2e9, 4.2e9},
    {"free_space", FREESPACE, 0.0, 0.030, cd(3.0, -0.05), cd(1.2, -0.02), 4e9, 12e9},
};

// Whole turns of the lossless part of the single thickness at f.
double Turns(const Medium& m, double f) {
    const double k = f / slabref::kC;
    return m.d * std::sqrt(k * k * std::real(m.eps * m.mu) - std::pow(m.fc / slabref::kC, 2));
}

double FirstFrequency(const Medium& m, double fraction) {
    const double k = (std::floor(Turns(m, m.start)) + 1.0 + fraction) / m.d;
    return slabref::kC *
           std::sqrt((k * k + std::pow(m.fc / slabref::kC, 2)) / std::real(m.eps * m.mu));
}

TEST(TwoThicknessBranch, EveryPartOfATurnAtTheFirstPointGivesTheMaterial) {
    for (const Medium& m : kMedia) {
        for (int tenth = 0; tenth < 10; ++tenth) {
            const double fraction = 0.05 + 0.1 * tenth;
            Scene s;
            s.name = m.name;
            s.holder = m.holder;
            s.fc = m.fc;
            s.fStart = FirstFrequency(m, fraction);
            s.fStop = s.fStart + m.span;
            s.points = 101;
            s.thickness = m.d;
            s.holderLength = 2.0 * m.d + 0.01;
            s.eps = m.eps;
            s.mu = m.mu;
            Channel ch;
            MeasureModel(ch, s, TWO_THICKNESS);
            ch.line.options.model = TWO_THICKNESS;
            ch.Mode(1);
            ASSERT_TRUE(ch.line.Calculate());
            const auto& slot = ch.host.slots[0];
            ASSERT_EQ(slot.eArray.GetSize(), s.points);
            int wrong = -1;
            for (int i = 0; i < s.points && wrong < 0; ++i) {
                const cd e = Stored(Channel::Get(slot.eArray, i));
                const cd u = Stored(Channel::Get(slot.uArray, i));
                if (std::abs(e - m.eps) > 1e-6 * std::abs(m.eps) ||
                    std::abs(u - m.mu) > 1e-6 * std::abs(m.mu)) {
                    wrong = i;
                }
            }
            EXPECT_EQ(wrong, -1) << m.name << ", " << fraction << " of a turn at the first point ";
        }
    }
}

// A 5 mm sample of 4 - j0.1 on a short in free space. Started from an operator's estimate
// just beside air, the Newton steps reach another root of the same reflection, with a negative
// real part: such points are unsolved, never a result. From the default estimate the start
// comes from the sweep's round trip, and every point is the sample.
TEST(ReflectionOnlyRoots, NegativeRealPermittivityIsUnsolved) {
    Scene s;
    s.name = "short-backed free space";
    s.holder = FREESPACE;
    s.fStart = 17e9; // where a start beside 1 - j0 reaches e' < 0
    s.fStop = 20e9;
    s.points = 31;
    s.thickness = 0.005;
    s.holderLength = 0.05;
    s.eps = {4.0, -0.1};
    for (const double startReal : {1.0001, 1.0}) {
        SCOPED_TRACE(startReal);
        Channel ch;
        MeasureModel(ch, s, SHORT_BACKED);
        ch.line.options.model = SHORT_BACKED;
        ch.line.estimate.estimateEpsReal = startReal;
        ch.line.estimate.estimateEpsImag = 0.0;
        ch.Mode(1);
        ASSERT_TRUE(ch.line.Calculate());
        const auto& slot = ch.host.slots[0];
        ASSERT_EQ(slot.eArray.GetSize(), s.points);
        for (int i = 0; i < s.points; ++i) {
            const CComplex e = slot.eArray[i];
            const bool unsolved = e.re == 9999.0 && e.im == 9999.0;
            const bool sample = std::abs(Stored(cd(e.re, e.im)) - s.eps) < 1e-6;
            EXPECT_TRUE(startReal == 1.0 ? sample : unsolved || sample)
                << "point " << i << ": " << e.re << " - j" << e.im;
        }
        if (startReal != 1.0) {
            EXPECT_EQ(slot.eArray[0].re, 9999.0);
        }
    }
}

} // namespace
