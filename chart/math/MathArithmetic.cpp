/*
 * Adds, subtracts, multiplies and divides the values of two operands and compares their frequency
 * lists. The comparison is a separate call that the arithmetic does not make itself, and its
 * failure text goes into one string shared by the whole process. A passed comparison leaves that
 * string alone, so the text has a meaning only after a false result.
 */
#include "chart/math/MathArithmetic.h"

#include <algorithm>
#include <cmath>

using namespace velloran::chart;

namespace {
std::string& ErrorText() {
    static std::string text;
    return text;
}
} // namespace

const std::string& GetTraceMathError() {
    return ErrorText();
}

void SetTraceMathError(const std::string& text) {
    ErrorText() = text;
}

bool CheckFrequencies(const std::vector<double>& a, const std::vector<double>& b) {
    bool same = a.size() == b.size();
    // The tolerance is relative: at 1 GHz a difference of up to about 1 kHz passes, while a point
    // at 0 needs an exact 0.
    for (std::size_t i = 0; same && i < a.size(); ++i)
        same = std::fabs(b[i] - a[i]) <= 1e-6 * std::fabs(a[i]);
    if (!same)
        SetTraceMathError(kFrequencyMismatch);
    return same;
}

void RealArithmetic(int operation, const std::vector<double>& a, const std::vector<double>& b,
                    std::vector<double>& r) {
    const std::size_t n = std::min(a.size(), b.size());
    // r must be neither a nor b, because it is overwritten before they are read.
    r.assign(a.size(), 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        switch (operation) {
        case 1:
            r[i] = a[i] + b[i];
            break;
        case 2:
            r[i] = a[i] - b[i];
            break;
        case 3:
            r[i] = a[i] * b[i];
            break;
        case 4:
            r[i] = b[i] == 0.0 ? kDivisionByZero : a[i] / b[i];
            break;
        default:
            break;
        }
    }
}

CComplex ComplexArithmetic(int operation, CComplex a, CComplex b) {
    switch (operation) {
    case 1:
        return a + b;
    case 2:
        return a - b;
    case 3:
        return CComplex::Mul(a, b);
    case 4:
        if (b.Magnitude() == 0.0)
            return {kDivisionByZero, kDivisionByZero};
        return CComplex::Div(a, b);
    default:
        return {};
    }
}
