#pragma once
// TransmissionLine: the transmission-line application (vudo); every method but Init forwards to the
// application's document by its dispatch identifier.

#include "automation/library/AutomationObject.h"
#include "automation/library/Permivo.h"

namespace permivo {

class CAutomationLumex final : public AutomationObject<ITransmissionLine> {
public:
    CAutomationLumex();
    static velloran::com::HRESULT Create(const velloran::com::IID& iid, void** object);

    HRESULT Init() override;
    HRESULT TriggerMeasurement() override;
    HRESULT GetMeasurement(std::int32_t num, float* f, float* er, float* ei, float* ur,
                           float* ui) override;
    HRESULT SetMeasurement(double start, double stop, std::int32_t num, std::int32_t mode) override;
    HRESULT SetSampleHolder(double length, double distance, double thickness, std::int32_t unit,
                            std::int32_t type, double fco) override;
    HRESULT PerformGrlCal() override;
    HRESULT OpenSetupFile(BSTR file) override;
    HRESULT SaveSetupFile(BSTR file) override;
    HRESULT Quit() override;
    HRESULT GetRotatedSparameters(std::int32_t num, float* f, float* s11r, float* s11i, float* s21r,
                                  float* s21i, float* s12r, float* s12i, float* s22r,
                                  float* s22i) override;
    HRESULT SetIFBW(float bw) override;
    HRESULT ReadIFBW(float* bw) override;
    HRESULT SetPower(float power) override;
    HRESULT ReadPower(float* power) override;
    HRESULT SetModel(std::int32_t model) override;
    HRESULT GetModel(std::int32_t* model) override;
    HRESULT GetCalForGRL() override;
    HRESULT MeasureGRLplate() override;
    HRESULT MeasureGRLempty() override;
    HRESULT ComputeGRL() override;
    HRESULT Show() override;
    HRESULT Hide() override;
    HRESULT Activate(std::int32_t chanNum) override;
    HRESULT GetTraceName(std::int32_t traceNum, BSTR* name) override;
    HRESULT GetMarkerData(std::int32_t traceNum, std::int32_t markerId, float* frequency,
                          float* value) override;
    HRESULT GetLimitTestResult(std::int32_t traceNum, std::int32_t* result) override;

private:
    ~CAutomationLumex() override = default;
};

} // namespace permivo
