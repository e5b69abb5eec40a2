// The library as a module: only its four entry points are exported, its registration writes
// and removes the class registry entries of the three classes and the type library, objects
// are made by ProgID and answer their interfaces, member ids follow the declaration order, and
// the library may unload once its objects are gone.

#include "platform/com/ClassRegistry.h"
#include "tests/automation/library/LibraryFixture.h"

#include <algorithm>
#include <dlfcn.h>

namespace permivo::test {
namespace {

using LibraryModule = LibraryTest;

// Lists the library's dynamic symbols with nm and compares the complete list, so an export too
// many fails just as a missing one does.
TEST_F(LibraryModule, ExportsExactlyTheFourEntryPoints) {
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QString::fromUtf8(AUTOMATION_LIBRARY)});
    ASSERT_TRUE(nm.waitForFinished(20000));
    ASSERT_EQ(nm.exitCode(), 0);
    std::vector<std::string> names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A defined symbol is printed as address, type letter and name, hence three fields. The
        // empty piece after the last newline has one field and is skipped.
        if (fields.size() == 3) {
            // T is a global symbol in the code section; exported data or a weak symbol would carry
            // another letter and fail here.
            EXPECT_EQ(fields[1], "T") << line.toStdString();
            names.push_back(fields[2].toStdString());
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                               "DllRegisterServer", "DllUnregisterServer"}));
}

TEST_F(LibraryModule, RegistersAndRemovesTheThreeClassesAndTheTypeLibrary) {
    // SetUp copied a registry in which the library is registered already. Without this removal the
    // checks below could pass on those entries even if DllRegisterServer wrote nothing.
    std::filesystem::remove(config_ + "/Corvane/Velloran/registry.txt");
    void* library = ::dlopen(AUTOMATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<com::DllRegisterServerFn>(::dlsym(library, "DllRegisterServer"));
    auto unreg =
        reinterpret_cast<com::DllUnregisterServerFn>(::dlsym(library, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    // The entry point takes no path. The checks read the file under the XDG_CONFIG_HOME that SetUp
    // set, so that is where the entries must land.
    ASSERT_EQ(reg(), com::S_OK);
    const reg::Store store = Store();
    char real[PATH_MAX];
    // InprocServer32 is expected to hold the resolved path, so a build path that runs through a
    // symbolic link has to be resolved before comparing.
    ASSERT_NE(::realpath(AUTOMATION_LIBRARY, real), nullptr);
    // A value that can't be read comes back as a marker text, which keeps it apart from one that
    // is present but empty.
    const auto text = [&](const std::string& key, const std::string& name = "") {
        std::string v;
        return store.getString("Software\\Classes\\" + key, name, v) == reg::Status::Ok ? v
                                                                                        : "<none>";
    };
    const struct {
        const char* name;
        const char* clsid;
    } classes[] = {
        {"CoaxialProbe", "{4CAC772F-2697-4537-B435-1654DF2F8207}"},
        {"TransmissionLine", "{467C0D4A-CDFE-48CC-95F3-1BB2455C5502}"},
        {"ResonantCavity", "{35DECA4A-5C53-4E76-8D25-85BAAE08C75D}"},
    };
    // Names and class id must lead to one another: Permivo.CoaxialProbe points through CurVer to
    // Permivo.CoaxialProbe.1, both give the class id under CLSID, and the class id's key names
    // both again.
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string description = name + " Class";
        const std::string versioned = "Permivo." + name + ".1";
        const std::string independent = "Permivo." + name;
        const std::string cls = std::string("CLSID\\") + c.clsid;
        EXPECT_EQ(text(versioned), description);
        EXPECT_EQ(text(versioned + "\\CLSID"), c.clsid);
        EXPECT_EQ(text(independent), description);
        EXPECT_EQ(text(independent + "\\CLSID"), c.clsid);
        EXPECT_EQ(text(independent + "\\CurVer"), versioned);
        EXPECT_EQ(text(cls), description);
        EXPECT_EQ(text(cls + "\\ProgID"), versioned);
        EXPECT_EQ(text(cls + "\\VersionIndependentProgID"), independent);
        EXPECT_TRUE(store.keyExists("Software\\Classes\\" + cls + "\\Programmable"));
        EXPECT_EQ(text(cls + "\\InprocServer32"), real);
        EXPECT_EQ(text(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(text(cls + "\\TypeLib"), "{A7E69DDA-25C0-4373-ADD4-9400E56ECB3A}");
    }
    EXPECT_EQ(text("TypeLib\\{A7E69DDA-25C0-4373-ADD4-9400E56ECB3A}\\1.0"),
              "Permivo 1.0 Type Library");
    ASSERT_EQ(unreg(), com::S_OK);
    for (const auto& c : classes) {
        const std::string name = c.name;
        EXPECT_FALSE(store.keyExists("Software\\Classes\\Permivo." + name + ".1"));
        EXPECT_FALSE(store.keyExists("Software\\Classes\\Permivo." + name));
        EXPECT_FALSE(store.keyExists(std::string("Software\\Classes\\CLSID\\") + c.clsid));
    }
    // Checked at the type library's own key, one level above 1.0, so an emptied parent left behind
    // would fail too.
    EXPECT_FALSE(
        store.keyExists("Software\\Classes\\TypeLib\\{A7E69DDA-25C0-4373-ADD4-9400E56ECB3A}"));
}

TEST_F(LibraryModule, ObjectsAreMadeByProgIdAndNumberTheirMembersInOrder) {
    // These are the ids of the library's own interfaces, which differ from those of the
    // application documents: SaveDataFile is 37 here and 36 in Recorder.cpp's table, SetRange 5
    // here and 2 there.
    const struct {
        const char* progId;
        com::IID iid;
        const char* name;
        std::int32_t memid;
    } cases[] = {
        {"Permivo.CoaxialProbe", ICoaxialProbe::iid, "SaveDataFile", 37},
        {"Permivo.CoaxialProbe.1", ICoaxialProbe::iid, "init", 1},
        {"Permivo.TransmissionLine", ITransmissionLine::iid, "GetLimitTestResult", 26},
        {"Permivo.TransmissionLine", ITransmissionLine::iid, "TriggerMeasurement", 2},
        {"Permivo.ResonantCavity", IResonantCavity::iid, "CalculateSPDR", 7},
        {"Permivo.ResonantCavity", IResonantCavity::iid, "SetRange", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        com::CLSID clsid;
        ASSERT_EQ(com::clsidFromProgId(Store(), c.progId, clsid), com::S_OK);
        com::ComPtr<IDispatch> object = Create<IDispatch>(clsid);
        ASSERT_TRUE(object);
        void* typed = nullptr;
        ASSERT_EQ(object->QueryInterface(c.iid, &typed), com::S_OK);
        // QueryInterface hands out a reference through a raw pointer, so it has to be given back
        // by hand; object keeps the instance alive meanwhile.
        static_cast<com::IUnknown*>(typed)->Release();
        EXPECT_EQ(object->QueryInterface(IClassFactory::iid, &typed), com::E_NOINTERFACE);
        // One known and one unknown name in a single call: the call as a whole reports the unknown
        // name, yet the known one still gets its id. As both ids start at 0, the -1 must come from
        // the call.
        const char* names[] = {c.name, "NoSuchMethod"};
        std::int32_t ids[2] = {0, 0};
        EXPECT_EQ(object->GetIDsOfNames(com::kNullGuid, names, 2, 0, ids), com::DISP_E_UNKNOWNNAME);
        EXPECT_EQ(ids[0], c.memid);
        EXPECT_EQ(ids[1], -1);
    }
}

TEST_F(LibraryModule, MayUnloadOnceItsObjectsAreGone) {
    com::CLSID clsid;
    ASSERT_EQ(com::clsidFromProgId(Store(), "Permivo.TransmissionLine", clsid), com::S_OK);
    void* library = ::dlopen(AUTOMATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto canUnload = reinterpret_cast<com::DllCanUnloadNowFn>(::dlsym(library, "DllCanUnloadNow"));
    auto getClass =
        reinterpret_cast<com::DllGetClassObjectFn>(::dlsym(library, "DllGetClassObject"));
    ASSERT_TRUE(canUnload && getClass);
    EXPECT_EQ(canUnload(), com::S_OK);
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClass(clsid, IClassFactory::iid, factory.putVoid()), com::S_OK);
    com::ComPtr<ITransmissionLine> line;
    ASSERT_EQ(factory->CreateInstance(nullptr, ITransmissionLine::iid, line.putVoid()), com::S_OK);
    // The factory goes first, so the S_FALSE that follows can only stem from the line object still
    // being alive.
    factory.reset();
    EXPECT_EQ(canUnload(), com::S_FALSE);
    line.reset();
    EXPECT_EQ(canUnload(), com::S_OK);
    com::ComPtr<IDispatch> none;
    EXPECT_EQ(getClass(com::kNullGuid, IClassFactory::iid, none.putVoid()),
              com::CLASS_E_CLASSNOTAVAILABLE);
}

} // namespace
} // namespace permivo::test
