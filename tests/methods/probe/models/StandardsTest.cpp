// Water and the user standards' relaxations.

#include "methods/probe/models/DielectricStandards.h"
#include "tests/methods/probe/models/ProbeReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace velloran::probe;
using probetest::cd;

// Divides, rounds to the nearest whole number (halves away from zero) and scales back: 78.36 with
// step 0.1 gives 783.6, then 784, then 78.4. The product can miss the decimal literal by a last
// bit, so callers compare with EXPECT_DOUBLE_EQ, not exact equality.
double RoundTo(double x, double step) {
    return std::round(x / step) * step;
}

TEST(ProbeWater, PublishedValuesOfPureWaterAt25C) {
    // Pure water at 25 degrees C: static permittivity 78.4 and relaxation time 8.3 ps
    // (Kaatze, J. Chem. Eng. Data 34 (1989) 371: 78.36 and 8.27 ps).
    const WaterParameters w = WaterRelaxation(25.0);
    EXPECT_DOUBLE_EQ(RoundTo(w.epsS, 0.1), 78.4);
    EXPECT_DOUBLE_EQ(RoundTo(w.tau * 1e12, 0.1), 8.3);
    // Rounding alone would accept 78.35 to 78.45 and 8.25 to 8.35 ps; these bounds narrow that to
    // at most 78.41, and to 8.26 to 8.28 ps.
    EXPECT_NEAR(w.epsS, 78.36, 0.05);
    EXPECT_NEAR(w.tau, 8.27e-12, 0.01e-12);
    // The static limit of the permittivity is that value.
    const CComplex zero = WaterPermittivity(0.0, 25.0);
    EXPECT_DOUBLE_EQ(zero.re, w.epsS);
    EXPECT_EQ(zero.im, 0.0);
}

TEST(ProbeWater, ModelFiguresAt20And25C) {
    struct Case {
        double celsius, epsS, epsInf, tau, re1GHz, im1GHz;
    };
    // The imaginary parts are negative because permittivity is e' - j e''. At 25 C, w tau is 2 pi
    // * 1e9 * 8.27e-12 = 0.052, so the loss is 73.305 * 0.052 / 1.0027 = 3.80 and the real part
    // 5.085 + 73.305 / 1.0027 = 78.19.
    for (const Case& c : {Case{25.0, 78.39, 5.085, 8.27e-12, 78.19, -3.80},
                          Case{20.0, 80.21, 5.222, 9.47e-12, 79.94, -4.44}}) {
        const WaterParameters w = WaterRelaxation(c.celsius);
        // Half a unit of the last digit quoted in the table; epsInf is held to 1e-12, as an exact
        // figure.
        EXPECT_NEAR(w.epsS, c.epsS, 0.005) << c.celsius;
        EXPECT_NEAR(w.epsInf, c.epsInf, 1e-12) << c.celsius;
        EXPECT_NEAR(w.tau, c.tau, 0.005e-12) << c.celsius;
        const CComplex e = WaterPermittivity(1e9, c.celsius);
        EXPECT_NEAR(e.re, c.re1GHz, 0.005) << c.celsius;
        EXPECT_NEAR(e.im, c.im1GHz, 0.005) << c.celsius;
        // A Debye relaxation with those parameters, in the closed form.
        const cd want = probetest::Relaxation(0, w.epsS, w.epsInf, 0.0, w.tau, 1e9);
        // The reference takes the computed parameters, not the table's rounded ones, so the bound
        // can be 1e-12.
        EXPECT_LT(probetest::RelativeError(cd(e.re, e.im), want), 1e-12);
    }
}

TEST(ProbeUserStandards, RelaxationsAgreeWithTheirClosedForms) {
    struct Case {
        int model;
        double epsS, epsInf, p, tau;
    };
    for (const Case& c :
         {Case{kDebye, 80.4, 4.23, 0.013, 9.3e-12}, Case{kColeCole, 40.0, 4.0, 0.2, 2e-11},
          Case{kColeDavidson, 20.0, 3.0, 0.3, 5e-11}, Case{kColeDavidson, 35.0, 5.0, 0.5, 1e-10}}) {
        for (double f : {1e8, 1e9, 5e9, 2e10}) {
            const CComplex got = RelaxationPermittivity(c.model, c.epsS, c.epsInf, c.p, c.tau, f);
            // The Debye row carries p = 0.013 while the reference gets 0, so agreement shows that
            // p has no effect on a Debye standard. The other model constants pass through
            // unchanged and must equal the reference's own shape numbers.
            const cd want = probetest::Relaxation(c.model == kDebye ? 0 : c.model, c.epsS, c.epsInf,
                                                  c.model == kDebye ? 0.0 : c.p, c.tau, f);
            EXPECT_LT(probetest::RelativeError(cd(got.re, got.im), want), 1e-12)
                << "model " << c.model << " f " << f;
            EXPECT_LT(got.im, 0.0); // a loss
        }
    }
}

TEST(ProbeUserStandards, SpecialCases) {
    const double f = 3e9;
    // tau = 0: the static permittivity.
    const CComplex debye0 = RelaxationPermittivity(kDebye, 30.0, 5.0, 0.0, 0.0, f);
    EXPECT_EQ(debye0.re, 30.0);
    EXPECT_EQ(debye0.im, 0.0);
    const CComplex cole0 = RelaxationPermittivity(kColeCole, 30.0, 5.0, 0.4, 0.0, f);
    EXPECT_EQ(cole0.re, 30.0);
    EXPECT_EQ(cole0.im, 0.0);
    // p = 0: both shapes are the Debye relaxation.
    const CComplex debye = RelaxationPermittivity(kDebye, 30.0, 5.0, 0.0, 1e-11, f);
    for (int model : {kColeCole, kColeDavidson}) {
        const CComplex z = RelaxationPermittivity(model, 30.0, 5.0, 0.0, 1e-11, f);
        EXPECT_NEAR(z.re, debye.re, 1e-12);
        EXPECT_NEAR(z.im, debye.im, 1e-12);
    }
    // Cole-Davidson with p = 0.5: the denominator is the principal root of 1 + j w tau.
    const CComplex cd05 = RelaxationPermittivity(kColeDavidson, 30.0, 5.0, 0.5, 1e-11, f);
    // The 25 is epsS - epsInf, and the exponent 1 - p and p coincide at 0.5.
    const cd want = 5.0 + 25.0 / std::sqrt(cd(1.0, 2.0 * M_PI * f * 1e-11));
    EXPECT_NEAR(cd05.re, want.real(), 1e-12);
    EXPECT_NEAR(cd05.im, want.imag(), 1e-12);
    // An unknown model is the Cole-Cole one.
    const CComplex seven = RelaxationPermittivity(7, 30.0, 5.0, 0.2, 1e-11, f);
    const CComplex cole = RelaxationPermittivity(kColeCole, 30.0, 5.0, 0.2, 1e-11, f);
    // Exact equality, since both calls have the same arguments apart from the model number.
    EXPECT_EQ(seven.re, cole.re);
    EXPECT_EQ(seven.im, cole.im);
}

TEST(ProbeUserStandards, TableTakesTheNearestRowFirstAmongEquals) {
    CFreqList freqs;
    freqs.Add(1e9);
    freqs.Add(3e9);
    CData values;
    values.Add(CComplex(10.0, -1.0));
    values.Add(CComplex(30.0, -3.0));
    struct Case {
        double f;
        double re;
    };
    // No interpolation: 2 GHz lies 1 GHz from both rows and takes the first, 10, not the mean of
    // 20. Frequencies outside the table take the end row, as 9 GHz and 0 do.
    for (const Case& c : {Case{2e9, 10.0}, Case{2.5e9, 30.0}, Case{9e9, 30.0}, Case{0.0, 10.0}})
        EXPECT_EQ(UserStdTableValue(freqs, values, c.f).re, c.re) << c.f;

    UserStandardModel table;
    table.model = kTable;
    // The model holds pointers to the lists, so they must outlive its use.
    table.tableFreqs = &freqs;
    table.tableValues = &values;
    EXPECT_EQ(UserStdPermittivity(table, 2.9e9).re, 30.0);

    // A table without frequencies gives row 0; a short values column raises.
    const CFreqList none;
    EXPECT_EQ(UserStdTableValue(none, values, 5e9).re, 10.0);
    CData shortValues;
    shortValues.Add(CComplex(1.0, 0.0));
    // 3 GHz selects row 1, but this column has only row 0.
    EXPECT_THROW(UserStdTableValue(freqs, shortValues, 3e9), std::out_of_range);
    EXPECT_THROW(UserStdTableValue(none, CData(), 3e9), std::out_of_range);
    UserStandardModel missing;
    missing.model = kTable;
    EXPECT_THROW(UserStdPermittivity(missing, 1e9), std::out_of_range);
}

} // namespace
