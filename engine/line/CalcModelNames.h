#pragma once
// The calculation models' names as the exported data files and the report records give them
// (the model page and the fit report have longer ones of their own).

#include "engine/line/LineEnums.h"

#include <iterator>

inline constexpr const char* kCalcModelNames[] = {
    "Reflection/Transmission Mu and Epsilon",
    "Reflection/Transmission Epsilon Precision",
    "Transmission Epsilon Fast",
    "Reflection-Only Epsilon Short-Backed",
    "Reflection-Only Epsilon Arbitrary-Backed",
    "Reflection-Only Mu and Epsilon Single/Double Thickness",
    "Two Transmission Mu and Epsilon",
    "Reflection/Transmission Mu and Epsilon Polynomial Fit",
    "Transmission Epsilon Polynomial Fit",
    "Transmission Epsilon HT",
};
static_assert(std::size(kCalcModelNames) == kCalcModelCount, "one name per model");

// Null outside the models.
constexpr const char* CalcModelName(int model) {
    return model >= 0 && model < kCalcModelCount ? kCalcModelNames[model] : nullptr;
}
