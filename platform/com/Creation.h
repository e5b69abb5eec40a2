#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"
#include "platform/registry/Store.h"

#include <cstdint>
#include <string>
#include <string_view>

// Creating in-process objects by class identifier. The class registry names the
// module library; the library is loaded once and kept while it holds objects;
// its entry point DllGetClassObject gives the class factory, which makes the
// object and hands out the requested interface.
namespace velloran::com {

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;

// The exports every module library carries (C linkage, default visibility).
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

// REGDB_E_CLASSNOTREG: not registered; CO_E_DLLNOTFOUND: the library does not
// load; CO_E_ERRORINDLL: it lacks the entry point; otherwise the factory's answer.
// Only CLSCTX_INPROC_SERVER is served. Uses the user's settings store.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid,
                         void** object);
HRESULT CoGetClassObject(const CLSID& clsid, std::uint32_t context, const IID& iid, void** object);

// The same with an explicit store.
HRESULT createInstance(const registry::Store& store, const CLSID& clsid, IUnknown* outer,
                       const IID& iid, void** object);
// Without registration: straight from a module library at `libraryPath`.
HRESULT createInstanceFromLibrary(const std::string& libraryPath, const CLSID& clsid,
                                  IUnknown* outer, const IID& iid, void** object);

// Unloads loaded module libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// What the last failed creation or load of this thread found (library, loader message).
const std::string& lastCreationError();

} // namespace velloran::com
