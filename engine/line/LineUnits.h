#pragma once
// Unit conversions of the channel's settings. Unit indexes and unit texts are stored as the
// operator chose them and converted only here.

#include "model/format/FrequencyUnits.h"

// Metres per unit: 0 inch (the double nearest 1/39.37), 1 mil (the double nearest 1/39370,
// not the inch factor divided by 1000), 2 cm, 3 mm, any other index metre.
double GetLengthFactor(int unit);

// "inch", "mil", "cm", "mm", "m" for units 0 to 4; empty for any other index.
const char* LengthUnitName(int unit);
