#include "platform/com/Creation.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ClassStores.h"

#include <dlfcn.h>
#include <map>
#include <mutex>

namespace velloran::com {
namespace {

thread_local std::string g_lastError;

struct Library {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

std::mutex g_mutex;

std::map<std::string, Library>& libraries() {
    static auto* loaded = new std::map<std::string, Library>; // lives as long as the process
    return *loaded;
}

HRESULT load(const std::string& path, Library& out) {
    std::lock_guard lock(g_mutex);
    auto& all = libraries();
    if (auto it = all.find(path); it != all.end()) {
        out = it->second;
        return S_OK;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        g_lastError = path + ": " + (why ? why : "cannot load");
        return CO_E_DLLNOTFOUND;
    }
    Library lib;
    lib.handle = handle;
    lib.getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    if (!lib.getClassObject) {
        g_lastError = path + ": no DllGetClassObject entry point";
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    all.emplace(path, lib);
    out = lib;
    return S_OK;
}

HRESULT classObjectFrom(const std::string& path, const CLSID& clsid, const IID& iid,
                        void** object) {
    Library lib;
    if (HRESULT hr = load(path, lib); failed(hr))
        return hr;
    HRESULT hr = lib.getClassObject(clsid, iid, object);
    if (failed(hr))
        g_lastError = path + ": DllGetClassObject answered " + name(hr) + " for " + toString(clsid);
    return hr;
}

HRESULT createFrom(const std::string& path, const CLSID& clsid, IUnknown* outer, const IID& iid,
                   void** object) {
    IClassFactory* factory = nullptr;
    HRESULT hr =
        classObjectFrom(path, clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory));
    if (failed(hr))
        return hr;
    if (!factory)
        return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    if (failed(hr))
        g_lastError = path + ": CreateInstance answered " + name(hr);
    return hr;
}

} // namespace

const std::string& lastCreationError() {
    return g_lastError;
}

HRESULT createInstanceFromLibrary(const std::string& libraryPath, const CLSID& clsid,
                                  IUnknown* outer, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return createFrom(libraryPath, clsid, outer, iid, object);
}

HRESULT createInstance(const registry::Store& store, const CLSID& clsid, IUnknown* outer,
                       const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    std::string path;
    if (HRESULT hr = inprocServerPath(store, clsid, path); failed(hr)) {
        g_lastError = toString(clsid) + ": class not registered in " + store.path().string();
        for (const registry::Store& machine : machineClassStores())
            g_lastError += " nor in " + machine.path().string();
        return hr;
    }
    return createFrom(path, clsid, outer, iid, object);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid,
                         void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    return createInstance(registry::Store::user(), clsid, outer, iid, object);
}

HRESULT CoGetClassObject(const CLSID& clsid, std::uint32_t context, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    std::string path;
    if (HRESULT hr = inprocServerPath(registry::Store::user(), clsid, path); failed(hr))
        return hr;
    return classObjectFrom(path, clsid, iid, object);
}

void CoFreeUnusedLibraries() {
    std::lock_guard lock(g_mutex);
    auto& all = libraries();
    for (auto it = all.begin(); it != all.end();) {
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            ::dlclose(it->second.handle);
            it = all.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace velloran::com
