#pragma once

#include <string>

// The number forms of the handheld analyzers' commands, written the same in every locale.
namespace velloran::trekmod {

// "%.11e" as the suite's runtime writes it: "1.00000000000e+009".
std::string FormatExponent(double value);

// Frequencies and powers: at most 12 significant digits in plain decimal notation, a whole
// number keeping its decimal point ("1000000000." for 1 GHz, "-10." for -10 dBm); exponent
// notation ("1.5e+013") only for values with more than 12 digits before the point.
std::string FormatPlain(double value);

} // namespace velloran::trekmod
