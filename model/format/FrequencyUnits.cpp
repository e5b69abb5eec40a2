/*
 * Converts between hertz and the frequency unit texts.
 */
#include "model/format/FrequencyUnits.h"

double GetFrequencyFactor(std::string_view unit) {
    if (unit == "GHz") {
        return 1e9;
    }
    if (unit == "MHz") {
        return 1e6;
    }
    if (unit == "KHz") {
        return 1e3;
    }
    return 1.0;
}

std::string ScaleFrequency(double& value) {
    // Tested from the largest unit down, or 2.5e9 would stop at KHz; it becomes 2.5 GHz, while
    // zero and negative values stay Hz.
    if (value >= 1e9) {
        value /= 1e9;
        return "GHz";
    }
    if (value >= 1e6) {
        value /= 1e6;
        return "MHz";
    }
    if (value >= 1e3) {
        value /= 1e3;
        return "KHz";
    }
    return "Hz";
}
