#include "instruments/core/InstrumentApp.h"

#include "instruments/core/IMeas.h"
#include "instruments/core/KnownModules.h"
#include "platform/com/ClassRegistry.h"
#include "tests/platform/registry/TempDir.h"

#include <gtest/gtest.h>

using namespace velloran;
using registry::Store;

namespace {

std::string text(const Store& s, const std::string& key, const std::string& name = "") {
    std::string v;
    return s.getString(key, name, v) == registry::Status::Ok ? v : "<missing>";
}

} // namespace

// Each module's registration entries, written out from the module table.
TEST(InstrumentApp, RegistrationEntriesOfTheThreeModules) {
    struct Case {
        instruments::MeasModuleInfo info;
        const char* clsid;
        const char* progIdText; // description of <module>.Meas.1
        const char* viText;     // description of <module>.Meas
        const char* clsidText;  // description of the CLSID key
        const char* typeLib;
    } cases[] = {
        {instruments::TrekmodModuleInfo(), "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}",
         "Trekla over LAN.", "Trekla over LAN", "Trekla over LAN.",
         "{F6C91E5E-EFF4-11D2-9508-E759F1224F2D}"},
        {instruments::DalqmodModuleInfo(), "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}",
         "Dalqmod network analyzer.", "Dalqmod network analyzer.", "Dalqmod network analyzer",
         "{F6C91E4F-EFF4-11D2-9508-E759F1224F2B}"},
        {instruments::OsselmodModuleInfo(), "{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}",
         "Q316, Q327, Q338, R604 or Q349 network analyzer.",
         "Q316, Q327, Q338, R604 or Q349 network analyzer.",
         "Q316, Q327, Q338, R604 or Q349 network analyzer.",
         "{F6C91E5E-EFF4-11D2-9508-E759F1224F2E}"},
    };
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    for (const auto& c : cases) {
        CInstrumentApp app(c.info);
        ASSERT_EQ(
            com::registerClass(store, app.GetClassInfo(), "/lib/" + c.info.moduleName + ".so"),
            com::S_OK);
        const std::string key = std::string("Software\\Classes\\CLSID\\") + c.clsid;
        const std::string v1 = "Software\\Classes\\" + c.info.moduleName + ".Meas.1";
        const std::string vi = "Software\\Classes\\" + c.info.moduleName + ".Meas";
        EXPECT_EQ(text(store, key), c.clsidText);
        EXPECT_EQ(text(store, key + "\\ProgID"), c.info.moduleName + ".Meas.1");
        EXPECT_EQ(text(store, key + "\\VersionIndependentProgID"), c.info.moduleName + ".Meas");
        EXPECT_EQ(text(store, key + "\\InprocServer32"), "/lib/" + c.info.moduleName + ".so");
        EXPECT_EQ(text(store, key + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(text(store, key + "\\TypeLib"), c.typeLib);
        EXPECT_TRUE(store.keyExists(key + "\\Programmable"));
        EXPECT_TRUE(store.keyExists(
            key + "\\Implemented Categories\\{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}"));
        EXPECT_EQ(text(store, v1), c.progIdText);
        EXPECT_EQ(text(store, v1 + "\\CLSID"), c.clsid);
        EXPECT_EQ(text(store, vi), c.viText);
        EXPECT_EQ(text(store, vi + "\\CLSID"), c.clsid);
        EXPECT_EQ(text(store, vi + "\\CurVer"), c.info.moduleName + ".Meas.1");
    }
    EXPECT_EQ(
        text(store,
             "Software\\Classes\\Component Categories\\{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}",
             "409"),
        "Network analyzer");
    EXPECT_EQ(com::classesInCategory(store, instruments::kNetworkAnalyzerCategory).size(), 3u);
}

TEST(InstrumentApp, ProfileStringsAndFactory) {
    {
        CInstrumentApp trekmod(instruments::TrekmodModuleInfo());
        EXPECT_EQ(CInstrumentApp::Get(), &trekmod);
        EXPECT_EQ(trekmod.GetProfile().sectionKey("Preferences"),
                  "Software\\Brisdel\\Brisdel Technologies Lumex\\Preferences");
        EXPECT_STREQ(trekmod.LoadString(100), "Instrument");
        EXPECT_STREQ(trekmod.LoadString(101), "");
    }
    EXPECT_EQ(CInstrumentApp::Get(), nullptr);
    CInstrumentApp dalqmod(instruments::DalqmodModuleInfo());
    EXPECT_EQ(dalqmod.GetProfile().sectionKey("Preferences"),
              "Software\\Corvane\\Velloran\\Dalqmod\\Preferences");

    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(dalqmod.GetClassObject(instruments::TrekmodModuleInfo().clsid,
                                     com::IClassFactory::iid, &object),
              com::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    com::IClassFactory* factory = nullptr;
    ASSERT_EQ(dalqmod.GetClassObject(dalqmod.Info().clsid, com::IClassFactory::iid,
                                     reinterpret_cast<void**>(&factory)),
              com::S_OK);
    EXPECT_EQ(dalqmod.CanUnloadNow(), com::S_FALSE); // the factory is held
    // No driver factory given: creation fails cleanly.
    void* meas = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IMeas::iid, &meas), com::E_UNEXPECTED);
    EXPECT_EQ(meas, nullptr);
    factory->Release();
    EXPECT_EQ(dalqmod.CanUnloadNow(), com::S_OK);
}
