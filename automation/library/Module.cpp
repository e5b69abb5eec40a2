// The entry points of AutomationTamrix.so: the class factories of CoaxialProbe,
// TransmissionLine and ResonantCavity, and their registration with the type library's in the
// user's class registry.
#include "automation/library/AutomationLumex.h"
#include "automation/library/AutomationLumexopt300.h"
#include "automation/library/AutomationPravo.h"
#include "automation/library/Permivo.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ClassStores.h"
#include "platform/com/Export.h"
#include "platform/registry/Store.h"

#include <array>
#include <string>

using namespace velloran::com;

namespace {

namespace reg = velloran::registry;

// One factory per class, living as long as the library. A further class needs a factory here, a
// branch in DllGetClassObject and an entry in Classes.
ClassFactory theProbeFactory(&permivo::CAutomationPravo::Create);
ClassFactory theLineFactory(&permivo::CAutomationLumex::Create);
ClassFactory theCavityFactory(&permivo::CAutomationLumexopt300::Create);

constexpr const char* kTypeLibraryHelp = "Permivo 1.0 Type Library";

// For "CoaxialProbe" this gives the ProgID "Permivo.CoaxialProbe.1", the version-independent
// "Permivo.CoaxialProbe" and the description "CoaxialProbe Class". The description is set first
// because two later fields copy it.
ClassInfo Class(const CLSID& clsid, const std::string& name) {
    ClassInfo c;
    c.clsid = clsid;
    c.description = name + " Class";
    c.progId = "Permivo." + name + ".1";
    c.progIdDescription = c.description;
    c.versionIndependentProgId = "Permivo." + name;
    c.versionIndependentDescription = c.description;
    c.threadingModel = "Apartment";
    c.typeLib = permivo::LIBID_PermivoLib;
    return c;
}

// Registration and unregistration both walk this list, so they cover the same classes.
std::array<ClassInfo, 3> Classes() {
    return {Class(permivo::CLSID_CoaxialProbe, "CoaxialProbe"),
            Class(permivo::CLSID_TransmissionLine, "TransmissionLine"),
            Class(permivo::CLSID_ResonantCavity, "ResonantCavity")};
}

// The key above the version: registration writes below its \1.0 subkey, unregistration removes
// from here.
std::string TypeLibraryKey() {
    return std::string(kClassesKey) + "\\TypeLib\\" + toString(permivo::LIBID_PermivoLib);
}

} // namespace

// The result is cleared before the class is looked up, so an unknown class id leaves the caller
// with null and CLASS_E_CLASSNOTAVAILABLE.
VELLORAN_COM_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid == permivo::CLSID_CoaxialProbe)
        return theProbeFactory.QueryInterface(iid, object);
    if (clsid == permivo::CLSID_TransmissionLine)
        return theLineFactory.QueryInterface(iid, object);
    if (clsid == permivo::CLSID_ResonantCavity)
        return theCavityFactory.QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

VELLORAN_COM_EXPORT HRESULT DllCanUnloadNow() {
    return ServerModule::canUnloadNow();
}

VELLORAN_COM_EXPORT HRESULT DllRegisterServer() {
    // The path is what the registry will name as the server, so nothing is written without one.
    const std::string path = ServerModule::libraryPath();
    if (path.empty())
        return SELFREG_E_CLASS;
    const reg::Store store = registrationStore();
    // Stops at the first failure; classes registered before it stay registered.
    for (const ClassInfo& c : Classes()) {
        if (HRESULT hr = registerClass(store, c, path); failed(hr))
            return hr;
    }
    // The type library is this library: its version key names it.
    const std::string lib = TypeLibraryKey() + "\\1.0";
    // The || chain keeps the order: each key is created before its value is set, and the first
    // failure skips the rest.
    if (store.createKey(lib) != reg::Status::Ok ||
        store.setString(lib, "", kTypeLibraryHelp) != reg::Status::Ok ||
        store.createKey(lib + "\\0\\linux") != reg::Status::Ok ||
        store.setString(lib + "\\0\\linux", "", path) != reg::Status::Ok)
        return REGDB_E_WRITEREGDB;
    return S_OK;
}

VELLORAN_COM_EXPORT HRESULT DllUnregisterServer() {
    const reg::Store store = registrationStore();
    HRESULT result = S_OK;
    // Unlike registration this goes on after a failure, so one class that cannot be removed does
    // not keep the others; the last failure is returned.
    for (const ClassInfo& c : Classes()) {
        if (HRESULT hr = unregisterClass(store, c); failed(hr))
            result = hr;
    }
    store.removeKey(TypeLibraryKey());
    return result;
}
