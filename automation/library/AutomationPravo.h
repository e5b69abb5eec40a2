/*
 * Declares the COM object that implements ICoaxialProbe on top of AutomationObject, which takes
 * the attach settings and the late-bound table from the constructor. Objects are made through
 * Create, which the class factory calls, and then used through the interface's virtual methods.
 * Those methods keep no state of their own here; what they share sits in the inherited core_.
 */
#pragma once
// CoaxialProbe: the coaxial-probe application (vovur); every method but Init forwards to the
// application's document by its dispatch identifier.

#include "automation/library/AutomationObject.h"
#include "automation/library/Permivo.h"

namespace permivo {

class CAutomationPravo final : public AutomationObject<ICoaxialProbe> {
public:
    CAutomationPravo();
    // Its signature is the one ClassFactory takes in Module.cpp, so the factory can make an object
    // without knowing its class.
    static velloran::com::HRESULT Create(const velloran::com::IID& iid, void** object);

    HRESULT Init() override;
    HRESULT CalibrateProbe() override;
    HRESULT TriggerProbe() override;
    HRESULT GetMeasurement(std::int32_t num, float* f, float* er, float* ei) override;
    HRESULT SetMeasurement(double start, double stop, std::int32_t num, std::int32_t mode) override;
    HRESULT GetNumberPoints(std::int32_t* num) override;
    HRESULT GetStartFrequency(float* start) override;
    HRESULT GetStopFrequency(float* stop) override;
    HRESULT GetS11Data(std::int32_t num, float* f, float* s11_real, float* s11_imag) override;
    HRESULT GetTemperature(float* temperature) override;
    HRESULT SetTemperature(float temperature) override;
    HRESULT GetRefreshStd(int* std) override;
    HRESULT SetRefreshStd(int std) override;
    HRESULT GetProbeType(int* probe) override;
    HRESULT SetProbeType(int probe) override;
    HRESULT GetCalType(int* cal) override;
    HRESULT SetCalType(int cal) override;
    HRESULT SaveSetupFile(BSTR file) override;
    HRESULT OpenSetupFile(BSTR file) override;
    HRESULT AutoRefreshOnOff(std::int32_t* OnOff) override;
    HRESULT AutoRefreshOn() override;
    HRESULT AutoRefreshOff() override;
    HRESULT RefreshCal() override;
    HRESULT CalibrateProbeStd1() override;
    HRESULT CalibrateProbeStd2() override;
    HRESULT CalibrateProbeStd3() override;
    HRESULT Quit() override;
    HRESULT Show() override;
    HRESULT Hide() override;
    HRESULT SetIFBW(float bw) override;
    HRESULT ReadIFBW(float* bw) override;
    HRESULT SetPower(float power) override;
    HRESULT ReadPower(float* power) override;
    HRESULT DataToMemory(BSTR name) override;
    HRESULT Mean() override;
    HRESULT StdDev() override;
    HRESULT SaveDataFile() override;

private:
    // Private, so clients can neither delete an object nor put one on the stack. The override
    // needs a virtual destructor in a base, through which deletion reaches this class.
    ~CAutomationPravo() override = default;
};

} // namespace permivo
