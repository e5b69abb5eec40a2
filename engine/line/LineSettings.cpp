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

} // namespace

using velloran::instruments::ModuleFamily;
using velloran::instruments::ModuleIdentity;

int CLine::ClampNumPoints() {
    sweep.numPoints = std::min(sweep.numPoints, analyzer.analyzerMaxPoints);
    sweep.numPoints = std::max(sweep.numPoints, analyzer.analyzerMinPoints);
    return sweep.numPoints;
}

std::string CLine::GetHolderTypeName() const {
    switch (holder.holderType) {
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
    standards.keptPlate.s11.Copy(standards.plate.s11);
    standards.keptPlate.s21.Copy(standards.plate.s21);
    standards.keptPlate.s12.Copy(standards.plate.s12);
    standards.keptPlate.s22.Copy(standards.plate.s22);
    standards.keptEmpty.s11.Copy(standards.empty.s11);
    standards.keptEmpty.s21.Copy(standards.empty.s21);
    standards.keptEmpty.s12.Copy(standards.empty.s12);
    standards.keptEmpty.s22.Copy(standards.empty.s22);
}

void CLine::ResizeMeasuredArrays() {
    // A negative point count cannot be an array size; such a channel gets empty arrays.
    const int points = std::max(sweep.numPoints, 0);
    measured.s11.SetSize(points);
    measured.s21.SetSize(points);
    measured.s12.SetSize(points);
    measured.s22.SetSize(points);
}

double CLine::ClampStartFrequency() {
    double f = sweep.startFrequency * GetFrequencyFactor(sweep.startUnit);
    if (f < analyzer.analyzerMinFrequency || f >= analyzer.analyzerMaxFrequency) {
        f = analyzer.analyzerMinFrequency;
    }
    const double hz = f;
    sweep.startUnit = ScaleFrequency(f);
    sweep.startFrequency = f;
    return hz;
}

double CLine::ClampStopFrequency() {
    double f = sweep.stopFrequency * GetFrequencyFactor(sweep.stopUnit);
    if (f <= analyzer.analyzerMinFrequency || f > analyzer.analyzerMaxFrequency) {
        f = analyzer.analyzerMaxFrequency;
    }
    const double hz = f;
    sweep.stopUnit = ScaleFrequency(f);
    sweep.stopFrequency = f;
    return hz;
}

void CLine::SetStartFrequency(double hz) {
    sweep.startUnit = ScaleFrequency(hz);
    sweep.startFrequency = hz;
}

void CLine::SetStopFrequency(double hz) {
    sweep.stopUnit = ScaleFrequency(hz);
    sweep.stopFrequency = hz;
}

ModuleIdentity CLine::InstrumentModule() const {
    return ModuleIdentity::fromClsid(Host().InstrumentClsid());
}

bool CLine::ClsidIsModule5F6A(const std::string& clsid) {
    return ModuleIdentity::fromClsid(clsid).is(ModuleFamily::NamedCalSets);
}
bool CLine::ClsidIsModule6E(const std::string& clsid) {
    return ModuleIdentity::fromClsid(clsid).is(ModuleFamily::Module6E);
}
bool CLine::ClsidIsDalqmod(const std::string& clsid) {
    return ModuleIdentity::fromClsid(clsid).is(ModuleFamily::Dalqmod);
}
bool CLine::ClsidIsTrekmod(const std::string& clsid) {
    return ModuleIdentity::fromClsid(clsid).is(ModuleFamily::Trekmod);
}
bool CLine::ClsidIsModule6F(const std::string& clsid) {
    return ModuleIdentity::fromClsid(clsid).is(ModuleFamily::Module6F);
}

bool CLine::IsModule5F6A() const {
    return InstrumentModule().is(ModuleFamily::NamedCalSets);
}
bool CLine::IsModule6E() const {
    return InstrumentModule().is(ModuleFamily::Module6E);
}
bool CLine::IsDalqmodModule() const {
    return InstrumentModule().is(ModuleFamily::Dalqmod);
}
bool CLine::IsTrekmodModule() const {
    return InstrumentModule().is(ModuleFamily::Trekmod);
}
bool CLine::IsModule6F() const {
    return InstrumentModule().is(ModuleFamily::Module6F);
}
