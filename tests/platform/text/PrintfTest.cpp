#include "platform/text/Printf.h"

#include "tests/platform/text/DecimalCommaLocale.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

using velloran::text::AppendExponent;
using velloran::text::Sprintf;

namespace {

// The C library's form (two-digit exponents) widened to three exponent digits.
std::string Widened(const char* format, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    std::string s(buf);
    const auto e = s.find_first_of("eE");
    if (e != std::string::npos && s.size() - (e + 2) == 2)
        s.insert(e + 2, "0");
    return s;
}

TEST(Printf, ClassicRuntimeForms) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {Sprintf("%.8e", 0.5), "5.00000000e-001"},
        {Sprintf("%.8e", -0.5), "-5.00000000e-001"},
        {Sprintf("%.8e", 1e9), "1.00000000e+009"},
        {Sprintf("%e", 1.0), "1.000000e+000"},
        {Sprintf("%E", 12345.678), "1.234568E+004"},
        {Sprintf("%.3e", 1e-300), "1.000e-300"},
        {Sprintf("%.2e", 0.0), "0.00e+000"},
        {Sprintf("%g", 1e9), "1e+009"},
        {Sprintf("%g", 100000.0), "100000"},
        {Sprintf("%g", 0.0001), "0.0001"},
        {Sprintf("%g", 0.00001), "1e-005"},
        {Sprintf("%G", 2.5e-7), "2.5E-007"},
        {Sprintf("%#g", 1.0), "1.00000"},
        {Sprintf("%0.2f", 2.5), "2.50"},
        {Sprintf("%0.2f %s", 500.0, "mU"), "500.00 mU"},
        {Sprintf("%8.3f|%-8.3f|%08.3f", -1.5, 1.5, -1.5), "  -1.500|1.500   |-001.500"},
        {Sprintf("%+d % d %05d %-4d|", 7, 7, -42, 3), "+7  7 -0042 3   |"},
        {Sprintf("%x %X %#x %o %u", 255, 255, 255, 8, 4000000000U), "ff FF 0xff 10 4000000000"},
        {Sprintf("%s%d%d%s", "S", 2, 1, ""), "S21"},
        {Sprintf("%s%d_%d%s", "S", 10, 1, "(R)"), "S10_1(R)"},
        {Sprintf("%.3s|%5s|%-5s|", "abcdef", "ab", "ab"), "abc|   ab|ab   |"},
        {Sprintf("%c%c 100%%", 'O', 'K'), "OK 100%"},
        {Sprintf("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 0.25), "   1|2  |0.2"},
        {Sprintf("%ld %lld %I64d %hd", 1L, 2LL, 3LL, 4), "1 2 3 4"},
        {Sprintf("%e %E %f", INFINITY, -INFINITY, NAN), "inf -INF nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Printf, TooFewArgumentsIsAnError) {
    EXPECT_THROW(Sprintf("%d %d", 1), std::invalid_argument);
}

TEST(Printf, AgreesWithTheCLibraryOnRandomValues) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    const char* formats[] = {"%.8e", "%e", "%.15e", "%g", "%.12g", "%0.2f", "%.3E", "%+.5g"};
    for (int n = 0; n < 4000; ++n) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng) / (n % 2 ? 1 : 20));
        for (const char* f : formats) {
            ASSERT_EQ(Sprintf(f, v), Widened(f, v)) << f << " " << v;
        }
        std::string out;
        AppendExponent(out, v, 8);
        ASSERT_EQ(out, Widened("%.8e", v));
    }
}

TEST(Printf, IgnoresTheProcessLocale) {
    velloran::testing::DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma here";
    EXPECT_EQ(Sprintf("%.8e|%0.2f|%g", 0.5, 2.5, 1.25), "5.00000000e-001|2.50|1.25");
    std::string out;
    AppendExponent(out, -1234.5, 3);
    EXPECT_EQ(out, "-1.234e+003");
}

} // namespace
