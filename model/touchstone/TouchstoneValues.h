#pragma once
// Conversions between complex values and Touchstone number pairs, and the text splitter of
// the readers. The degree factors are those of the suite's 15-digit pi.

#include "model/data/Complex.h"

#include <string>
#include <vector>

inline constexpr double kTouchstoneDegToRad = 0.017453292519943278;
inline constexpr double kTouchstoneRadToDeg = 57.29577951308238;

// magnitude * (cos t, sin t), t = degrees * 0.017453292519943278
CComplex ComplexFromMagDeg(double magnitude, double degrees);
// 10^(dB/20) * (cos t, sin t)
CComplex ComplexFromDbDeg(double db, double degrees);
// (magnitude, atan2(im, re) * 57.29577951308238)
CComplex ComplexToMagDeg(const CComplex& z);
// (20 log10 magnitude, angle in degrees); a magnitude of exactly 0 is taken as 1e-6 (-120).
CComplex ComplexToDbDeg(const CComplex& z);

// Empties `out`, cuts `text` at every occurrence of `delimiter`, trims white space from both
// ends of each piece and keeps the non-empty pieces in order.
void SplitString(const std::string& text, const std::string& delimiter,
                 std::vector<std::string>& out);
