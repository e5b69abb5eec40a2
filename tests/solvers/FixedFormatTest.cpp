#include "solvers/FixedFormat.h"
#include "tests/platform/text/DecimalCommaLocale.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <locale>

namespace {

struct RealCase {
    const char* line;
    double value;
};

TEST(FixedFormat, RealFieldsReadAsSixImpliedDecimals) {
    const RealCase cases[] = {
        {"0.0254", 0.0254},
        {"25400", 0.0254}, // no decimal point: six digits from the right
        {"254", 0.000254},
        {"   2 54   ", 0.000254}, // blanks inside the field are ignored
        {"", 0.0},
        {"                    ", 0.0},
        {"-1.5", -1.5},
        {"+7.", 7.0},
        {".5", 0.5},
        {"5.8E7", 5.8e7},
        {"5.8e+7", 5.8e7},
        {"1.0D-3", 1e-3},
        {"1.5+3", 1500.0}, // signed exponent without a letter
        {"2.5-2", 0.025},
        {"1E3", 1e-3}, // implied decimals apply before the exponent
        {"9.87654321e9", 9.87654321e9},
        {"0.0254              trailing comment", 0.0254}, // columns beyond 20 are not read
        {"12345678901234567890123", 12345678901234.56789},
    };
    for (const RealCase& c : cases) {
        const auto value = readRealField(c.line);
        ASSERT_TRUE(value.has_value()) << c.line;
        EXPECT_NEAR(*value, c.value, 1e-15 * std::fabs(c.value)) << c.line;
    }
}

TEST(FixedFormat, MalformedRealFieldsAreRejected) {
    for (const char* line : {"abc", "1.2.3", "1E", "1E+", "--1", "+", ".", "1,5", "0x10", "1.0Q3",
                             "inf", "nan", "1e999", "1.5 e 3x"})
        EXPECT_FALSE(readRealField(line).has_value()) << line;
}

TEST(FixedFormat, IntegerFieldsReadInFourColumns) {
    const struct {
        const char* line;
        long long value;
    } cases[] = {{"  10", 10}, {"10", 10},  {"  105", 10}, {" 1 0", 10},
                 {"", 0},      {"    ", 0}, {"-3", -3},    {"+12", 12}};
    for (const auto& c : cases) {
        const auto value = readIntegerField(c.line);
        ASSERT_TRUE(value.has_value()) << c.line;
        EXPECT_EQ(*value, c.value) << c.line;
    }
    for (const char* line : {"1.0", "a", "+", "1-2"})
        EXPECT_FALSE(readIntegerField(line).has_value()) << line;
}

TEST(FixedFormat, ValuesRunningPastTheirFieldAreTold) {
    const struct {
        const char* line;
        std::size_t width;
        bool real;
        bool runsPast;
    } cases[] = {
        {"1000000000", 4, false, true},
        {"  10", 4, false, false},
        {"  10xyz", 4, false, false}, // text after the field is a comment
        {"  10 5", 4, false, false},  // so is a number after a blank
        {"  1 0", 4, false, false},   // the field ends in a blank
        {"1234.5", 4, false, true},   // a decimal point goes on with the number
        {"1234E5", 4, false, false},  // an exponent is no part of an integer
        {"0.01900000000000000001", 20, true, true},
        {"5.800000000000000000E7", 20, true, true}, // the exponent would be cut off
        {"5.800000000000000000-7", 20, true, true},
        {"0.0190              cavity radius a (m)", 20, true, false},
        {"0.019000000000000000 1", 20, true, false},
        {"0.019", 20, true, false},
        {"", 20, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsPastField(c.line, c.width, c.real), c.runsPast) << c.line;
}

TEST(FixedFormat, F15_7) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{3.9977554, "      3.9977554"},     {0.00002, "      0.0000200"},
                 {0.0, "      0.0000000"},           {-1.5, "     -1.5000000"},
                 {1.23456785e-3, "      0.0012346"}, {1234567.1234567, "1234567.1234567"},
                 {12345678.5, "***************"},    {-1234567.5, "***************"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatF15_7(c.value), c.text) << c.value;
}

TEST(FixedFormat, G15_6) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {9.87654321, "    9.87654    "}, {10.396984, "    10.3970    "},
        {9.9999999, "    10.0000    "},  {123.4567, "    123.457    "},
        {0.1, "   0.100000    "},        {0.09999996, "   0.100000    "},
        {0.0999999, "   0.999999E-01"},  {999999.4, "    999999.    "},
        {999999.5, "   0.100000E+07"},   {1.5e12, "   0.150000E+13"},
        {-2.5, "   -2.50000    "},       {0.0, "   0.000000E+00"},
        {1.5e-120, "   0.150000-119"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatG15_6(c.value), c.text) << c.value;
}

TEST(FixedFormat, DecimalCommaLocaleChangesNothing) {
    velloran::testing::DecimalCommaLocale comma;
    // The set-up installs the locale sources, so a missing locale is a fault of the machine.
    ASSERT_TRUE(comma.active()) << "no decimal-comma locale could be made (package locales)";
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::exception&) {
    }
    EXPECT_NEAR(*readRealField("3.75"), 3.75, 0.0);
    EXPECT_EQ(formatF15_7(3.75), "      3.7500000");
    EXPECT_EQ(formatG15_6(3.75), "    3.75000    ");
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
}

} // namespace
