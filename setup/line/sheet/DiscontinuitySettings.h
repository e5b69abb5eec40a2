#pragma once
// The four settings of discontinuity detection that the chart view keeps, and the rules of
// the dialog that edits them: the tolerance shown as a whole percentage, the sensitivity as a
// slider position 1 ("Low", threshold 10) to 10 ("High", threshold 0.1).

#include <string>

struct DiscontinuitySettings {
    bool detectionOn = false;
    bool omit = false;
    double tolerance = 0.05; // fraction of the sweep's span
    double threshold = 3.0;  // one of the slider's values
};

namespace discontinuity {

inline constexpr const char* kCaption = "Discontinuity Detection for Nicolson-Ross-Weir Model";
inline constexpr int kSliderMin = 1;
inline constexpr int kSliderMax = 10;

// 1 + the threshold's position in 10, 8, 6, 4, 3, 2, 1.5, 1, 0.5, 0.1; 0 when it is none.
int SliderPosition(double threshold);
// The threshold of a slider position, clamped to 1-10.
double ThresholdAt(int position);
// "%d %%" of the percentage clamped to 0-100.
std::string PercentText(int percent);
// The tolerance as a whole percentage, truncated toward zero.
int PercentOf(double tolerance);
// The edit text with every "%" removed and blanks trimmed, as a decimal integer; 0 when it
// is not a number.
int ReadPercent(const std::string& text);

} // namespace discontinuity
