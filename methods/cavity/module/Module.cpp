// The entry points of the module library CavityEngine.so: the engine's class factory and its
// registration (class id, ProgIDs) in the user's class registry.
#include "methods/cavity/module/CavityEngine.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ClassStores.h"
#include "platform/com/Export.h"
#include "platform/registry/Store.h"

using namespace velloran::com;

namespace {

// The library's one factory, handed out by DllGetClassObject and shared by its callers.
ClassFactory theFactory(&cavity::CCavityEngine::Create);

// Registering and unregistering both build their data here, so the ids removed are the ids that
// were written.
ClassInfo EngineClass() {
    ClassInfo c;
    c.clsid = cavity::kEngineClsid;
    c.description = "Cavity measurement engine";
    c.progId = cavity::kEngineProgId;
    c.progIdDescription = c.description;
    c.versionIndependentProgId = cavity::kEngineVersionIndependentProgId;
    c.versionIndependentDescription = c.description;
    c.threadingModel = "Apartment";
    return c;
}

} // namespace

// The output is cleared before the class id is compared, so a caller asking for a foreign class
// gets null along with the error.
VELLORAN_COM_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != cavity::kEngineClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return theFactory.QueryInterface(iid, object);
}

VELLORAN_COM_EXPORT HRESULT DllCanUnloadNow() {
    return ServerModule::canUnloadNow();
}

// The class is registered under the path of this library; without a path it fails before touching
// the store.
VELLORAN_COM_EXPORT HRESULT DllRegisterServer() {
    const std::string path = ServerModule::libraryPath();
    if (path.empty())
        return SELFREG_E_CLASS;
    return registerClass(velloran::com::registrationStore(), EngineClass(), path);
}

VELLORAN_COM_EXPORT HRESULT DllUnregisterServer() {
    return unregisterClass(velloran::com::registrationStore(), EngineClass());
}
