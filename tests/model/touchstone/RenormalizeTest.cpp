/*
 * Checks the change of reference impedance on two-port sets, against results that can be worked
 * out by hand and against input that has to be refused. TwoPort fills a set from matrices and
 * references, RenormalizeTo changes that set in place, and At reads single values back as
 * std::complex for the comparison. The expected values come from formulas in the tests themselves,
 * so no files are needed. The last test covers both the refusals and what becomes of mixed-mode
 * parameters.
 */
#include "model/touchstone/Renormalize.h"

#include "model/touchstone/TSParserException.h"

#include <array>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Complex = std::complex<double>;

// Each matrix lists its entries in the order S11, S21, S12, S22, and `s` needs one matrix per
// frequency. The frequencies must go in before the parameters, because the set refuses a parameter
// of another length. The references are stored unchecked, which lets the refusal cases hand over a
// wrong count or a negative value.
void TwoPort(CSnPData& set, const std::vector<double>& f,
             const std::vector<std::array<Complex, 4>>& s, std::vector<double> references) {
    for (double v : f)
        set.Add(v);
    const char* names[] = {"S11", "S21", "S12", "S22"};
    for (int p = 0; p < 4; ++p) {
        auto parameter = std::make_unique<CSParameter>(names[p]);
        for (const auto& m : s)
            parameter->values.Add(CComplex(m[static_cast<std::size_t>(p)].real(),
                                           m[static_cast<std::size_t>(p)].imag()));
        EXPECT_TRUE(set.Add(std::move(parameter)));
    }
    set.references = std::move(references);
}

// The name must be present: Lookup gives a null pointer for an unknown one, and it is dereferenced
// here.
Complex At(const CSnPData& set, const char* name, int k) {
    const CComplex z = set.Lookup(name)->values[k];
    return {z.re, z.im};
}

// A line of impedance Z and electrical length theta, matched in its own reference, seen
// from 50 ohms (the textbook ABCD result): with z = Z / 50 and
// den = 2 cos theta + j (z + 1/z) sin theta, S11 = S22 = j (z - 1/z) sin theta / den and
// S21 = S12 = 2 / den.
TEST(Renormalize, MatchedLineOfAnotherImpedanceTakesItsClosedForm) {
    for (double ohms : {75.0, 25.0, 120.0}) {
        SCOPED_TRACE(ohms);
        std::vector<double> f;
        std::vector<std::array<Complex, 4>> s;
        std::vector<double> thetas = {0.3, 1.1, 2.5};
        for (double theta : thetas) {
            // The frequency merely labels the point; theta is what enters the formulas.
            f.push_back(theta * 1e9);
            // In its own reference the line reflects nothing and delays the wave by theta, hence
            // S21 = S12 = e^(-j theta).
            const Complex t = std::polar(1.0, -theta);
            s.push_back({Complex(0, 0), t, t, Complex(0, 0)});
        }
        CSnPData set;
        TwoPort(set, f, s, {ohms, ohms});
        RenormalizeTo(set, 2, 50);
        EXPECT_EQ(set.references, (std::vector<double>{50, 50}));
        // 1.5, 0.5 and 2.4 for the three impedances, so z - 1/z takes both signs: 0.833 for 75
        // ohms and -1.5 for 25 ohms.
        const double z = ohms / 50;
        for (int k = 0; k < 3; ++k) {
            const double theta = thetas[static_cast<std::size_t>(k)];
            const Complex den = 2 * std::cos(theta) + Complex(0, 1) * (z + 1 / z) * std::sin(theta);
            const Complex s11 = Complex(0, 1) * (z - 1 / z) * std::sin(theta) / den;
            const Complex s21 = 2.0 / den;
            // The magnitude of the complex difference bounds the error of the real and the
            // imaginary part at once.
            EXPECT_NEAR(std::abs(At(set, "S11", k) - s11), 0, 1e-14);
            EXPECT_NEAR(std::abs(At(set, "S22", k) - s11), 0, 1e-14);
            EXPECT_NEAR(std::abs(At(set, "S21", k) - s21), 0, 1e-14);
            EXPECT_NEAR(std::abs(At(set, "S12", k) - s21), 0, 1e-14);
        }
    }
}

// A 75 ohm load on port 1 and a 25 ohm one on port 2, each matched in its own port's
// reference: at 50 ohms they reflect (75-50)/(75+50) = 0.2 and (25-50)/75 = -1/3.
TEST(Renormalize, PortsTakeTheirOwnReference) {
    CSnPData set;
    TwoPort(set, {1e9}, {{Complex(0, 0), Complex(0, 0), Complex(0, 0), Complex(0, 0)}}, {75, 25});
    RenormalizeTo(set, 2, 50);
    EXPECT_NEAR(std::abs(At(set, "S11", 0) - 0.2), 0, 1e-15);
    EXPECT_NEAR(std::abs(At(set, "S22", 0) + 1.0 / 3), 0, 1e-15);
    EXPECT_NEAR(std::abs(At(set, "S21", 0)), 0, 1e-15);
}

// No references at all is treated like references equal to the target. The comparison is exact,
// not within a tolerance: a set already at 50 ohms must come out without even a rounding error.
TEST(Renormalize, SetsAtTheReferenceStayAsTheyAre) {
    const std::array<Complex, 4> m = {Complex(0.1, 0.2), Complex(0.3, 0.4), Complex(0.5, 0.6),
                                      Complex(0.7, 0.8)};
    for (std::vector<double> references : {std::vector<double>{}, std::vector<double>{50, 50}}) {
        CSnPData set;
        TwoPort(set, {1e9}, {m}, references);
        RenormalizeTo(set, 2, 50);
        EXPECT_EQ(At(set, "S21", 0), m[1]);
    }
}

TEST(Renormalize, RefusalsAndMixedModeParameters) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::array<Complex, 4> open = {Complex(1, 0), Complex(0, 0), Complex(0, 0),
                                         Complex(1, 0)};
    // From 75 ohms G = -0.2, so a reflection of -5 makes I - G S singular.
    const std::array<Complex, 4> singular = {Complex(-5, 0), Complex(0, 0), Complex(0, 0),
                                             Complex(0.5, 0)};
    // In order: references that are not numbers, a negative one, one reference for two ports, and
    // the singular matrix, where 1 - (-0.2) * (-5) = 0 leaves nothing to divide by.
    const std::pair<std::array<Complex, 4>, std::vector<double>> cases[] = {
        {open, {nan, nan}}, {open, {75, -75}}, {open, {75}}, {singular, {75, 75}}};
    for (const auto& [matrix, references] : cases) {
        CSnPData set;
        TwoPort(set, {1e9}, {matrix}, references);
        EXPECT_THROW(RenormalizeTo(set, 2, 50), TSParserException);
    }
    // A frequency and valid references but no S-parameters: the full two-port matrix has to be
    // there before it can be converted.
    CSnPData incomplete;
    incomplete.Add(1e9);
    incomplete.references = {75, 75};
    EXPECT_THROW(RenormalizeTo(incomplete, 2, 50), TSParserException);

    CSnPData withMixed;
    TwoPort(withMixed, {1e9}, {open}, {75, 75});
    auto sdd = std::make_unique<CSParameter>("SDD11");
    sdd->values.Add(CComplex(0.5, 0));
    ASSERT_TRUE(withMixed.Add(std::move(sdd)));
    // The mixed-mode value was stated for the old 75 ohm references and is not converted along
    // with the matrix, so it must go, leaving just the four single-ended parameters.
    RenormalizeTo(withMixed, 2, 50);
    EXPECT_EQ(withMixed.Lookup("SDD11"), nullptr);
    EXPECT_EQ(withMixed.GetParameters().size(), 4u);
}

} // namespace
