/*
 * Converts between the stored detection settings and what the dialog shows: threshold to slider
 * position and back, tolerance to percentage, and edit text to a number.
 */
#include "setup/line/sheet/DiscontinuitySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace discontinuity {
namespace {
constexpr double kThresholds[] = {10, 8, 6, 4, 3, 2, 1.5, 1, 0.5, 0.1};
}

int SliderPosition(double threshold) {
    for (int i = 0; i < 10; ++i) {
        // Exact comparison works for values that came from ThresholdAt, as they are the same
        // constants; 3 gives position 5.
        if (kThresholds[i] == threshold) {
            return i + 1;
        }
    }
    return 0;
}

double ThresholdAt(int position) {
    return kThresholds[std::clamp(position, kSliderMin, kSliderMax) - 1];
}

std::string PercentText(int percent) {
    return std::to_string(std::clamp(percent, 0, 100)) + " %";
}

int PercentOf(double tolerance) {
    const double p = std::trunc(tolerance * 100.0);
    // Also true for NaN, and keeps the cast to int within range.
    if (!(p > -1e6 && p < 1e6)) {
        return 0;
    }
    return static_cast<int>(p);
}

int ReadPercent(const std::string& text) {
    std::string t;
    for (char ch : text) {
        if (ch != '%') {
            t += ch;
        }
    }
    const auto first = t.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return 0;
    }
    t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
    // Leading digits as the runtime's integer conversion reads them; no number gives 0.
    const long value = std::strtol(t.c_str(), nullptr, 10);
    // Only the bounds of int matter here, not 0 to 100: "-5 %" gives -5, which PercentText would
    // show as "0 %".
    return static_cast<int>(std::clamp(value, -1000000L, 1000000L));
}

} // namespace discontinuity
