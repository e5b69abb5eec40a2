#pragma once
// The frequency unit texts of the sweep settings, shared by every channel kind. Unit texts are
// stored as the operator chose them and converted only here.

#include <string>
#include <string_view>

// Hertz per unit text, by exact, case-sensitive comparison: "GHz" 1e9, "MHz" 1e6, "KHz" 1e3,
// any other text (also "Hz") 1.
double GetFrequencyFactor(std::string_view unit);

// Rewrites a frequency given in hertz in its best unit: at least 1e9 becomes GHz, at least 1e6
// MHz, at least 1e3 KHz, anything else stays Hz. Returns the unit text.
std::string ScaleFrequency(double& value);
