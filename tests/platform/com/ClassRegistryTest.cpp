#include "platform/com/ClassRegistry.h"

#include "tests/platform/registry/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace velloran::com;
using velloran::registry::Status;
using velloran::registry::Store;

namespace {

constexpr CATID kAnalyzers = makeGuid("{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}");

ClassInfo meas(const char* module, const char* clsid) {
    ClassInfo c;
    c.clsid = *parseGuid(clsid);
    c.description = std::string(module) + " class";
    c.progId = std::string(module) + ".Meas.1";
    c.progIdDescription = std::string(module) + " versioned";
    c.versionIndependentProgId = std::string(module) + ".Meas";
    c.versionIndependentDescription = std::string(module) + " current";
    c.typeLib = parseGuid("{F6C91E5E-EFF4-11D2-9508-E759F1224F2D}");
    c.categories = {{kAnalyzers, "Network analyzer"}};
    return c;
}

std::string text(const Store& s, const std::string& key, const std::string& name = "") {
    std::string v;
    Status st = s.getString(key, name, v);
    return st == Status::Ok ? v : std::string("<") + velloran::registry::toString(st) + ">";
}

} // namespace

TEST(ClassRegistry, WritesTheClassLayout) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ClassInfo a = meas("Alpha", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    ASSERT_EQ(registerClass(store, a, "/opt/velloran/Alpha.so"), S_OK);

    const std::string k = "Software\\Classes\\CLSID\\{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
    struct Row {
        std::string key, name, expected;
    } rows[] = {
        {k, "", "Alpha class"},
        {k + "\\ProgID", "", "Alpha.Meas.1"},
        {k + "\\VersionIndependentProgID", "", "Alpha.Meas"},
        {k + "\\InprocServer32", "", "/opt/velloran/Alpha.so"},
        {k + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {k + "\\TypeLib", "", "{F6C91E5E-EFF4-11D2-9508-E759F1224F2D}"},
        {"Software\\Classes\\Alpha.Meas.1", "", "Alpha versioned"},
        {"Software\\Classes\\Alpha.Meas.1\\CLSID", "", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}"},
        {"Software\\Classes\\Alpha.Meas", "", "Alpha current"},
        {"Software\\Classes\\Alpha.Meas\\CLSID", "", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}"},
        {"Software\\Classes\\Alpha.Meas\\CurVer", "", "Alpha.Meas.1"},
        {"Software\\Classes\\Component Categories\\{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}", "409",
         "Network analyzer"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(text(store, r.key, r.name), r.expected) << r.key << " / " << r.name;
    EXPECT_TRUE(store.keyExists(k + "\\Programmable"));
    EXPECT_TRUE(
        store.keyExists(k + "\\Implemented Categories\\{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}"));
}

TEST(ClassRegistry, LooksUpPathsProgIdsAndCategories) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ClassInfo a = meas("Alpha", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    ClassInfo b = meas("Beta", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}");
    ClassInfo other = meas("Other", "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    other.categories = {{*parseGuid("{11111111-2222-3333-4444-555555555555}"), "Other"}};
    ASSERT_EQ(registerClass(store, a, "/m/Alpha.so"), S_OK);
    ASSERT_EQ(registerClass(store, b, "/m/Beta.so"), S_OK);
    ASSERT_EQ(registerClass(store, other, "/m/Other.so"), S_OK);

    std::string path;
    ASSERT_EQ(inprocServerPath(store, b.clsid, path), S_OK);
    EXPECT_EQ(path, "/m/Beta.so");
    EXPECT_EQ(inprocServerPath(store, *parseGuid("{99999999-2222-3333-4444-555555555555}"), path),
              REGDB_E_CLASSNOTREG);

    CLSID found{};
    struct Case {
        const char* text;
        HRESULT hr;
        CLSID clsid;
    } cases[] = {
        {"Alpha.Meas", S_OK, a.clsid},
        {"alpha.meas.1", S_OK, a.clsid},
        {"Beta.Meas.1", S_OK, b.clsid},
        {"{f6c91e5e-eff4-11d2-9508-e759f1224f5b}", S_OK, b.clsid},
        {"Gamma.Meas", CO_E_CLASSSTRING, {}},
        {"{F6C91E5E-EFF4}", CO_E_CLASSSTRING, {}},
        {"", CO_E_CLASSSTRING, {}},
    };
    for (const auto& c : cases) {
        found = {};
        EXPECT_EQ(clsidFromString(store, c.text, found), c.hr) << c.text;
        EXPECT_TRUE(found == c.clsid) << c.text;
    }

    auto analyzers = classesInCategory(store, kAnalyzers);
    ASSERT_EQ(analyzers.size(), 2u);
    EXPECT_EQ(toString(analyzers[0]), "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}");
    EXPECT_EQ(toString(analyzers[1]), "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    EXPECT_EQ(categoryDescription(store, kAnalyzers), "Network analyzer");
}

TEST(ClassRegistry, UnregisterRemovesOnlyWhatIsStillItsOwn) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ClassInfo a = meas("Alpha", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    ClassInfo successor = meas("Alpha", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}");
    successor.progId = "Alpha.Meas.2";
    ASSERT_EQ(registerClass(store, a, "/m/Alpha.so"), S_OK);
    ASSERT_EQ(registerClass(store, successor, "/m/Alpha2.so"), S_OK); // takes over "Alpha.Meas"
    ASSERT_EQ(unregisterClass(store, a), S_OK);

    std::string path;
    EXPECT_EQ(inprocServerPath(store, a.clsid, path), REGDB_E_CLASSNOTREG);
    CLSID clsid{};
    EXPECT_EQ(clsidFromProgId(store, "Alpha.Meas.1", clsid), CO_E_CLASSSTRING);
    ASSERT_EQ(clsidFromProgId(store, "Alpha.Meas", clsid), S_OK);
    EXPECT_TRUE(clsid == successor.clsid);
    EXPECT_EQ(categoryDescription(store, kAnalyzers), "Network analyzer");
    EXPECT_EQ(classesInCategory(store, kAnalyzers).size(), 1u);
}

TEST(ClassRegistry, UnreadableStoreAndBadInput) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ClassInfo a = meas("Alpha", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    EXPECT_EQ(registerClass(store, a, ""), E_INVALIDARG);
    ClassInfo bad = a;
    bad.progId = "Evil\\Key";
    EXPECT_EQ(registerClass(store, bad, "/m/x.so"), E_INVALIDARG);
    EXPECT_FALSE(store.keyExists("Software\\Classes"));

    std::ofstream(store.path()) << "not a store\n";
    std::string path;
    EXPECT_EQ(inprocServerPath(store, a.clsid, path), REGDB_E_READREGDB);
    EXPECT_TRUE(classesInCategory(store, kAnalyzers).empty());
    // A registration keeps the unreadable file aside and starts a new store.
    EXPECT_EQ(registerClass(store, a, "/m/Alpha.so"), S_OK);
    EXPECT_EQ(classesInCategory(store, kAnalyzers).size(), 1u);
}
