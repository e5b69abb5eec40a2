#include "engine/line/Line.h"

#include <algorithm>
#include <cstring>

namespace {

// Long names of the models 0-9, as the model page and the statistics report show them.
// Model 6 keeps its trailing blank.
constexpr const char* kModelNames[kCalcModelCount] = {
    "Reflection/Transmission Mu and Epsilon Nicolson-Ross",
    "Reflection/Transmission Epsilon Precision",
    "Transmission Epsilon",
    "Reflection-Only Epsilon Short-Backed",
    "Reflection-Only Epsilon Arbitrary-Backed",
    "Reflection-Only Mu and Epsilon Single/Double Thickness",
    "Two Transmission Mu and Epsilon ",
    "Reflection/Transmission Mu and Epsilon Polynomial Fit",
    "Transmission Epsilon Polynomial Fit",
    "Transmission Epsilon HT Model",
};

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

int CLine::ClampNumPoints() {
    numPoints = std::min(numPoints, analyzerMaxPoints);
    numPoints = std::max(numPoints, analyzerMinPoints);
    return numPoints;
}

std::string CLine::GetHolderTypeName() const {
    switch (holderType) {
    case COAX:
        return "Coax/TEM";
    case WAVEGUIDE:
        return "Waveguide";
    case FREESPACE:
        return "Freespace";
    case kCorrugatedWaveguideHolder:
        return "Corrugated Circular Waveguide";
    default:
        return "Unsupported Holder Type";
    }
}

void CLine::GetModelName(int modelIndex, char* buffer) const {
    if (modelIndex < 0 || modelIndex >= kCalcModelCount) {
        return;
    }
    const char* name = kModelNames[modelIndex];
    std::memcpy(buffer, name, std::strlen(name) + 1);
}

bool CLine::ModelUsesReflection(int modelIndex) const {
    switch (modelIndex) {
    case SHORT_BACKED:
    case ARB_BACKED:
    case TWO_THICKNESS:
    case STACK:
    case POLY_E:
    case HT_LOW_LOSS:
        return false;
    default:
        return true;
    }
}

int CLine::GateShapeFromText(const std::string& text) const {
    if (text == "Minimum") {
        return GATE_MINIMUM;
    }
    if (text == "Normal") {
        return GATE_NORMAL;
    }
    if (text == "Wide") {
        return GATE_WIDE;
    }
    if (text == "Maximun") {
        return GATE_MAXIMUM;
    }
    return GATE_MINIMUM;
}

void CLine::KeepCalStandards() {
    keptPlateS11.Copy(plateS11);
    keptPlateS21.Copy(plateS21);
    keptPlateS12.Copy(plateS12);
    keptPlateS22.Copy(plateS22);
    keptEmptyS11.Copy(emptyS11);
    keptEmptyS21.Copy(emptyS21);
    keptEmptyS12.Copy(emptyS12);
    keptEmptyS22.Copy(emptyS22);
}

void CLine::ResizeMeasuredArrays() {
    // A negative point count cannot be an array size; such a channel gets empty arrays.
    const int points = std::max(numPoints, 0);
    measuredS11.SetSize(points);
    measuredS21.SetSize(points);
    measuredS12.SetSize(points);
    measuredS22.SetSize(points);
}

double CLine::GetCutoffFrequencyHz() const {
    return cutoffFrequency * GetFrequencyFactor(cutoffUnit);
}

double CLine::ClampStartFrequency() {
    double f = startFrequency * GetFrequencyFactor(startUnit);
    if (f < analyzerMinFrequency || f >= analyzerMaxFrequency) {
        f = analyzerMinFrequency;
    }
    const double hz = f;
    startUnit = ScaleFrequency(f);
    startFrequency = f;
    return hz;
}

double CLine::ClampStopFrequency() {
    double f = stopFrequency * GetFrequencyFactor(stopUnit);
    if (f <= analyzerMinFrequency || f > analyzerMaxFrequency) {
        f = analyzerMaxFrequency;
    }
    const double hz = f;
    stopUnit = ScaleFrequency(f);
    stopFrequency = f;
    return hz;
}

void CLine::SetStartFrequency(double hz) {
    startUnit = ScaleFrequency(hz);
    startFrequency = hz;
}

void CLine::SetStopFrequency(double hz) {
    stopUnit = ScaleFrequency(hz);
    stopFrequency = hz;
}

double CLine::GetConductorInnerDiameterM() const {
    return conductorInnerDiameter * GetLengthFactor(diameterUnit);
}
double CLine::GetConductorOuterDiameterM() const {
    return conductorOuterDiameter * GetLengthFactor(diameterUnit);
}
double CLine::GetSampleInnerDiameterM() const {
    return sampleInnerDiameter * GetLengthFactor(diameterUnit);
}
double CLine::GetSampleOuterDiameterM() const {
    return sampleOuterDiameter * GetLengthFactor(diameterUnit);
}
double CLine::GetDistanceToSampleM() const {
    return distanceToSample * GetLengthFactor(lengthUnit);
}
double CLine::GetHolderLengthM() const {
    return holderLength * GetLengthFactor(lengthUnit);
}
double CLine::GetSampleThicknessM() const {
    return sampleThickness * GetLengthFactor(lengthUnit);
}
double CLine::GetBackingThicknessM() const {
    return backingThickness * GetLengthFactor(lengthUnit);
}
double CLine::GetSampleAndBackingThicknessM() const {
    return (backingThickness + sampleThickness) * GetLengthFactor(lengthUnit);
}
double CLine::GetDielectricThicknessM() const {
    return dielectricThickness * GetLengthFactor(lengthUnit);
}
double CLine::GetStackThicknessM() const {
    return (backingThickness + sampleThickness + dielectricThickness) * GetLengthFactor(lengthUnit);
}
double CLine::GetPort1ThicknessM() const {
    return port1Thickness * GetLengthFactor(lengthUnit);
}
double CLine::GetPort2ThicknessM() const {
    return port2Thickness * GetLengthFactor(lengthUnit);
}
double CLine::GetWaveguideWidthM() const {
    return waveguideWidth * GetLengthFactor(widthUnit);
}
double CLine::GetSampleWidthM() const {
    return sampleWidth * GetLengthFactor(widthUnit);
}

bool CLine::ClsidIsModule5F6A(const std::string& clsid) {
    return Contains(clsid, "F6C91E5E-EFF4-11D2-9508-E759F1224F5F") ||
           Contains(clsid, "F6C91E5E-EFF4-11D2-9508-E759F1224F6A");
}
bool CLine::ClsidIsModule6E(const std::string& clsid) {
    return Contains(clsid, "F6C91E5E-EFF4-11D2-9508-E759F1224F6E");
}
bool CLine::ClsidIsDalqmod(const std::string& clsid) {
    return Contains(clsid, "F6C91E5E-EFF4-11D2-9508-E759F1224F5B");
}
bool CLine::ClsidIsTrekmod(const std::string& clsid) {
    return Contains(clsid, "F6C91E5E-EFF4-11D2-9508-E759F1224F5D");
}
bool CLine::ClsidIsModule6F(const std::string& clsid) {
    return Contains(clsid, "F6C91E5E-EFF4-11D2-9508-E759F1224F6F");
}

bool CLine::IsModule5F6A() const {
    return ClsidIsModule5F6A(DocumentInstrumentClsid());
}
bool CLine::IsModule6E() const {
    return ClsidIsModule6E(DocumentInstrumentClsid());
}
bool CLine::IsDalqmodModule() const {
    return ClsidIsDalqmod(DocumentInstrumentClsid());
}
bool CLine::IsTrekmodModule() const {
    return ClsidIsTrekmod(DocumentInstrumentClsid());
}
bool CLine::IsModule6F() const {
    return ClsidIsModule6F(DocumentInstrumentClsid());
}
