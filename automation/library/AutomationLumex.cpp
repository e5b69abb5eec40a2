#include "automation/library/AutomationLumex.h"

namespace permivo {

namespace {

// Member ids 1, 2, ... in this order.
constexpr LateMethod<ITransmissionLine> kMethods[] = {
    Late<&ITransmissionLine::Init>("Init"),
    Late<&ITransmissionLine::TriggerMeasurement>("TriggerMeasurement"),
    Late<&ITransmissionLine::GetMeasurement>("GetMeasurement"),
    Late<&ITransmissionLine::SetMeasurement>("SetMeasurement"),
    Late<&ITransmissionLine::SetSampleHolder>("SetSampleHolder"),
    Late<&ITransmissionLine::PerformGrlCal>("PerformGrlCal"),
    Late<&ITransmissionLine::OpenSetupFile>("OpenSetupFile"),
    Late<&ITransmissionLine::SaveSetupFile>("SaveSetupFile"),
    Late<&ITransmissionLine::Quit>("Quit"),
    Late<&ITransmissionLine::GetRotatedSparameters>("GetRotatedSparameters"),
    Late<&ITransmissionLine::SetIFBW>("SetIFBW"),
    Late<&ITransmissionLine::ReadIFBW>("ReadIFBW"),
    Late<&ITransmissionLine::SetPower>("SetPower"),
    Late<&ITransmissionLine::ReadPower>("ReadPower"),
    Late<&ITransmissionLine::SetModel>("SetModel"),
    Late<&ITransmissionLine::GetModel>("GetModel"),
    Late<&ITransmissionLine::GetCalForGRL>("GetCalForGRL"),
    Late<&ITransmissionLine::MeasureGRLplate>("MeasureGRLplate"),
    Late<&ITransmissionLine::MeasureGRLempty>("MeasureGRLempty"),
    Late<&ITransmissionLine::ComputeGRL>("ComputeGRL"),
    Late<&ITransmissionLine::Show>("Show"),
    Late<&ITransmissionLine::Hide>("Hide"),
    Late<&ITransmissionLine::Activate>("Activate"),
    Late<&ITransmissionLine::GetTraceName>("GetTraceName"),
    Late<&ITransmissionLine::GetMarkerData>("GetMarkerData"),
    Late<&ITransmissionLine::GetLimitTestResult>("GetLimitTestResult"),
};

} // namespace

CAutomationLumex::CAutomationLumex()
    : AutomationObject<ITransmissionLine>(kTransmissionLineAttach, kMethods) {}

velloran::com::HRESULT CAutomationLumex::Create(const velloran::com::IID& iid, void** object) {
    return velloran::com::createObject<CAutomationLumex>(iid, object);
}

HRESULT CAutomationLumex::Init() {
    return core_.Init();
}

HRESULT CAutomationLumex::TriggerMeasurement() {
    return core_.Forward(1, {});
}

HRESULT CAutomationLumex::GetMeasurement(std::int32_t num, float* f, float* er, float* ei,
                                         float* ur, float* ui) {
    return core_.Forward(
        2, {Arg::Long(num), Arg::Ref(f), Arg::Ref(er), Arg::Ref(ei), Arg::Ref(ur), Arg::Ref(ui)});
}

HRESULT CAutomationLumex::SetMeasurement(double start, double stop, std::int32_t num,
                                         std::int32_t mode) {
    return core_.Forward(3,
                         {Arg::Double(start), Arg::Double(stop), Arg::Long(num), Arg::Long(mode)});
}

HRESULT CAutomationLumex::SetSampleHolder(double length, double distance, double thickness,
                                          std::int32_t unit, std::int32_t type, double fco) {
    return core_.Forward(4, {Arg::Double(length), Arg::Double(distance), Arg::Double(thickness),
                             Arg::Long(unit), Arg::Long(type), Arg::Double(fco)});
}

HRESULT CAutomationLumex::PerformGrlCal() {
    return core_.Forward(5, {});
}

HRESULT CAutomationLumex::OpenSetupFile(BSTR file) {
    return core_.Forward(6, {Arg::Text(Utf8FromBstr(file))});
}

HRESULT CAutomationLumex::SaveSetupFile(BSTR file) {
    return core_.Forward(7, {Arg::Text(Utf8FromBstr(file))});
}

HRESULT CAutomationLumex::Quit() {
    return core_.Forward(8, {});
}

HRESULT CAutomationLumex::GetRotatedSparameters(std::int32_t num, float* f, float* s11r,
                                                float* s11i, float* s21r, float* s21i, float* s12r,
                                                float* s12i, float* s22r, float* s22i) {
    return core_.Forward(9, {Arg::Long(num), Arg::Ref(f), Arg::Ref(s11r), Arg::Ref(s11i),
                             Arg::Ref(s21r), Arg::Ref(s21i), Arg::Ref(s12r), Arg::Ref(s12i),
                             Arg::Ref(s22r), Arg::Ref(s22i)});
}

HRESULT CAutomationLumex::SetIFBW(float bw) {
    return core_.Forward(10, {Arg::Float(bw)});
}

HRESULT CAutomationLumex::ReadIFBW(float* bw) {
    return core_.Forward(11, {Arg::Ref(bw)});
}

HRESULT CAutomationLumex::SetPower(float power) {
    return core_.Forward(12, {Arg::Float(power)});
}

HRESULT CAutomationLumex::ReadPower(float* power) {
    return core_.Forward(13, {Arg::Ref(power)});
}

HRESULT CAutomationLumex::SetModel(std::int32_t model) {
    return core_.Forward(14, {Arg::Long(model)});
}

HRESULT CAutomationLumex::GetModel(std::int32_t* model) {
    return core_.Forward(15, {Arg::Ref(model)});
}

HRESULT CAutomationLumex::GetCalForGRL() {
    return core_.Forward(16, {});
}

HRESULT CAutomationLumex::MeasureGRLplate() {
    return core_.Forward(17, {});
}

HRESULT CAutomationLumex::MeasureGRLempty() {
    return core_.Forward(18, {});
}

HRESULT CAutomationLumex::ComputeGRL() {
    return core_.Forward(19, {});
}

HRESULT CAutomationLumex::Show() {
    return core_.Forward(20, {});
}

HRESULT CAutomationLumex::Hide() {
    return core_.Hide(21);
}

HRESULT CAutomationLumex::Activate(std::int32_t chanNum) {
    return core_.Forward(22, {Arg::Long(chanNum)});
}

HRESULT CAutomationLumex::GetTraceName(std::int32_t traceNum, BSTR* name) {
    return core_.Forward(23, {Arg::Long(traceNum), Arg::Ref(name)});
}

HRESULT CAutomationLumex::GetMarkerData(std::int32_t traceNum, std::int32_t markerId,
                                        float* frequency, float* value) {
    return core_.Forward(
        24, {Arg::Long(traceNum), Arg::Long(markerId), Arg::Ref(frequency), Arg::Ref(value)});
}

HRESULT CAutomationLumex::GetLimitTestResult(std::int32_t traceNum, std::int32_t* result) {
    return core_.Forward(25, {Arg::Long(traceNum), Arg::Ref(result)});
}

} // namespace permivo
