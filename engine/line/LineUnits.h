#pragma once
// Unit conversions of the channel's settings. Unit indexes and unit texts are stored as the
// operator chose them and converted only here.

#include <string>
#include <string_view>

// Metres per unit: 0 inch (the double nearest 1/39.37), 1 mil (the double nearest 1/39370,
// not the inch factor divided by 1000), 2 cm, 3 mm, any other index metre.
double GetLengthFactor(int unit);

// Hertz per unit text, by exact, case-sensitive comparison: "GHz" 1e9, "MHz" 1e6, "KHz" 1e3,
// any other text (also "Hz") 1.
double GetFrequencyFactor(std::string_view unit);

// Rewrites a frequency given in hertz in its best unit: at least 1e9 becomes GHz, at least 1e6
// MHz, at least 1e3 KHz, anything else stays Hz. Returns the unit text.
std::string ScaleFrequency(double& value);
