#pragma once
// The cavity measurement engine as the Cavity application sees it: a class created by its
// class id (or ProgID) through the module layer, serving ICavityEngine. The application
// measures nothing itself; it forwards its menu commands and its automation methods here.
//
// Contract of every operation:
// - It returns S_OK (or another non-negative code) on success and a negative HRESULT on
//   failure; after a failure, IEngineErrorInfo (queried from the same object) describes it
//   in a sentence the application can show to the operator.
// - Out parameters are written on success. Texts cross as BSTR: the callee allocates what it
//   hands out, the caller frees it; BSTR arguments stay the caller's.
// - Frequencies in hertz, power in dBm, IF bandwidth in hertz, volumes in cubic metres,
//   thickness in metres, ports 1-based; window handles are the widget's address as a
//   sign-extended 64-bit integer.
// - Calls come from the application's user-interface thread only.

#include "platform/com/BStr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

#include <cstdint>

namespace cavity {

inline constexpr velloran::com::CLSID kEngineClsid =
    velloran::com::makeGuid("{9DEA4018-E2B8-4C9C-BC11-2DB8C58E1AE9}");
inline constexpr const char* kEngineProgId = "Cavity.FsQ.1";
inline constexpr const char* kEngineVersionIndependentProgId = "Cavity.FsQ";

} // namespace cavity

// Operations in slot order after IUnknown's three and IDispatch's four.
class ICavityEngine : public velloran::com::IDispatch {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{92ECC0BB-D746-43A3-B135-0797E4499E23}");
    using HRESULT = velloran::com::HRESULT;
    using BSTR = velloran::com::BSTR;

    // 7: makes the engine's window a child of `parent`; its handle and size in pixels.
    virtual HRESULT CreateView(std::int64_t parent, std::int64_t* window, std::int32_t* width,
                               std::int32_t* height) = 0;
    // 8: one S21 sweep; the resonance and its loaded Q from a fit of the curve.
    virtual HRESULT MeasureFandQ(float* fs, float* q) = 0;
    // 9: sweeps again around the last resonance, a few bandwidths wide.
    virtual HRESULT Zoom() = 0;
    // 10: the sweep: start and stop (Hz), power (dBm), IF bandwidth (Hz), points.
    virtual HRESULT SetRange(float start, float stop, float power, float ifbw,
                             std::int32_t points) = 0;
    // 11: cavity perturbation: cavity volume, empty resonance and Q, sample volume, loaded
    // resonance and Q; the sample's e' and e'' (losses positive).
    virtual HRESULT CalculateASTM(float vc, float fc, float qc, float vs, float fs, float qs,
                                  float* er, float* ei) = 0;
    // 12: split-post resonator: sample thickness, empty and loaded resonance and Q, the
    // resonator's constants file (narrow, zero-terminated path).
    virtual HRESULT CalculateSPDR(float thickness, float fc, float qc, float fs, float qs,
                                  const char* path, float* er, float* ei) = 0;
    // 13: flag 1 at start-up (the stored analyzer, without asking when there is one), 0 from
    // the menu (always asks).
    virtual HRESULT SelectInstrument(std::int32_t flag) = 0;
    // 14: asks for the two ports of the transmission measurement.
    virtual HRESULT Ports() = 0;
    // 15: asks for a setup file to open; the chosen path (empty after Cancel).
    virtual HRESULT OpenSetupDialog(BSTR* path) = 0;
    // 16: reads a ".cav" setup.
    virtual HRESULT OpenSetupFile(BSTR path) = 0;
    // 17, 18: ask for a file and write the setup, or the last sweep and results (CSV).
    virtual HRESULT SaveSetup() = 0;
    virtual HRESULT SaveData() = 0;
    // 19: the suite launcher, waited for.
    virtual HRESULT MeasurementMethods() = 0;
    // 20, 21: the about box; the help topics (there is no help content).
    virtual HRESULT About() = 0;
    virtual HRESULT HelpTopics() = 0;
    // 22: "<instrument>,<state>,<resonance>,<Q>": comma-separated fields; the second is the
    // connection state the application's status pane shows.
    virtual HRESULT GetStatusText(BSTR* text) = 0;
    // 23: the ports of the transmission measurement.
    virtual HRESULT GetPorts(std::int32_t* port1, std::int32_t* port2) = 0;
    // 24: the application's main window goes away: the analyzer is let go.
    virtual HRESULT Shutdown() = 0;
    // 25: returns the analyzer to its front panel.
    virtual HRESULT GoToLocal() = 0;

protected:
    ~ICavityEngine() = default;
};

// What the last failed operation of the engine was about, as COM's error objects say it.
class IEngineErrorInfo : public velloran::com::IUnknown {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{6B1E3F52-0C47-4D7B-9E2A-5F0C3A8D41C7}");
    // The description (allocated for the caller), empty when the last operation succeeded.
    virtual velloran::com::HRESULT GetDescription(velloran::com::BSTR* text) = 0;

protected:
    ~IEngineErrorInfo() = default;
};
