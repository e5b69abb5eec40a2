#pragma once
// The values of one list on an axis: log10 of each on a logarithmic axis, the list itself on
// a linear one. The logarithms are taken when the list or the axis changes, not on every
// drawing: a redraw only compares the list with the one it mapped last.

#include <vector>

class CAxisValues {
public:
    // values on the axis; the reference is valid until the next call or until values change.
    const std::vector<double>& Of(const std::vector<double>& values, bool logarithmic);

private:
    bool mapped_ = false;
    std::vector<double> source_; // the list last mapped, bit for bit
    std::vector<double> axis_;   // log10 of each of its values
};

// A device coordinate rounded to the nearest whole pixel, halves away from zero (as lround
// does, without the library call in the drawing loop). For |v| below 2^53.
inline long long RoundToPixel(double v) {
    const auto whole = static_cast<long long>(v);       // toward zero
    const double rest = v - static_cast<double>(whole); // exact below 2^53
    // Comparisons as numbers rather than branches: the fractions of a trace are random.
    return whole + static_cast<long long>(rest >= 0.5) - static_cast<long long>(rest <= -0.5);
}
