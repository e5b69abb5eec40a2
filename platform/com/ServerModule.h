#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

// What a module library needs to serve its classes: its own object and lock
// counts (every module links its own copy of this layer, so the counts are the
// module's), its path for registration, and a class factory.
namespace velloran::com {

class ServerModule {
public:
    static void objectCreated();
    static void objectDestroyed();
    static void lock();
    static void unlock();
    // S_FALSE while objects live or locks are held, else S_OK.
    static HRESULT canUnloadNow();
    // The absolute path of the library (or program) that holds this code.
    static std::string libraryPath();
};

// A reference count that starts at 1 for the creator and counts in the module.
class RefCount {
public:
    RefCount() { ServerModule::objectCreated(); }
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;
    ~RefCount() { ServerModule::objectDestroyed(); }
    std::uint32_t add() { return ++count_; }
    std::uint32_t release() { return --count_; }

private:
    std::atomic<std::uint32_t> count_{1};
};

// The class factory of one creatable class; lives as long as the module.
class ClassFactory final : public IClassFactory {
public:
    // Makes a new object and queries it for `iid` (the creation reference is dropped).
    using Create = HRESULT (*)(const IID& iid, void** object);
    explicit constexpr ClassFactory(Create create) : create_(create) {}

    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(bool lock) override;

private:
    Create create_;
};

// Helper for Create functions: new T, QueryInterface, drop the creation reference.
template <class T> HRESULT createObject(const IID& iid, void** object) {
    T* created = new (std::nothrow) T();
    if (!created)
        return E_OUTOFMEMORY;
    HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

} // namespace velloran::com
