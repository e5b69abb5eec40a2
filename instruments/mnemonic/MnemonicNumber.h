#pragma once

#include <optional>
#include <string>

// Numbers as the mnemonic commands carry them: plain decimal notation with at most 12
// significant digits, a whole number keeping its trailing point ("1000000000."), exponent
// notation ("1E+20") only for values that need more than 12 digits before the point.
// Independent of the process locale.
std::string FormatMnemonicNumber(double value);

// The leading integer of a reply in decimal, octal ("017") or hexadecimal ("0x1F") notation,
// after blanks and a sign; nullopt when the reply does not start with one.
std::optional<int> MnemonicLeadingInteger(const char* reply);
