/*
 * Turns calls on the coaxial-probe COM object into calls on the attached application's document. A
 * client arrives through the function table, or through IDispatch, where a row of kMethods checks
 * and converts the VARIANTs and then calls the same virtual method. That method packs its
 * parameters as Arg values in declaration order and returns the HRESULT core_ gives it. Two
 * numberings meet here: a row's position is the member id clients see, while the literal passed to
 * core_ is the document's identifier. Init comes first, since until it attaches an application the
 * forwarded calls return 1.
 */
#include "automation/library/AutomationPravo.h"

namespace permivo {

namespace {

// Member ids 1, 2, ... in this order.
constexpr LateMethod<ICoaxialProbe> kMethods[] = {
    Late<&ICoaxialProbe::Init>("Init"),
    Late<&ICoaxialProbe::CalibrateProbe>("CalibrateProbe"),
    Late<&ICoaxialProbe::TriggerProbe>("TriggerProbe"),
    Late<&ICoaxialProbe::GetMeasurement>("GetMeasurement"),
    Late<&ICoaxialProbe::SetMeasurement>("SetMeasurement"),
    Late<&ICoaxialProbe::GetNumberPoints>("GetNumberPoints"),
    Late<&ICoaxialProbe::GetStartFrequency>("GetStartFrequency"),
    Late<&ICoaxialProbe::GetStopFrequency>("GetStopFrequency"),
    Late<&ICoaxialProbe::GetS11Data>("GetS11Data"),
    Late<&ICoaxialProbe::GetTemperature>("GetTemperature"),
    Late<&ICoaxialProbe::SetTemperature>("SetTemperature"),
    Late<&ICoaxialProbe::GetRefreshStd>("GetRefreshStd"),
    Late<&ICoaxialProbe::SetRefreshStd>("SetRefreshStd"),
    Late<&ICoaxialProbe::GetProbeType>("GetProbeType"),
    Late<&ICoaxialProbe::SetProbeType>("SetProbeType"),
    Late<&ICoaxialProbe::GetCalType>("GetCalType"),
    Late<&ICoaxialProbe::SetCalType>("SetCalType"),
    Late<&ICoaxialProbe::SaveSetupFile>("SaveSetupFile"),
    Late<&ICoaxialProbe::OpenSetupFile>("OpenSetupFile"),
    Late<&ICoaxialProbe::AutoRefreshOnOff>("AutoRefreshOnOff"),
    Late<&ICoaxialProbe::AutoRefreshOn>("AutoRefreshOn"),
    Late<&ICoaxialProbe::AutoRefreshOff>("AutoRefreshOff"),
    Late<&ICoaxialProbe::RefreshCal>("RefreshCal"),
    Late<&ICoaxialProbe::CalibrateProbeStd1>("CalibrateProbeStd1"),
    Late<&ICoaxialProbe::CalibrateProbeStd2>("CalibrateProbeStd2"),
    Late<&ICoaxialProbe::CalibrateProbeStd3>("CalibrateProbeStd3"),
    Late<&ICoaxialProbe::Quit>("Quit"),
    Late<&ICoaxialProbe::Show>("Show"),
    Late<&ICoaxialProbe::Hide>("Hide"),
    Late<&ICoaxialProbe::SetIFBW>("SetIFBW"),
    Late<&ICoaxialProbe::ReadIFBW>("ReadIFBW"),
    Late<&ICoaxialProbe::SetPower>("SetPower"),
    Late<&ICoaxialProbe::ReadPower>("ReadPower"),
    Late<&ICoaxialProbe::DataToMemory>("DataToMemory"),
    Late<&ICoaxialProbe::Mean>("Mean"),
    Late<&ICoaxialProbe::StdDev>("StdDev"),
    Late<&ICoaxialProbe::SaveDataFile>("SaveDataFile"),
};

} // namespace

// kMethods is a constant with static storage, so it outlives every object built on it. Moving a
// row changes the member id that late-bound clients use.
CAutomationPravo::CAutomationPravo()
    : AutomationObject<ICoaxialProbe>(kCoaxialProbeAttach, kMethods) {}

velloran::com::HRESULT CAutomationPravo::Create(const velloran::com::IID& iid, void** object) {
    return velloran::com::createObject<CAutomationPravo>(iid, object);
}

HRESULT CAutomationPravo::Init() {
    return core_.Init();
}

// Result::Application makes the return value the application's own result rather than a plain 0 on
// success.
HRESULT CAutomationPravo::CalibrateProbe() {
    return core_.Forward(2, {}, Result::Application);
}

// The document numbers this 1 and CalibrateProbe 2, the reverse of their order in kMethods, where
// they are member ids 3 and 2. From GetMeasurement on, the identifier is the member id less one.
HRESULT CAutomationPravo::TriggerProbe() {
    return core_.Forward(1, {}, Result::Application);
}

// A late-bound caller supplies the arguments last first: with cArgs 4, num is read from rgvarg[4 -
// 1 - 0] = rgvarg[3] and ei from rgvarg[0].
HRESULT CAutomationPravo::GetMeasurement(std::int32_t num, float* f, float* er, float* ei) {
    return core_.Forward(3, {Arg::Long(num), Arg::Ref(f), Arg::Ref(er), Arg::Ref(ei)});
}

HRESULT CAutomationPravo::SetMeasurement(double start, double stop, std::int32_t num,
                                         std::int32_t mode) {
    return core_.Forward(4,
                         {Arg::Double(start), Arg::Double(stop), Arg::Long(num), Arg::Long(mode)});
}

HRESULT CAutomationPravo::GetNumberPoints(std::int32_t* num) {
    return core_.Forward(5, {Arg::Ref(num)});
}

HRESULT CAutomationPravo::GetStartFrequency(float* start) {
    return core_.Forward(6, {Arg::Ref(start)});
}

// The limits are set as doubles but read back as floats. Near 2e9 a float moves in steps of 128,
// so 2000000001 Hz cannot be returned exactly.
HRESULT CAutomationPravo::GetStopFrequency(float* stop) {
    return core_.Forward(7, {Arg::Ref(stop)});
}

HRESULT CAutomationPravo::GetS11Data(std::int32_t num, float* f, float* s11_real, float* s11_imag) {
    return core_.Forward(8, {Arg::Long(num), Arg::Ref(f), Arg::Ref(s11_real), Arg::Ref(s11_imag)});
}

HRESULT CAutomationPravo::GetTemperature(float* temperature) {
    return core_.Forward(9, {Arg::Ref(temperature)});
}

// A late-bound double such as 1e39 never gets here: Take refuses it with DISP_E_OVERFLOW.
HRESULT CAutomationPravo::SetTemperature(float temperature) {
    return core_.Forward(10, {Arg::Float(temperature)});
}

// The int* getters pass Arg::Copy, where the std::int32_t* ones pass Arg::Ref.
HRESULT CAutomationPravo::GetRefreshStd(int* std) {
    return core_.Forward(11, {Arg::Copy(std)});
}

HRESULT CAutomationPravo::SetRefreshStd(int std) {
    return core_.Forward(12, {Arg::Long(std)});
}

HRESULT CAutomationPravo::GetProbeType(int* probe) {
    return core_.Forward(13, {Arg::Copy(probe)});
}

HRESULT CAutomationPravo::SetProbeType(int probe) {
    return core_.Forward(14, {Arg::Long(probe)});
}

HRESULT CAutomationPravo::GetCalType(int* cal) {
    return core_.Forward(15, {Arg::Copy(cal)});
}

HRESULT CAutomationPravo::SetCalType(int cal) {
    return core_.Forward(16, {Arg::Long(cal)});
}

// The BSTR is converted to narrow UTF-8 text, and the temporary Arg lives until Forward has
// returned.
HRESULT CAutomationPravo::SaveSetupFile(BSTR file) {
    return core_.Forward(17, {Arg::Text(Utf8FromBstr(file))});
}

HRESULT CAutomationPravo::OpenSetupFile(BSTR file) {
    return core_.Forward(18, {Arg::Text(Utf8FromBstr(file))});
}

// Takes the caller's variable, so a late-bound plain VT_I4 is refused with DISP_E_TYPEMISMATCH;
// VT_BYREF | VT_I4 is accepted.
HRESULT CAutomationPravo::AutoRefreshOnOff(std::int32_t* OnOff) {
    return core_.Forward(19, {Arg::Ref(OnOff)});
}

HRESULT CAutomationPravo::AutoRefreshOn() {
    return core_.Forward(20, {});
}

HRESULT CAutomationPravo::AutoRefreshOff() {
    return core_.Forward(21, {});
}

HRESULT CAutomationPravo::RefreshCal() {
    return core_.Forward(22, {});
}

HRESULT CAutomationPravo::CalibrateProbeStd1() {
    return core_.Forward(23, {}, Result::Application);
}

HRESULT CAutomationPravo::CalibrateProbeStd2() {
    return core_.Forward(24, {}, Result::Application);
}

HRESULT CAutomationPravo::CalibrateProbeStd3() {
    return core_.Forward(25, {}, Result::Application);
}

HRESULT CAutomationPravo::Quit() {
    return core_.Forward(26, {});
}

HRESULT CAutomationPravo::Show() {
    return core_.Forward(27, {});
}

// Goes through core_.Hide instead of Forward because it is also valid before Init, when it makes
// Init attach without showing the application.
HRESULT CAutomationPravo::Hide() {
    return core_.Hide(28);
}

HRESULT CAutomationPravo::SetIFBW(float bw) {
    return core_.Forward(29, {Arg::Float(bw)});
}

HRESULT CAutomationPravo::ReadIFBW(float* bw) {
    return core_.Forward(30, {Arg::Ref(bw)});
}

HRESULT CAutomationPravo::SetPower(float power) {
    return core_.Forward(31, {Arg::Float(power)});
}

HRESULT CAutomationPravo::ReadPower(float* power) {
    return core_.Forward(32, {Arg::Ref(power)});
}

HRESULT CAutomationPravo::DataToMemory(BSTR name) {
    return core_.Forward(33, {Arg::Text(Utf8FromBstr(name))});
}

HRESULT CAutomationPravo::Mean() {
    return core_.Forward(34, {});
}

HRESULT CAutomationPravo::StdDev() {
    return core_.Forward(35, {});
}

// Last row of the table: member id 37, document identifier 36.
HRESULT CAutomationPravo::SaveDataFile() {
    return core_.Forward(36, {});
}

} // namespace permivo
