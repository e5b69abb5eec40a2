#pragma once

#include <optional>
#include <string>
#include <string_view>

// Fixed-column numeric fields of the solver data files, read and written the same way
// in every locale.

// An integer in the first `width` columns of line: blanks anywhere are ignored, an
// optional sign, digits; an all-blank field is 0. Empty when the field is not a number.
std::optional<long long> readIntegerField(std::string_view line, std::size_t width = 4);

// A real in the first `width` columns of line with `implied` implied decimals: blanks
// are ignored; a value with a decimal point is taken as written, one without has its
// decimal point `implied` digits from the right of its digit string; an exponent may
// follow as E or D with an optionally signed integer, or as a signed integer alone.
// An all-blank field is 0. Empty when the field is not a finite number.
std::optional<double> readRealField(std::string_view line, std::size_t width = 20, int implied = 6);

// True when the number in the first `width` columns of line goes on past them: the last
// column of the field is not blank and the next one continues a number (a digit or a
// decimal point; for a real also an exponent letter or sign). Reading the field alone
// would cut such a value short.
bool runsPastField(std::string_view line, std::size_t width, bool real);

// Fixed notation with 7 decimals right-justified in 15 characters, or 15 asterisks
// when the value does not fit.
std::string formatF15_7(double value);

// 6 significant digits in 15 characters: from 0.1 up to below 999999.5 in fixed
// notation in 11 characters followed by 4 blanks, otherwise as 0.dddddd E+xx.
std::string formatG15_6(double value);
