#include "engine/line/SampleHolder.h"

#include "engine/line/LineUnits.h"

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
