#pragma once
// Whether a calibration's gated plate stands out from the gated empty fixture. The arch
// normalisation divides by their difference: a plate that reflects nothing through the gate,
// or no more than the empty fixture (the gate missed the plate's echo, or the plate was not in
// the arch), gives references that turn every sample into no reflection at all.

#include "model/data/Data.h"

#include <string>
#include <string_view>

namespace velloran::arch {

// How much more the plate must reflect than the empty fixture, as an rms over the band: the
// plate-to-empty difference at least twice the empty fixture's own level (6 dB).
inline constexpr double kPlateOverEmpty = 2.0;
// Below this rms (-120 dB of a full reflection) a gated plate reflects nothing.
inline constexpr double kNothingReflected = 1e-6;

// Root mean square of the first n points of |a - b|.
double RmsDifference(const CData& a, const CData& b, int n);
double Rms(const CData& a, int n);

// Empty when the first n points of the gated plate stand out from the gated empty fixture;
// otherwise the reason, naming the parameter ("S21"), the position ("TE") and the gate.
std::string PlateContrastRefusal(const CData& plate, const CData& empty, int n,
                                 std::string_view parameter, std::string_view position,
                                 double gateCentreS);

} // namespace velloran::arch
