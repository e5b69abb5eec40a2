#pragma once
// ResonantCavity: the resonant-cavity application (cavity); every method but Init forwards to the
// application's document by its dispatch identifier.

#include "automation/library/AutomationObject.h"
#include "automation/library/Permivo.h"

namespace permivo {

class CAutomationLumexopt300 final : public AutomationObject<IResonantCavity> {
public:
    CAutomationLumexopt300();
    static velloran::com::HRESULT Create(const velloran::com::IID& iid, void** object);

    HRESULT Init() override;
    HRESULT ShowDialog() override;
    HRESULT MeasureFandQ(float* fs, float* q) override;
    HRESULT Zoom() override;
    HRESULT SetRange(float StartFreq, float StopFreq, float power, float ifbw,
                     int NumPoints) override;
    HRESULT CalculateASTM(float vc, float fc, float qc, float vs, float fs, float qs, float* er,
                          float* ei) override;
    HRESULT CalculateSPDR(float thickness, float fc, float qc, float fs, float qs, BSTR path,
                          float* er, float* ei) override;

private:
    ~CAutomationLumexopt300() override = default;
};

} // namespace permivo
