#pragma once

#include "instruments/core/IMeas.h"
#include "instruments/core/MeasDriver.h"
#include "instruments/core/MeasModuleInfo.h"
#include "platform/com/ServerModule.h"

#include <bitset>
#include <memory>
#include <string>

// The COM class Meas of every instrument module: one object per analyzer
// connection, owning the module's driver (MeasDriver.h). It keeps the card and
// instrument addresses and the card identifier, answers the operations whose
// result is the same for every module, and forwards the rest to the driver.
// No operation throws: a failure inside the driver answers 1.
class CMeas : public IMeas {
public:
    static constexpr int kAddressSize = 100; // addresses kept: 99 characters and the zero

    CMeas(const velloran::instruments::MeasModuleInfo& info, std::unique_ptr<CMeasDriver> driver);

    // The class factory's creation function: a CMeas for the module's own
    // CInstrumentApp, queried for `iid`.
    static velloran::com::HRESULT Create(const velloran::com::IID& iid, void** object);

    CMeasDriver* GetDriver() const { return m_driver.get(); }
    const std::string& GetCardIdentifier() const { return m_cardIdentifier; }

    // IUnknown, IDispatch
    velloran::com::HRESULT QueryInterface(const velloran::com::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    velloran::com::HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    velloran::com::HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale,
                                       void** typeInfo) override;
    velloran::com::HRESULT GetIDsOfNames(const velloran::com::IID& reserved,
                                         const char* const* names, std::uint32_t count,
                                         std::uint32_t locale, std::int32_t* dispIds) override;
    velloran::com::HRESULT Invoke(std::int32_t dispId, const velloran::com::IID& reserved,
                                  std::uint32_t locale, std::uint16_t flags, void* params,
                                  void* result, void* exception, std::uint32_t* argError) override;

    // IMeas
    int SetCardBSTR(BSTR bstr) override;
    int OpenCardInst() override;
    int Init() override;
    int Preset() override;
    int Setup_inst(double* FrequencyList, int NumFrequency, int Mode) override;
    int MeasStd(CData* s11) override;
    int DownloadCal(CData* dir, CData* sm, CData* resp) override;
    int LabelOkCancel(BSTR* title) override;
    int LabelInst(BSTR* title) override;
    int SetOkCancel() override;
    int CheckOkCancel(int* result) override;
    int KillModelessBox() override;
    int CorrectionOff() override;
    int ClearLabels() override;
    int Continous() override;
    int ReadStartFrequency(double* Start) override;
    int ReadNumPoints(int* Points) override;
    int ReadStopFrequency(double* Stop) override;
    int SetS11() override;
    int SetS21() override;
    int SetS12() override;
    int SetS22() override;
    int RetMeas(CData* s11) override;
    int GetMinFreq(double* min) override;
    int GetMaxFreq(double* max) override;
    int GetMaxPoints(int* num) override;
    int Hold() override;
    int SetCardInst(char* card, char* inst) override;
    int GetCardInst(char* card, char* inst) override;
    int GetInstrumentId(char* Id) override;
    int TwoPortOn() override;
    int OnePortOn() override;
    int GetLearnString(char* Ls) override;
    int SetLearnString(char* Ls) override;
    int GetIdString(char* Id) override;
    int LabelOk() override;
    int IsRT() override;
    int SetLearnStr(char* Ls, short* bytes) override;
    int GetLearnStr(char* Ls, short* bytes) override;
    int DataToMemory() override;
    int DataDivMemory() override;
    int DisplayData() override;
    int FwdTwoPortOn() override;
    int HasListMode() override;
    int ExternalTrigger() override;
    int CheckExternal() override;
    int Local() override;
    int SweepMode(char* Mode) override;
    int GateOn() override;
    int GateOff() override;
    int TimeDomainOn() override;
    int TimeDomainOff() override;
    int FindTimeDomainPeak(double* time) override;
    int SetGate(double centre, double span, int shape) override;
    int MeasRaw(CData* data) override;
    int DownloadData(CData* data) override;
    int DownloadMemory(CData* data) override;
    int DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                           CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                           CData* er2, CData* es2) override;
    int UploadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21, CData* el21,
                         CData* ex12, CData* et12, CData* el12, CData* ed2, CData* er2,
                         CData* es2) override;
    int TriggerSweep() override;
    int ContinuousSweep() override;
    int SetTimeDomainRange(double start, double stop) override;
    int SaveCalSet(const char* name) override;
    int CorrectionOn() override;
    int InternalCalOpen() override;
    int InternalCalShort() override;
    int InternalCalLoad() override;
    int InternalCalPort() override;
    int GetCalSetList(BSTR* list) override;
    int RecallCalSet(BSTR* name) override;
    int RunCalWizard() override;
    int SetCalSetKind(int kind) override;
    int LogMagFormat() override;
    int Autoscale() override;
    int Spare81() override;
    int Spare82(double value) override;
    int SetPower(double power) override;
    int SetIFBW(double bw) override;
    int SetFrequencySweep(double start, double stop, int points) override;
    int CreateTwoPortCalSet(const char* name) override;
    int Spare87(int a, int b, int c, int d, int e) override;
    int GetMarkerMax(double* value, double* position) override;
    int CenterOnPeak() override;
    int SetDisplayScale(double refPosition, double perDivision, double refLevel) override;
    int UploadOnePortCal(CData* ed, CData* er, CData* es) override;
    int ReadPower(double* power) override;
    int ReadIFBW(double* bw) override;
    int SetPorts(int port1, int port2) override;
    int GetPortCount(int* count) override;
    int SetDisplayFormat(const char* format, char* oldFormat, int size) override;
    int SetAverageCount(int count) override;

protected:
    virtual ~CMeas();

private:
    template <class F> int Forward(int slot, F&& call) noexcept;

    velloran::com::RefCount m_refs;
    const velloran::instruments::MeasModuleInfo m_info;
    std::bitset<98> m_alwaysZero;
    char m_instrumentAddress[kAddressSize] = {};
    char m_cardAddress[kAddressSize] = {};
    std::string m_cardIdentifier;
    std::unique_ptr<CMeasDriver> m_driver;
};
