#pragma once
// The cavity measurement engine object of the module library CavityEngine.so: ICavityEngine
// over the engine's work (CavityEngineCore) and its Qt window and dialogs, with the
// description of the last failure (IEngineErrorInfo).

#include "methods/cavity/engine/CavityEngineCore.h"
#include "methods/cavity/engine/ICavityEngine.h"
#include "methods/cavity/engine/ui/CavityEngineWindow.h"
#include "methods/cavity/engine/ui/QtCavityEngineUi.h"
#include "platform/com/ServerModule.h"

#include <QPointer>
#include <string>

namespace cavity {

class CCavityEngine final : public ICavityEngine, public IEngineErrorInfo {
public:
    CCavityEngine();
    ~CCavityEngine();

    static velloran::com::HRESULT Create(const velloran::com::IID& iid, void** object);

    // IUnknown
    HRESULT QueryInterface(const velloran::com::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    // IDispatch: the names of the table; calls go through the function table.
    HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** typeInfo) override;
    HRESULT GetIDsOfNames(const velloran::com::IID& reserved, const char* const* names,
                          std::uint32_t count, std::uint32_t locale,
                          std::int32_t* dispIds) override;
    HRESULT Invoke(std::int32_t dispId, const velloran::com::IID& reserved, std::uint32_t locale,
                   std::uint16_t flags, void* params, void* result, void* exception,
                   std::uint32_t* argError) override;

    // ICavityEngine
    HRESULT CreateView(std::int64_t parent, std::int64_t* window, std::int32_t* width,
                       std::int32_t* height) override;
    HRESULT MeasureFandQ(float* fs, float* q) override;
    HRESULT Zoom() override;
    HRESULT SetRange(float start, float stop, float power, float ifbw,
                     std::int32_t points) override;
    HRESULT CalculateASTM(float vc, float fc, float qc, float vs, float fs, float qs, float* er,
                          float* ei) override;
    HRESULT CalculateSPDR(float thickness, float fc, float qc, float fs, float qs,
                          const char* path, float* er, float* ei) override;
    HRESULT SelectInstrument(std::int32_t flag) override;
    HRESULT Ports() override;
    HRESULT OpenSetupDialog(BSTR* path) override;
    HRESULT OpenSetupFile(BSTR path) override;
    HRESULT SaveSetup() override;
    HRESULT SaveData() override;
    HRESULT MeasurementMethods() override;
    HRESULT About() override;
    HRESULT HelpTopics() override;
    HRESULT GetStatusText(BSTR* text) override;
    HRESULT GetPorts(std::int32_t* port1, std::int32_t* port2) override;
    HRESULT Shutdown() override;
    HRESULT GoToLocal() override;

    // IEngineErrorInfo
    HRESULT GetDescription(BSTR* text) override;

private:
    HRESULT Answer(const EngineResult& result);
    HRESULT Fail(HRESULT code, std::string why);
    // The last result's caution, for the answer of the call that runs (when one runs).
    void NoteCaution() const;

    velloran::com::RefCount refs_;
    QtCavityEngineUi ui_;
    CavityEngineCore core_;
    QPointer<CavityEngineWindow> window_;
    std::string lastError_;
};

} // namespace cavity
