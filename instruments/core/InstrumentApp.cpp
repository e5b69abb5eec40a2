#include "instruments/core/InstrumentApp.h"

#include "instruments/core/Meas.h"
#include "platform/com/ClassStores.h"
#include "platform/registry/InstrumentKey.h"

using namespace velloran::com;

namespace {
CInstrumentApp* g_app = nullptr;
}

CInstrumentApp::CInstrumentApp(const velloran::instruments::MeasModuleInfo& info,
                               ClassFactory::Create create)
    : m_info(info), m_factory(create ? create : &CMeas::Create) {
    g_app = this;
}

CInstrumentApp::~CInstrumentApp() {
    if (g_app == this)
        g_app = nullptr;
}

CInstrumentApp* CInstrumentApp::Get() {
    return g_app;
}

velloran::registry::Profile CInstrumentApp::GetProfile() const {
    const std::string root = m_info.profileRoot.empty()
                                 ? std::string(velloran::registry::kSuiteRoot)
                                 : m_info.profileRoot;
    const std::string name = m_info.profileName.empty() ? m_info.moduleName : m_info.profileName;
    return velloran::registry::Profile(root, name);
}

const char* CInstrumentApp::LoadString(int id) const {
    return id == kInstrumentStringId ? "Instrument" : "";
}

ClassInfo CInstrumentApp::GetClassInfo() const {
    ClassInfo c;
    c.clsid = m_info.clsid;
    c.description = m_info.clsidDescription;
    c.progId = m_info.moduleName + ".Meas.1";
    c.progIdDescription = m_info.progIdDescription;
    c.versionIndependentProgId = m_info.moduleName + ".Meas";
    c.versionIndependentDescription = m_info.versionIndependentProgIdDescription;
    c.threadingModel = "Apartment";
    c.typeLib = m_info.typeLibrary;
    c.categories = {{velloran::instruments::kNetworkAnalyzerCategory,
                     velloran::instruments::kNetworkAnalyzerCategoryName}};
    return c;
}

HRESULT CInstrumentApp::GetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != m_info.clsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return m_factory.QueryInterface(iid, object);
}

HRESULT CInstrumentApp::CanUnloadNow() const {
    return ServerModule::canUnloadNow();
}

HRESULT CInstrumentApp::RegisterServer() const {
    const std::string path = ServerModule::libraryPath();
    if (path.empty())
        return SELFREG_E_CLASS;
    return registerClass(velloran::com::registrationStore(), GetClassInfo(), path);
}

HRESULT CInstrumentApp::UnregisterServer() const {
    return unregisterClass(velloran::com::registrationStore(), GetClassInfo());
}
