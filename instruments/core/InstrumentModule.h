#pragma once

#include "instruments/core/InstrumentApp.h"
#include "instruments/core/Meas.h"
#include "platform/com/Export.h"

// The module object and the four entry points of an instrument module library.
// Put one of these in the module's Module.cpp, with a function returning the
// module's MeasModuleInfo (a function-local static):
//
//   const velloran::instruments::MeasModuleInfo& TrekmodInfo();
//   VELLORAN_INSTRUMENT_MODULE(TrekmodInfo())
//
// The _CLASS form takes a creation function of its own (a class derived from CMeas).
#define VELLORAN_INSTRUMENT_MODULE_CLASS(info, create)                                             \
    namespace {                                                                                    \
    CInstrumentApp theInstrumentApp((info), (create));                                             \
    }                                                                                              \
    VELLORAN_COM_EXPORT velloran::com::HRESULT DllGetClassObject(                                  \
        const velloran::com::CLSID& clsid, const velloran::com::IID& iid, void** object) {         \
        return theInstrumentApp.GetClassObject(clsid, iid, object);                                \
    }                                                                                              \
    VELLORAN_COM_EXPORT velloran::com::HRESULT DllCanUnloadNow() {                                 \
        return theInstrumentApp.CanUnloadNow();                                                    \
    }                                                                                              \
    VELLORAN_COM_EXPORT velloran::com::HRESULT DllRegisterServer() {                               \
        return theInstrumentApp.RegisterServer();                                                  \
    }                                                                                              \
    VELLORAN_COM_EXPORT velloran::com::HRESULT DllUnregisterServer() {                             \
        return theInstrumentApp.UnregisterServer();                                                \
    }

#define VELLORAN_INSTRUMENT_MODULE(info) VELLORAN_INSTRUMENT_MODULE_CLASS(info, nullptr)
