// The split post's permittivity from its resonance shift, against the closed form of a table
// whose filling constant is linear in e' and in the thickness: h K (e' - 1) is then a quadratic
// in e', whose roots on the table's range the test finds by the quadratic formula.

#include "methods/cavity/engine/Perturbation.h"
#include "methods/cavity/engine/SpdrResonatorFile.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two rows a thickness, at e' 1 and 15: K(h, e') = a(h) - b(h) (e' - 1).
struct LinearTable {
    double h0, h1;       // m
    double k0[2], k1[2]; // K at e' 1 and at e' 15, for h0 and h1 (1/m)

    std::string Text() const {
        std::ostringstream t;
        t << "VELLORAN SPDR 1\n"
          << "K " << h0 << " 1 " << k0[0] << "\nK " << h0 << " 15 " << k1[0] << "\n"
          << "K " << h1 << " 1 " << k0[1] << "\nK " << h1 << " 15 " << k1[1] << "\n";
        return t.str();
    }
    double A(double h) const { return k0[0] + (h - h0) / (h1 - h0) * (k0[1] - k0[0]); }
    double B(double h) const {
        const double top = k1[0] + (h - h0) / (h1 - h0) * (k1[1] - k1[0]);
        return (A(h) - top) / 14.0;
    }
    double K(double h, double e) const { return A(h) - B(h) * (e - 1.0); }
    // Every e' in [1, 15] with h K (e' - 1) = shift, ascending.
    std::vector<double> Roots(double h, double shift) const {
        const double a = A(h), b = B(h), c = shift / h; // b x^2 - a x + c = 0, x = e' - 1
        std::vector<double> out;
        const double disc = a * a - 4.0 * b * c;
        for (const double sign : {-1.0, 1.0}) {
            const double x = (a + sign * std::sqrt(disc)) / (2.0 * b);
            if (x >= 0.0 && x <= 14.0)
                out.push_back(1.0 + x);
        }
        return out;
    }
};

// The example of the resonator file's format: K falls from 30 to 2 (1.5) 1/m over the table.
const LinearTable kExample{0.0001, 0.0020, {30.0, 29.0}, {2.0, 1.5}};
// A table whose K falls slowly: h K (e' - 1) rises over the whole range.
const LinearTable kGentle{0.0001, 0.0020, {30.0, 30.0}, {23.0, 23.0}};

TEST(SplitPost, ASampleIsTheOneRootOrTheTableIsSaidToBeAmbiguous) {
    const struct {
        const char* name;
        const LinearTable& table;
        double h, e1, e2; // m; the sample, losses positive
        int roots;        // on the table's range, by the closed form
    } cases[] = {
        {"example, 1.0 mm, e' 9.8", kExample, 1.0e-3, 9.8, 0.01, 2},
        {"example, 0.1 mm, e' 14", kExample, 0.1e-3, 14.0, 0.02, 2},
        {"example, 0.1 mm, e' 3", kExample, 0.1e-3, 3.0, 0.002, 2},
        {"example, 0.1 mm, e' 1.5: the other root lies above the table", kExample, 0.1e-3, 1.5,
         0.001, 1},
        {"example, 2.0 mm, e' 1.8", kExample, 2.0e-3, 1.8, 0.001, 2},
        {"gentle, 1.2 mm, e' 10.2", kGentle, 1.2e-3, 10.2, 0.05, 1},
        {"gentle, 0.5 mm, e' 3.8", kGentle, 0.5e-3, 3.8, 0.004, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cavity::SpdrResonator resonator;
        std::string why;
        ASSERT_TRUE(resonator.Parse(c.table.Text(), "table", why)) << why;
        const double fc = 5e9, qc = 9000.0;
        const double k = c.table.K(c.h, c.e1);
        const double shift = c.h * k * (c.e1 - 1.0);
        const double fs = fc * (1.0 - shift);
        const double qs = 1.0 / (1.0 / qc + c.h * k * c.e2);
        const std::vector<double> roots = c.table.Roots(c.h, shift);
        ASSERT_EQ(static_cast<int>(roots.size()), c.roots);
        const cavity::Permittivity p = cavity::SplitPost(resonator, c.h, fc, qc, fs, qs);
        if (roots.size() == 1) {
            ASSERT_TRUE(p.ok) << p.error;
            EXPECT_NEAR(p.real, c.e1, 1e-9 * c.e1);
            EXPECT_NEAR(p.imag, c.e2, 1e-6 * c.e2);
            continue;
        }
        EXPECT_FALSE(p.ok) << p.real;
        EXPECT_NE(p.error.find("more than one permittivity"), std::string::npos) << p.error;
        for (const double r : roots) {
            std::ostringstream v;
            v << std::fixed << std::setprecision(2) << r;
            EXPECT_NE(p.error.find(v.str()), std::string::npos) << v.str() << ": " << p.error;
        }
    }
}

} // namespace
