#pragma once
// Reading numbers from text the way the classic runtime's atof and atoi do (the longest
// leading number; a text that starts with no number reads as 0), independent of the
// process locale: the decimal point is always '.'.

#include <string_view>

namespace velloran::text {

// Leading white space is skipped, then an optional sign, digits with an optional '.',
// and an optional exponent; "inf" and "nan" are read too. Values beyond the range of a
// double read as +-HUGE_VAL, values too small as +-0. `used`, when given, receives the
// number of characters consumed (0 when no number starts the text).
double ParseDoublePrefix(std::string_view text, std::size_t* used = nullptr);

// Leading white space, an optional sign and decimal digits; saturates at the int range.
int ParseIntPrefix(std::string_view text);

// The whole text (after trimming white space) is one decimal number: used where a
// malformed value must be told apart from zero.
bool ParseDoubleExact(std::string_view text, double& value);

} // namespace velloran::text
