/*
 * Checks both directions of number handling for mnemonic commands: doubles written as command text
 * and integers read from the start of a reply.
 */
#include "instruments/mnemonic/MnemonicNumber.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>

// The decimal point stays even without a fraction. 999999999999 has 12 digits and is written
// plainly; 1.25e13 needs 14 and takes an exponent.
TEST(MnemonicNumber, CommandFormsOfValues) {
    const std::pair<double, const char*> cases[] = {
        {1e9, "1000000000."},
        {1.5e9, "1500000000."},
        {1234567890.123456, "1234567890.12"}, // 12 significant digits
        {123.456789012345, "123.456789012"},
        {0.5, "0.5"},
        {1.5e-9, "0.0000000015"},
        {2e-10, "0.0000000002"},
        {-10.0, "-10."},
        {0.0, "0."},
        {999999999999.0, "999999999999."},
        {1e20, "1E+20"}, // more than 12 digits before the point
        {1.25e13, "1.25E+13"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatMnemonicNumber(value), text) << value;
}

// A leading 0 means octal, so "034" is 3*8+4 = 28, but "08" is no octal number and reads as 8.
// Values beyond int stop at its limits; a second sign gives no number.
TEST(MnemonicNumber, LeadingIntegersInAnyNotation) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"28,\"NO SPACE\"", 28},
        {"0x1C", 28},
        {"034", 28},
        {"-5,\"x\"", -5},
        {"  +7\n", 7},
        {"0", 0},
        {"08", 8},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"99999999999", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"--9223372036854775808", std::nullopt}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(MnemonicLeadingInteger(text), value) << text;
}
