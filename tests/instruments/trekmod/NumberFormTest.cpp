// The number forms of the commands, whatever the process locale.
#include "instruments/trekmod/ScpiNumber.h"
#include "tests/platform/text/DecimalCommaLocale.h"

#include <gtest/gtest.h>

using velloran::trekmod::FormatExponent;
using velloran::trekmod::FormatPlain;

namespace {

void checkForms() {
    const std::pair<double, const char*> plain[] = {
        {1e9, "1000000000."},
        {1.5e9, "1500000000."},
        {30e3, "30000."},
        {-10, "-10."},
        {-20.25, "-20.25"},
        {0, "0."},
        {0.5, "0.5"},
        {2.4e-5, "0.000024"},
        {1234567.891, "1234567.891"},
        {123456789.0123456, "123456789.012"}, // twelve significant digits
        {2.0000000000004e9, "2000000000."},
        {999999999999.4, "999999999999."},
        {999999999999.6, "1.e+012"}, // rounds to thirteen digits before the point
        {1.5e13, "1.5e+013"},
    };
    for (const auto& [v, text] : plain)
        EXPECT_EQ(FormatPlain(v), text) << v;
    const std::pair<double, const char*> exponent[] = {
        {1e9, "1.00000000000e+009"},       {-2.5e-10, "-2.50000000000e-010"},
        {0, "0.00000000000e+000"},         {0.1, "1.00000000000e-001"},
        {1.0 / 3.0, "3.33333333333e-001"}, {6.02214076e23, "6.02214076000e+023"},
        {1e-300, "1.00000000000e-300"},
    };
    for (const auto& [v, text] : exponent)
        EXPECT_EQ(FormatExponent(v), text) << v;
}

} // namespace

TEST(TrekmodNumberForms, PlainAndExponentForms) {
    checkForms();
}

TEST(TrekmodNumberForms, TheSameUnderADecimalCommaLocale) {
    velloran::testing::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale on this system";
    checkForms();
}
