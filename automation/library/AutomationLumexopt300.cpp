#include "automation/library/AutomationLumexopt300.h"

namespace permivo {

namespace {

// Member ids 1, 2, ... in this order.
constexpr LateMethod<IResonantCavity> kMethods[] = {
    Late<&IResonantCavity::Init>("Init"),
    Late<&IResonantCavity::ShowDialog>("ShowDialog"),
    Late<&IResonantCavity::MeasureFandQ>("MeasureFandQ"),
    Late<&IResonantCavity::Zoom>("Zoom"),
    Late<&IResonantCavity::SetRange>("SetRange"),
    Late<&IResonantCavity::CalculateASTM>("CalculateASTM"),
    Late<&IResonantCavity::CalculateSPDR>("CalculateSPDR"),
};

} // namespace

CAutomationLumexopt300::CAutomationLumexopt300()
    : AutomationObject<IResonantCavity>(kResonantCavityAttach, kMethods) {}

velloran::com::HRESULT CAutomationLumexopt300::Create(const velloran::com::IID& iid,
                                                      void** object) {
    return velloran::com::createObject<CAutomationLumexopt300>(iid, object);
}

HRESULT CAutomationLumexopt300::Init() {
    return core_.Init();
}

HRESULT CAutomationLumexopt300::ShowDialog() {
    return core_.Forward(1, {});
}

HRESULT CAutomationLumexopt300::MeasureFandQ(float* fs, float* q) {
    return core_.Forward(3, {Arg::Ref(fs), Arg::Ref(q)});
}

HRESULT CAutomationLumexopt300::Zoom() {
    return core_.Forward(4, {});
}

HRESULT CAutomationLumexopt300::SetRange(float StartFreq, float StopFreq, float power, float ifbw,
                                         int NumPoints) {
    return core_.Forward(2, {Arg::Float(StartFreq), Arg::Float(StopFreq), Arg::Float(power),
                             Arg::Float(ifbw), Arg::Long(NumPoints)});
}

HRESULT CAutomationLumexopt300::CalculateASTM(float vc, float fc, float qc, float vs, float fs,
                                              float qs, float* er, float* ei) {
    return core_.Forward(6, {Arg::Float(vc), Arg::Float(fc), Arg::Float(qc), Arg::Float(vs),
                             Arg::Float(fs), Arg::Float(qs), Arg::Ref(er), Arg::Ref(ei)});
}

HRESULT CAutomationLumexopt300::CalculateSPDR(float thickness, float fc, float qc, float fs,
                                              float qs, BSTR path, float* er, float* ei) {
    std::string narrow;
    if (const HRESULT hr = NarrowPath(path, narrow); velloran::com::failed(hr)) {
        return hr;
    }
    return core_.Forward(5, {Arg::Float(thickness), Arg::Float(fc), Arg::Float(qc), Arg::Float(fs),
                             Arg::Float(qs), Arg::Text(std::move(narrow)), Arg::Ref(er),
                             Arg::Ref(ei)});
}

} // namespace permivo
