#pragma once
// The sample-length calculator ("Sample Thickness Suggestion"): from estimates of the sample's
// relative permittivity and permeability, a frequency range and, for a waveguide fixture, the
// guide's broad-side width, the half, quarter and twentieth-of-a-circle (20 degree, λ/18)
// wavelengths in the sample over frequency.

#include "setup/line/sheet/SheetMessage.h"

#include <optional>
#include <string>
#include <vector>

struct SampleLengthInput {
    bool waveguide = false;
    double epsR = 1.0;
    double muR = 1.0;
    int points = 3;
    double start = 0.0; // Hz
    double stop = 0.0;  // Hz
    double widthMm = 0.0;
};

struct SampleLengthCurves {
    std::vector<double> frequencies; // Hz
    std::vector<double> half;        // m; NaN where the filled guide does not propagate
    std::vector<double> quarter;
    std::vector<double> twentyDegree;
};

namespace samplelength {

inline constexpr const char* kCaption = "Sample Thickness Suggestion";
inline constexpr const char* kHalfName =
    "1/2 Wave Length - Optimum sample length for (NIST) Precision and Fast models";
inline constexpr const char* kQuarterName =
    "1/4 Wave Length - Optimum sample length for Nicholson Ross model";
inline constexpr const char* kTwentyDegreeName = "20 Degree - minimum";
inline constexpr const char* kUnits[] = {"Hz", "kHz", "MHz", "GHz"};

// The factor of a unit text of the calculator's lists (exact texts; others 1).
double UnitFactor(const std::string& unit);
// The points field's correction when it loses the focus: 2 or less becomes 3.
int CorrectedPoints(int points);
// The curves, or the message of the first input that is refused.
std::optional<SheetMessage> Calculate(const SampleLengthInput& input, SampleLengthCurves& out);
// The wavelength in the sample (m): c / (sqrt(er ur) f), or in a guide of width a (m)
// c / (f sqrt(er ur - (c / (2 a f))^2)).
double Wavelength(double frequency, double epsR, double muR, double widthM);
// Where a marker dragged to x lands on a curve of these frequencies: x itself, or for a
// discrete marker the nearest frequency (the lower on equal distance); clamped to the range.
double MarkerPosition(const std::vector<double>& frequencies, double x, bool discrete);

} // namespace samplelength
