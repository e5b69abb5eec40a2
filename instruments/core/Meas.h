#pragma once

#include "instruments/core/IMeas.h"
#include "instruments/core/IMeasWait.h"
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
class CMeas : public IMeas, public IMeasWait {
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

    // IMeasWait
    int SetWaitObserver(IInstrumentWaitObserver* observer) override;
    int GetLastFailure(char* text, int size) override;
    int ClearLastFailure() override;

    // IMeas
#define MEAS_OPERATION(slot, name, params, args, answer) int name params override;
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION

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
