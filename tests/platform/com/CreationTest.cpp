#include "platform/com/Creation.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "tests/platform/com/Counter.h"
#include "tests/platform/file/SmallDisk.h"
#include "tests/platform/registry/TempDir.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

using namespace velloran::com;
using velloran::registry::Store;

namespace {

constexpr IID kUnknownInterface = makeGuid("{DEADBEEF-0000-4000-8000-000000000001}");

ClassInfo counterAt(const CLSID& clsid) {
    ClassInfo c;
    c.clsid = clsid;
    c.description = "test";
    return c;
}

std::string canonical(const char* path) {
    char resolved[PATH_MAX];
    return ::realpath(path, resolved) ? resolved : path;
}

// Runs velloran-regsvr with its own XDG_CONFIG_HOME; returns its exit code. Its standard
// error goes to `errors` when one is named.
int regsvr(const std::filesystem::path& configHome, std::vector<std::string> args,
           const std::filesystem::path& errors = {}) {
    args.insert(args.begin(), REGSVR);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + configHome.string()};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
        ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, REGSVR, &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The build registered the module into the test store that XDG_CONFIG_HOME names.
TEST(Creation, CreatesTheBuildTreesModuleByClsidAndProgId) {
    ComPtr<ICounter> counter;
    ASSERT_EQ(CoCreateInstance(kCounterClsid, nullptr, CLSCTX_INPROC_SERVER, ICounter::iid,
                               counter.putVoid()),
              S_OK)
        << lastCreationError();
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Add(2), 2);
    EXPECT_EQ(counter->Add(40), 42);

    CLSID clsid{};
    ASSERT_EQ(clsidFromString(Store::user(), "VelloranTest.Counter", clsid), S_OK);
    EXPECT_TRUE(clsid == kCounterClsid);
    std::string path;
    ASSERT_EQ(inprocServerPath(Store::user(), kCounterClsid, path), S_OK);
    EXPECT_EQ(path, canonical(COUNTER_MODULE));
    auto inCategory = classesInCategory(Store::user(), kCounterCategory);
    ASSERT_EQ(inCategory.size(), 1u);
    EXPECT_TRUE(inCategory[0] == kCounterClsid);
}

TEST(Creation, ReferencesKeepTheObjectAlive) {
    ComPtr<ICounter> first;
    ASSERT_EQ(createInstanceFromLibrary(COUNTER_MODULE, kCounterClsid, nullptr, ICounter::iid,
                                        first.putVoid()),
              S_OK);
    const long before = first->LiveObjects();
    {
        ComPtr<ICounter> copy = first;
        ComPtr<IUnknown> unknown = first.as<IUnknown>();
        ASSERT_TRUE(unknown);
        EXPECT_EQ(first->LiveObjects(), before);
        EXPECT_FALSE(first.as<IClassFactory>());
    }
    ComPtr<ICounter> second;
    ASSERT_EQ(createInstanceFromLibrary(COUNTER_MODULE, kCounterClsid, nullptr, ICounter::iid,
                                        second.putVoid()),
              S_OK);
    EXPECT_EQ(first->LiveObjects(), before + 1);
    second.reset();
    EXPECT_EQ(first->LiveObjects(), before);

    // The module may not be unloaded while an object lives.
    void* handle = ::dlopen(COUNTER_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    first.reset();
    EXPECT_EQ(canUnload(), S_OK);
    ::dlclose(handle);
}

TEST(Creation, UnusedLibrariesAreUnloadedAndLoadAgainOnDemand) {
    ComPtr<ICounter> counter;
    ASSERT_EQ(createInstanceFromLibrary(COUNTER_MODULE, kCounterClsid, nullptr, ICounter::iid,
                                        counter.putVoid()),
              S_OK);
    CoFreeUnusedLibraries(); // an object lives: the library stays
    EXPECT_EQ(counter->Add(5), 5);
    counter.reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(::dlopen(COUNTER_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    ASSERT_EQ(createInstanceFromLibrary(COUNTER_MODULE, kCounterClsid, nullptr, ICounter::iid,
                                        counter.putVoid()),
              S_OK);
    EXPECT_EQ(counter->Add(1), 1);
}

TEST(Creation, ReportsEachWayItCanFail) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    const CLSID missingLib = makeGuid("{00000001-1111-2222-3333-444444444444}");
    const CLSID noEntry = makeGuid("{00000002-1111-2222-3333-444444444444}");
    const CLSID wrongClass = makeGuid("{00000003-1111-2222-3333-444444444444}");
    ASSERT_EQ(registerClass(store, counterAt(missingLib), "/nonexistent/Module.so"), S_OK);
    ASSERT_EQ(registerClass(store, counterAt(noEntry), "libm.so.6"), S_OK);
    ASSERT_EQ(registerClass(store, counterAt(wrongClass), COUNTER_MODULE), S_OK);
    ASSERT_EQ(registerClass(store, counterAt(kCounterClsid), COUNTER_MODULE), S_OK);

    struct Case {
        const char* what;
        CLSID clsid;
        IUnknown* outer;
        IID iid;
        HRESULT expected;
    };
    ComPtr<ICounter> outer;
    ASSERT_EQ(createInstance(store, kCounterClsid, nullptr, ICounter::iid, outer.putVoid()), S_OK);
    const Case cases[] = {
        {"not registered", makeGuid("{00000009-1111-2222-3333-444444444444}"), nullptr,
         ICounter::iid, REGDB_E_CLASSNOTREG},
        {"library missing", missingLib, nullptr, ICounter::iid, CO_E_DLLNOTFOUND},
        {"no entry point", noEntry, nullptr, ICounter::iid, CO_E_ERRORINDLL},
        {"class not in module", wrongClass, nullptr, ICounter::iid, CLASS_E_CLASSNOTAVAILABLE},
        {"interface not served", kCounterClsid, nullptr, kUnknownInterface, E_NOINTERFACE},
        {"aggregation", kCounterClsid, outer.get(), IUnknown::iid, CLASS_E_NOAGGREGATION},
    };
    for (const auto& c : cases) {
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(createInstance(store, c.clsid, c.outer, c.iid, &object), c.expected)
            << c.what << ": " << name(createInstance(store, c.clsid, c.outer, c.iid, &object));
        EXPECT_EQ(object, nullptr) << c.what;
    }
    void* object = nullptr;
    createInstance(store, missingLib, nullptr, ICounter::iid, &object);
    EXPECT_NE(lastCreationError().find("/nonexistent/Module.so"), std::string::npos)
        << lastCreationError();
    EXPECT_EQ(createInstance(store, kCounterClsid, nullptr, ICounter::iid, nullptr), E_POINTER);
    EXPECT_EQ(CoCreateInstance(kCounterClsid, nullptr, 0x4, ICounter::iid, &object),
              REGDB_E_CLASSNOTREG);
}

TEST(Creation, RegistrationToolWritesAndRemovesTheEntriesInAnotherProcess) {
    TempDir home;
    Store store(home.path() / "Corvane" / "Velloran" / "registry.txt");
    ASSERT_EQ(regsvr(home.path(), {"-s", COUNTER_MODULE}), 0);
    std::string path;
    ASSERT_EQ(inprocServerPath(store, kCounterClsid, path), S_OK);
    EXPECT_EQ(path, canonical(COUNTER_MODULE));
    ComPtr<ICounter> counter;
    ASSERT_EQ(createInstance(store, kCounterClsid, nullptr, ICounter::iid, counter.putVoid()),
              S_OK);

    ASSERT_EQ(regsvr(home.path(), {"-s", "-u", COUNTER_MODULE}), 0);
    EXPECT_EQ(inprocServerPath(store, kCounterClsid, path), REGDB_E_CLASSNOTREG);
    CLSID clsid{};
    EXPECT_EQ(clsidFromProgId(store, "VelloranTest.Counter", clsid), CO_E_CLASSSTRING);

    EXPECT_EQ(regsvr(home.path(), {"-s", "libm.so.6"}), 1);
    EXPECT_EQ(regsvr(home.path(), {"-s", "/nonexistent/Module.so"}), 1);
    EXPECT_EQ(regsvr(home.path(), {}), 2);
}

// A store the operator narrowed to mode 600 stays so through registration and removal.
TEST(Creation, RegistrationKeepsTheStoresPermissions) {
    TempDir home;
    Store store(home.path() / "Corvane" / "Velloran" / "registry.txt");
    ASSERT_EQ(store.setDword("Software\\Corvane", "x", 1), velloran::registry::Status::Ok);
    ASSERT_EQ(::chmod(store.path().c_str(), 0600), 0);
    for (const bool remove : {false, true}) {
        std::vector<std::string> args{"-s", COUNTER_MODULE};
        if (remove)
            args.insert(args.begin(), "-u");
        ASSERT_EQ(regsvr(home.path(), args), 0);
        struct stat st {};
        ASSERT_EQ(::stat(store.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << (remove ? "after -u" : "after registering");
    }
}

// On a full disk the tool says why the store could not be written, not only that.
TEST(Creation, RegistrationOnAFullDiskSaysTheDiskIsFull) {
    TempDir home;
    const std::filesystem::path errors = home.path() / "errors.txt";
    const std::filesystem::path config = home.path() / "config";
    std::filesystem::create_directories(config);
    const int code = velloran::testing::onSmallDisk(config, 64 * 1024, [&] {
        std::filesystem::create_directories(config / "Corvane" / "Velloran");
        // Every block taken: nothing more can be written.
        std::ofstream filler(config / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
        }
        filler.close();
        return regsvr(config, {COUNTER_MODULE}, errors);
    });
    if (code == velloran::testing::kNoSmallDisk)
        GTEST_SKIP() << "no mount namespace for a small tmpfs";
    EXPECT_EQ(code, 1);
    std::ifstream in(errors);
    const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(told.find("REGDB_E_WRITEREGDB ("), std::string::npos) << told;
    EXPECT_NE(told.find("registry.txt): the disk is full"), std::string::npos) << told;
}
