#include "platform/com/ServerModule.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace velloran::com {
namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

} // namespace

void ServerModule::objectCreated() {
    ++g_objects;
}
void ServerModule::objectDestroyed() {
    --g_objects;
}
void ServerModule::lock() {
    ++g_locks;
}
void ServerModule::unlock() {
    --g_locks;
}

HRESULT ServerModule::canUnloadNow() {
    return g_objects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

std::string ServerModule::libraryPath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ServerModule::canUnloadNow), &info) == 0 ||
        !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

HRESULT ClassFactory::QueryInterface(const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IUnknown::iid || iid == IClassFactory::iid) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// A handed-out factory keeps the module loaded, as a lock does.
std::uint32_t ClassFactory::AddRef() {
    ServerModule::lock();
    return 2;
}

std::uint32_t ClassFactory::Release() {
    ServerModule::unlock();
    return 1;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return create_(iid, object);
}

HRESULT ClassFactory::LockServer(bool lock) {
    if (lock)
        ServerModule::lock();
    else
        ServerModule::unlock();
    return S_OK;
}

} // namespace velloran::com
