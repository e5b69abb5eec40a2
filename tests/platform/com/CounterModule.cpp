// A module library with one creatable class, built with velloran_com_module.
#include "platform/com/ClassRegistry.h"
#include "platform/com/ClassStores.h"
#include "platform/com/Export.h"
#include "platform/com/ServerModule.h"
#include "platform/registry/Store.h"
#include "tests/platform/com/Counter.h"

#include <atomic>

using namespace velloran::com;

namespace {

std::atomic<long> g_live{0};

class Counter final : public ICounter {
public:
    Counter() { ++g_live; }
    ~Counter() { --g_live; }
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IUnknown::iid || iid == ICounter::iid) {
            *object = static_cast<ICounter*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return refs_.add(); }
    std::uint32_t Release() override {
        std::uint32_t left = refs_.release();
        if (left == 0)
            delete this;
        return left;
    }
    int Add(int amount) override { return total_ += amount; }
    long LiveObjects() override { return g_live.load(); }

private:
    RefCount refs_;
    int total_ = 0;
};

ClassFactory g_factory(&createObject<Counter>);

ClassInfo info() {
    ClassInfo c;
    c.clsid = kCounterClsid;
    c.description = "Counter test class";
    c.progId = "VelloranTest.Counter.1";
    c.progIdDescription = "Counter test class";
    c.versionIndependentProgId = "VelloranTest.Counter";
    c.versionIndependentDescription = "Counter test class";
    c.categories = {{kCounterCategory, "Counter test category"}};
    return c;
}

} // namespace

VELLORAN_COM_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != kCounterClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

VELLORAN_COM_EXPORT HRESULT DllCanUnloadNow() {
    return ServerModule::canUnloadNow();
}

VELLORAN_COM_EXPORT HRESULT DllRegisterServer() {
    return registerClass(registrationStore(), info(), ServerModule::libraryPath());
}

VELLORAN_COM_EXPORT HRESULT DllUnregisterServer() {
    return unregisterClass(registrationStore(), info());
}
