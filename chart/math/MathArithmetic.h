#pragma once
// Element-wise arithmetic of trace math and the checks that come before it. A failed check
// sets the one trace-math error text that the dialogs show.

#include "model/data/Complex.h"

#include <string>
#include <vector>

namespace velloran::chart {
inline constexpr const char* kFrequencyMismatch =
    "The two traces do not have same frequency settings!";
inline constexpr const char* kNoValidTrace = "No valid trace !";
inline constexpr const char* kNotSameType = "The traces are not of the same type!";
inline constexpr double kDivisionByZero = 1000000.0;
} // namespace velloran::chart

// The text of the last failed check; empty until one failed.
const std::string& GetTraceMathError();
void SetTraceMathError(const std::string& text);

// Same count and every point of b within 1e-6 times a's value of a's point. Otherwise sets
// the frequency message and returns false.
bool CheckFrequencies(const std::vector<double>& a, const std::vector<double>& b);

// Operations 1 +, 2 -, 3 *, 4 / over the length of a (b must be at least as long). A zero
// divisor gives 1000000; other operations give 0.
void RealArithmetic(int operation, const std::vector<double>& a, const std::vector<double>& b,
                    std::vector<double>& r);
// The same with complex values; |b| = 0 in a division gives 1000000 + j1000000.
CComplex ComplexArithmetic(int operation, CComplex a, CComplex b);
