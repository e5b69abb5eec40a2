#include "engine/line/SampleHolder.h"

#include "engine/line/LineUnits.h"
#include "platform/text/Printf.h"

#include <cmath>

double SampleHolder::GetCutoffFrequencyHz() const {
    return cutoffFrequency * GetFrequencyFactor(cutoffUnit);
}

bool SampleHolder::CutsOff(double startHz) const {
    const double cutoff = GetCutoffFrequencyHz();
    return cutoff > startHz || (cutoff > 0.0 && cutoff == startHz);
}

double SampleHolder::GetConductorInnerDiameterM() const {
    return conductorInnerDiameter * GetLengthFactor(diameterUnit);
}
double SampleHolder::GetConductorOuterDiameterM() const {
    return conductorOuterDiameter * GetLengthFactor(diameterUnit);
}
double SampleHolder::GetSampleInnerDiameterM() const {
    return sampleInnerDiameter * GetLengthFactor(diameterUnit);
}
double SampleHolder::GetSampleOuterDiameterM() const {
    return sampleOuterDiameter * GetLengthFactor(diameterUnit);
}
double SampleHolder::GetDistanceToSampleM() const {
    return distanceToSample * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetHolderLengthM() const {
    return holderLength * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetSampleThicknessM() const {
    return sampleThickness * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetBackingThicknessM() const {
    return backingThickness * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetSampleAndBackingThicknessM() const {
    return (backingThickness + sampleThickness) * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetDielectricThicknessM() const {
    return dielectricThickness * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetStackThicknessM() const {
    return (backingThickness + sampleThickness + dielectricThickness) * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetPort1ThicknessM() const {
    return port1Thickness * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetPort2ThicknessM() const {
    return port2Thickness * GetLengthFactor(lengthUnit);
}
double SampleHolder::GetWaveguideWidthM() const {
    return waveguideWidth * GetLengthFactor(widthUnit);
}
double SampleHolder::GetSampleWidthM() const {
    return sampleWidth * GetLengthFactor(widthUnit);
}

namespace {

// No sample holder holds more; beyond it the calculations overflow.
constexpr double kLongestHolderM = 10.0;

// "-10 mm"
std::string Length(double value, int unit) {
    return velloran::text::Sprintf("%.10g %s", value, LengthUnitName(unit));
}

// A length that may be zero (a holder length, a distance).
std::string LengthRefusal(const char* what, double value, int unit) {
    using velloran::text::Sprintf;
    if (!std::isfinite(value))
        return Sprintf("The %s must be a number.", what);
    if (value < 0.0)
        return Sprintf("The %s must not be negative: it is %s.", what, Length(value, unit).c_str());
    if (value * GetLengthFactor(unit) > kLongestHolderM)
        return Sprintf("The %s must be less than 10 m: it is %s.", what,
                       Length(value, unit).c_str());
    return "";
}

std::string GeometryRefusal(int kind, int unit, double length, double distance, double thickness,
                            bool withinLength, bool thicknessMayBeZero) {
    using velloran::text::Sprintf;
    for (const auto& [what, value] :
         {std::pair{"sample holder length", length}, std::pair{"distance to sample", distance}}) {
        if (std::string refused = LengthRefusal(what, value, unit); !refused.empty())
            return refused;
    }
    if (!std::isfinite(thickness))
        return "The sample thickness must be a number.";
    if (thicknessMayBeZero && thickness < 0.0)
        return Sprintf("The sample thickness must not be negative: it is %s.",
                       Length(thickness, unit).c_str());
    if (!thicknessMayBeZero && !(thickness > 0.0))
        return "The sample thickness must be greater than zero.";
    if (thickness * GetLengthFactor(unit) > kLongestHolderM)
        return Sprintf("The sample thickness must be less than 10 m: it is %s.",
                       Length(thickness, unit).c_str());
    // The stored lengths carry a few digits: a holder exactly as long as distance plus
    // thickness, typed so, must not fail on the last bit.
    const bool closed = kind == COAX || kind == WAVEGUIDE;
    if (withinLength && closed && length < (distance + thickness) * (1.0 - 1e-12))
        return Sprintf("The sample holder length %s is shorter than the distance to sample %s "
                       "plus the sample thickness %s.",
                       Length(length, unit).c_str(), Length(distance, unit).c_str(),
                       Length(thickness, unit).c_str());
    return "";
}

} // namespace

bool ModelReadsAirBesideSample(int model) {
    return model >= 0 && model != SHORT_BACKED && model != ARB_BACKED && model != TWO_THICKNESS &&
           model != STACK;
}

std::string HolderGeometryRefusal(int kind, int unit, double length, double distance,
                                  double thickness, bool withinLength) {
    return GeometryRefusal(kind, unit, length, distance, thickness, withinLength, false);
}

std::string StoredHolderRefusal(int kind, int unit, double length, double distance,
                                double thickness, bool withinLength) {
    return GeometryRefusal(kind, unit, length, distance, thickness, withinLength, true);
}
