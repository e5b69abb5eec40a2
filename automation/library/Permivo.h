#pragma once
// PermivoLib 1.0 for C++ clients: the three classes of the automation library
// (AutomationTamrix.so), each driving one of the suite's method applications.
//
//   velloran::com::ComPtr<permivo::ITransmissionLine> line;
//   velloran::com::CoCreateInstance(permivo::CLSID_TransmissionLine, nullptr,
//                                   velloran::com::CLSCTX_INPROC_SERVER,
//                                   permivo::ITransmissionLine::iid, line.putVoid());
//   line->Init();              // attaches to the running vudo, or starts it
//   line->TriggerMeasurement();
//
// Init attaches to the application's running document, or starts the application and attaches
// as soon as its document answers: at the latest after 3600 ms (CoaxialProbe) or 2000 ms
// (the others), or after the DWORD "SettlingTime" (milliseconds, at most 120000) under
// Software\Corvane\Velloran\Automation where a slow machine needs longer.
//
// Every method returns an HRESULT: 1 when Init has attached no application yet, the failure
// of the call when the application could not be reached, otherwise 0 (or, where a method says
// so, the application's own result). Floats are single precision, long is 32 bits; texts are
// BSTRs owned by the caller. Objects belong to the thread that created them.
//
// Clients that know only names call the same methods through IDispatch: GetIDsOfNames, then
// Invoke with DISPATCH_METHOD and the arguments as VARIANTs (platform/com/Variant.h), last
// first; Invoke returns what the method returns.

#include "platform/com/BStr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

#include <cstdint>

namespace permivo {

using velloran::com::BSTR;
using velloran::com::HRESULT;

inline constexpr velloran::com::Guid LIBID_PermivoLib =
    velloran::com::makeGuid("{A7E69DDA-25C0-4373-ADD4-9400E56ECB3A}");

inline constexpr velloran::com::CLSID CLSID_CoaxialProbe =
    velloran::com::makeGuid("{4CAC772F-2697-4537-B435-1654DF2F8207}");
inline constexpr velloran::com::CLSID CLSID_TransmissionLine =
    velloran::com::makeGuid("{467C0D4A-CDFE-48CC-95F3-1BB2455C5502}");
inline constexpr velloran::com::CLSID CLSID_ResonantCavity =
    velloran::com::makeGuid("{35DECA4A-5C53-4E76-8D25-85BAAE08C75D}");

// The values the applications take (refresh standard, probe and calibration types are the
// coaxial-probe application's).
enum MaterialCodes : int {
    LINEAR_SWEEP = 0,
    LOG_SWEEP = 1,
    INCH = 0,
    MIL = 1,
    CM = 2,
    MM = 3,
    COAX = 0,
    WAVEGUIDE = 1,
    FREESPACE = 2,
    AIR_REFRESH = 0,
    SHORT_REFRESH = 1,
    WATER_REFRESH = 2,
    VEXA_REFRESH = 3,
    A_PROBE = 0,
    HIGH_TEMP_PROBE = 1,
    SLIM_FORM_PROBE = 2,
    PERFORMANCE_PROBE = 3,
    LOAD_AIR_SHORT_CALTYPE = 0,
    AIR_SHORT_WATER_CALTYPE = 1,
    USER_CALTYPE = 2,
    AUTO_ON = 1,
    AUTO_OFF = 0,
    NR = 0,
    NIST = 1,
    FAST = 2,
    SHORT_BACKED = 3,
    ARB_BACKED = 4,
    TWO_THICKNESS = 5,
    STACK = 6,
    POLY_UE = 7,
    POLY_E = 8,
    HT_LOW_LOSS = 9,
    LIMITTEST_PASS = 0,
    LIMITTEST_FAIL = 1,
    LIMITTEST_NA = 2,
};

// The coaxial-probe application (vovur). Slots from 7 on, member ids from 1 on, in this order.
class ICoaxialProbe : public velloran::com::IDispatch {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{DE176A36-B97A-43C2-975C-53579E70C8D4}");

    virtual HRESULT Init() = 0;
    virtual HRESULT CalibrateProbe() = 0; // the application's result
    virtual HRESULT TriggerProbe() = 0;   // the application's result
    virtual HRESULT GetMeasurement(std::int32_t num, float* f, float* er, float* ei) = 0;
    virtual HRESULT SetMeasurement(double start, double stop, std::int32_t num,
                                   std::int32_t mode) = 0; // hertz
    virtual HRESULT GetNumberPoints(std::int32_t* num) = 0;
    virtual HRESULT GetStartFrequency(float* start) = 0;
    virtual HRESULT GetStopFrequency(float* stop) = 0;
    virtual HRESULT GetS11Data(std::int32_t num, float* f, float* s11_real, float* s11_imag) = 0;
    virtual HRESULT GetTemperature(float* temperature) = 0; // deg C
    virtual HRESULT SetTemperature(float temperature) = 0;
    virtual HRESULT GetRefreshStd(int* std) = 0;
    virtual HRESULT SetRefreshStd(int std) = 0;
    virtual HRESULT GetProbeType(int* probe) = 0;
    virtual HRESULT SetProbeType(int probe) = 0;
    virtual HRESULT GetCalType(int* cal) = 0;
    virtual HRESULT SetCalType(int cal) = 0;
    virtual HRESULT SaveSetupFile(BSTR file) = 0;
    virtual HRESULT OpenSetupFile(BSTR file) = 0;
    virtual HRESULT AutoRefreshOnOff(std::int32_t* OnOff) = 0;
    virtual HRESULT AutoRefreshOn() = 0;
    virtual HRESULT AutoRefreshOff() = 0;
    virtual HRESULT RefreshCal() = 0;
    virtual HRESULT CalibrateProbeStd1() = 0; // the application's result
    virtual HRESULT CalibrateProbeStd2() = 0; // the application's result
    virtual HRESULT CalibrateProbeStd3() = 0; // the application's result
    virtual HRESULT Quit() = 0;
    virtual HRESULT Show() = 0;
    // Before Init: Init will attach without showing the application.
    virtual HRESULT Hide() = 0;
    virtual HRESULT SetIFBW(float bw) = 0; // hertz
    virtual HRESULT ReadIFBW(float* bw) = 0;
    virtual HRESULT SetPower(float power) = 0; // dBm
    virtual HRESULT ReadPower(float* power) = 0;
    virtual HRESULT DataToMemory(BSTR name) = 0;
    virtual HRESULT Mean() = 0;
    virtual HRESULT StdDev() = 0;
    virtual HRESULT SaveDataFile() = 0;

protected:
    ~ICoaxialProbe() = default;
};

// The transmission-line application (vudo).
class ITransmissionLine : public velloran::com::IDispatch {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{C543DEFD-3EEE-410A-9591-41E61B0C9F11}");

    virtual HRESULT Init() = 0;
    virtual HRESULT TriggerMeasurement() = 0;
    virtual HRESULT GetMeasurement(std::int32_t num, float* f, float* er, float* ei, float* ur,
                                   float* ui) = 0;
    virtual HRESULT SetMeasurement(double start, double stop, std::int32_t num,
                                   std::int32_t mode) = 0; // hertz
    virtual HRESULT SetSampleHolder(double length, double distance, double thickness,
                                    std::int32_t unit, std::int32_t type, double fco) = 0;
    virtual HRESULT PerformGrlCal() = 0;
    virtual HRESULT OpenSetupFile(BSTR file) = 0;
    virtual HRESULT SaveSetupFile(BSTR file) = 0;
    virtual HRESULT Quit() = 0;
    virtual HRESULT GetRotatedSparameters(std::int32_t num, float* f, float* s11r, float* s11i,
                                          float* s21r, float* s21i, float* s12r, float* s12i,
                                          float* s22r, float* s22i) = 0;
    virtual HRESULT SetIFBW(float bw) = 0; // hertz
    virtual HRESULT ReadIFBW(float* bw) = 0;
    virtual HRESULT SetPower(float power) = 0; // dBm
    virtual HRESULT ReadPower(float* power) = 0;
    virtual HRESULT SetModel(std::int32_t model) = 0;
    virtual HRESULT GetModel(std::int32_t* model) = 0;
    virtual HRESULT GetCalForGRL() = 0;
    virtual HRESULT MeasureGRLplate() = 0;
    virtual HRESULT MeasureGRLempty() = 0;
    virtual HRESULT ComputeGRL() = 0;
    virtual HRESULT Show() = 0;
    // Before Init: Init will attach without showing the application.
    virtual HRESULT Hide() = 0;
    virtual HRESULT Activate(std::int32_t chanNum) = 0;
    // Frees the text *name holds and stores the application's new one there.
    virtual HRESULT GetTraceName(std::int32_t traceNum, BSTR* name) = 0;
    virtual HRESULT GetMarkerData(std::int32_t traceNum, std::int32_t markerId, float* frequency,
                                  float* value) = 0;
    virtual HRESULT GetLimitTestResult(std::int32_t traceNum, std::int32_t* result) = 0;

protected:
    ~ITransmissionLine() = default;
};

// The resonant-cavity application (cavity). Init never shows it: ShowDialog does.
class IResonantCavity : public velloran::com::IDispatch {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{3EAC7A04-1DE7-4DC6-89B1-4160C9AF77D7}");

    virtual HRESULT Init() = 0;
    virtual HRESULT ShowDialog() = 0;
    virtual HRESULT MeasureFandQ(float* fs, float* q) = 0; // hertz
    virtual HRESULT Zoom() = 0;
    virtual HRESULT SetRange(float StartFreq, float StopFreq, float power, float ifbw,
                             int NumPoints) = 0;
    virtual HRESULT CalculateASTM(float vc, float fc, float qc, float vs, float fs, float qs,
                                  float* er, float* ei) = 0;
    // The path crosses as narrow (UTF-8) text of at most 999 bytes; a longer one is refused
    // with E_INVALIDARG before any call.
    virtual HRESULT CalculateSPDR(float thickness, float fc, float qc, float fs, float qs,
                                  BSTR path, float* er, float* ei) = 0;

protected:
    ~IResonantCavity() = default;
};

} // namespace permivo
