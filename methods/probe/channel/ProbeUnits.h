#pragma once
// The frequency units of the probe's sweep texts.

#include <string>
#include <string_view>

// Hertz per unit text, by exact comparison: "GHz" 1e9, "MHz" 1e6, "KHz" 1e3, anything else 1.
double ProbeFrequencyFactor(std::string_view unit);

// Rewrites a frequency in hertz in the largest unit it reaches (GHz, MHz, KHz, else Hz) and
// returns that unit's text.
std::string ProbeScaleFrequency(double& value);
