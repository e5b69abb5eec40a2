// The shared library as a program loads it: its exports by name, its start and its end.
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// The interface's 39 names.
const std::set<std::string> kExports = {"ReadModule",
                                        "SetState",
                                        "ReadModule1K",
                                        "Reset",
                                        "ReadModuleData",
                                        "WriteModuleData",
                                        "EraseSector",
                                        "DestroyUSBVexaDevChangeListener",
                                        "EraseSectorOfNamedModule",
                                        "GetAPIRevisionFromNamedModule",
                                        "GetFirmwareRevisionOfNamedModule",
                                        "GetHeaterStateOnNamedModule",
                                        "GetIndexOfNamedModule",
                                        "GetLEDBlinkStateFromNamedModule",
                                        "GetLEDBrightnessRGBFromNamedModule",
                                        "GetMicrocircuitTempConditionFromNamedModule",
                                        "GetMicrocircuitTemperatureFromNamedModule",
                                        "GetModuleAPIRevision",
                                        "GetModuleCount",
                                        "GetModuleFirmwareRevision",
                                        "GetModuleHeaterState",
                                        "GetModuleLEDBlinkState",
                                        "GetModuleLEDBrightnessRGB",
                                        "GetModuleMicrocircuitTempCondition",
                                        "GetModuleMicrocircuitTemperature",
                                        "GetModuleTemperatureAndHumidity",
                                        "GetState",
                                        "GetStateOnNamedModule",
                                        "GetTemperatureAndHumidityFromNamedModule",
                                        "IsDataInThisBlock",
                                        "ReadDataFromNamedModule",
                                        "SetHeaterStateOnNamedModule",
                                        "SetLEDBlinkStateFromNamedModule",
                                        "SetLEDBrightnessRGBFromNamedModule",
                                        "SetModuleHeaterState",
                                        "SetModuleLEDBlinkState",
                                        "SetModuleLEDBrightnessRGB",
                                        "SetStateOnNamedModule",
                                        "WriteDataToNamedModule"};

// Runs an nm command and collects the names of the functions it lists. If the command cannot be
// started the set stays empty, so a comparison with the expected names fails instead of passing
// unnoticed.
std::set<std::string> definedFunctions(const std::string& command) {
    std::set<std::string> names;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char address[64], type[8], name[256];
        // Each width is one less than its array, leaving room for the terminator. Types T, W and i
        // are global, weak and indirect functions; data symbols are passed over.
        if (std::sscanf(line, "%63s %7s %255s", address, type, name) == 3 &&
            (type[0] == 'T' || type[0] == 'W' || type[0] == 'i')) {
            std::string n = name;
            // nm may append a symbol version after an @. Without one, find returns npos and substr
            // keeps the whole name.
            n = n.substr(0, n.find('@'));
            names.insert(n);
        }
    }
    ::pclose(p);
    return names;
}

// Beside the interface, the one export that lets a caller end the library's waits.
std::set<std::string> withCancelCheck() {
    // A copy, so that kExports keeps to the interface's own names.
    std::set<std::string> names = kExports;
    names.insert("SetWaitCancelCheck");
    return names;
}

TEST(Library, ExportsExactlyTheInterfacesNames) {
    // A set drops repeats, so this size also shows that no name was listed twice.
    EXPECT_EQ(kExports.size(), 39u);
    // Comparing whole sets catches a missing export as well as an extra one.
    EXPECT_EQ(definedFunctions(std::string("nm -D --defined-only ") + VEXLINK_PATH),
              withCancelCheck());
}

// A function exported with C++ linkage would be listed under its mangled name, beginning with _Z,
// and so break the equality.
TEST(Library, TheExportsAreUndecoratedCFunctions) {
    FILE* p = ::popen((std::string("objdump -T ") + VEXLINK_PATH).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512];
    std::set<std::string> functions;
    while (std::fgets(line, sizeof line, p)) {
        const std::string l = line;
        // Keeps only dynamic function symbols that are defined in the text section.
        if (l.find(" DF .text") == std::string::npos)
            continue;
        // The name is the last column and the line ends in a newline, so the search for the blank
        // before it starts at the last letter. The length leaves out that newline: for SetState,
        // size minus last minus 2 is 8.
        const auto last = l.find_last_of(" \t", l.size() - 2);
        functions.insert(l.substr(last + 1, l.size() - last - 2));
    }
    ::pclose(p);
    EXPECT_EQ(functions, withCancelCheck());
}

TEST(Library, LoadsServesAndUnloadsWithoutModules) {
    // A writable array, because mkdtemp puts the generated name in place of the X letters.
    char folder[] = "/tmp/vexlink-load-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // and not a later call. RTLD_LOCAL keeps its names out of the global scope, so they are
    // reached through the handle.
    void* lib = ::dlopen(VEXLINK_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    const std::string lockFile = std::string(folder) + "/CVexadrvrAppSemaphore.lock";
    EXPECT_EQ(::access(lockFile.c_str(), F_OK), -1) << "loading it starts nothing";
    using Count = int (*)();
    using Read = int (*)(unsigned char*, int, unsigned, unsigned);
    using Destroy = void (*)();
    using IsData = int (*)(const unsigned char*, unsigned);
    // The compiler cannot check these casts: each alias has to match the signature of its export,
    // or the call is undefined.
    auto count = reinterpret_cast<Count>(::dlsym(lib, "GetModuleCount"));
    auto read = reinterpret_cast<Read>(::dlsym(lib, "ReadModuleData"));
    auto destroy = reinterpret_cast<Destroy>(::dlsym(lib, "DestroyUSBVexaDevChangeListener"));
    auto isData = reinterpret_cast<IsData>(::dlsym(lib, "IsDataInThisBlock"));
    // Stops the test before a null pointer could be called.
    ASSERT_TRUE(count && read && destroy && isData);
    EXPECT_EQ(::dlsym(lib, "installApp"), nullptr) << "nothing else is visible";
    EXPECT_EQ(count(), 0) << "no calibration module on this machine";
    // Three 0xFF bytes and then a zero. The failed read must leave them as they are, because the
    // next two checks use them: the first three bytes count as no data, and the fourth makes it
    // data.
    unsigned char b[4] = {0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(read(b, 0, 4, 0), 1);
    EXPECT_EQ(isData(b, 3), 0);
    EXPECT_EQ(isData(b, 4), 1);
    // The same file was absent after loading, so it was one of the calls in between that created
    // it.
    EXPECT_EQ(::access(lockFile.c_str(), F_OK), 0)
        << "the first call started it; the lock lives in the runtime folder";
    // Called twice to show that a second call does no harm when the listener is already gone.
    destroy();
    destroy();
    EXPECT_EQ(::dlclose(lib), 0);
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is still mapped, so this
    // holds even after a successful dlclose.
    EXPECT_NE(::dlopen(VEXLINK_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "kept mapped: its end runs when the process ends";
    // The lock file goes first, since rmdir removes only an empty folder.
    std::remove(lockFile.c_str());
    ::rmdir(folder);
}

} // namespace
