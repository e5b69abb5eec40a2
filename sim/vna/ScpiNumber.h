#pragma once

#include <string_view>

namespace velloran::sim {

// The unit a numeric parameter may carry as a suffix ("1GHZ", "500 KHz", "-10 DBM", "2 NS").
enum class Suffix { None, Hertz, Second, DecibelMilliwatt };

enum class NumberResult { Ok, NotANumber, BadSuffix };

// A finite decimal number, optionally followed (after blanks) by the unit `suffix` allows
// with an SCPI multiplier: EX PE T G MA K M U N P F A, where M is milli except before HZ
// (MHZ is megahertz, as SCPI reads it). Case does not matter. DBM takes no multiplier.
NumberResult parseScpiNumber(std::string_view text, Suffix suffix, double& value);

} // namespace velloran::sim
