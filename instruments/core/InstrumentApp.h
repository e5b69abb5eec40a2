#pragma once

#include "instruments/core/MeasModuleInfo.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ServerModule.h"
#include "platform/registry/Profile.h"

// The module object of an instrument module library: one per library, made
// when the library loads (InstrumentModule.h). It serves the class factory of
// Meas, the module's registration and its profile.
class CInstrumentApp {
public:
    static constexpr int kInstrumentStringId = 100;

    explicit CInstrumentApp(const velloran::instruments::MeasModuleInfo& info,
                            velloran::com::ClassFactory::Create create = nullptr);
    ~CInstrumentApp();
    CInstrumentApp(const CInstrumentApp&) = delete;
    CInstrumentApp& operator=(const CInstrumentApp&) = delete;

    // The module object of the library this code is linked into; null before start-up.
    static CInstrumentApp* Get();

    const velloran::instruments::MeasModuleInfo& Info() const { return m_info; }
    // The module's profile (Software\<root>\<name> of the user's store).
    velloran::registry::Profile GetProfile() const;
    // The module's string resources: 100 "Instrument"; else an empty text.
    const char* LoadString(int id) const;
    // The class registry entries of the module's Meas class.
    velloran::com::ClassInfo GetClassInfo() const;

    // The four entry points of the library.
    velloran::com::HRESULT GetClassObject(const velloran::com::CLSID& clsid,
                                          const velloran::com::IID& iid, void** object);
    velloran::com::HRESULT CanUnloadNow() const;
    velloran::com::HRESULT RegisterServer() const;
    velloran::com::HRESULT UnregisterServer() const;

private:
    const velloran::instruments::MeasModuleInfo m_info;
    velloran::com::ClassFactory m_factory;
};
