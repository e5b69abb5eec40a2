// velloran-regsvr [-u] [-s] [--store FILE] <module.so>...
// Writes (or with -u removes) the class registry entries of module libraries
// into the user's settings store, by calling each module's own registration
// entry point. -s prints nothing on success. --store FILE writes them into that store file
// instead: an installation's machine-wide class store (ClassStores.h).
#include "platform/com/ClassStores.h"
#include "platform/com/Creation.h"
#include "platform/com/HResult.h"
#include "platform/file/AtomicFile.h"
#include "platform/process/Usage.h"
#include "platform/registry/Store.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace velloran::com;

namespace {

constexpr const char* kUsage =
    "usage: velloran-regsvr [-u] [-s] [--store FILE] <module.so>...\n"
    "  registers each module library in the user's settings store (-u removes it, -s prints\n"
    "  nothing on success); --store FILE registers it in that class store file instead, as an\n"
    "  installation's store for every user";

// Why the store could not be written. The module wrote it with its own copy of the store's
// code, whose last error this program cannot see: the cause is found again here, by reading
// the store and by writing what a replacement of it would take, and never written.
std::string storeFailureCause() {
    const velloran::registry::Store store = registrationStore();
    velloran::registry::Hive hive;
    if (store.read(hive) != velloran::registry::Status::Ok)
        return velloran::registry::Store::lastError();
    std::error_code ec;
    const auto size = std::filesystem::file_size(store.path(), ec);
    // The store grows by a registration's few keys: room for the file and a little more.
    const std::size_t bytes = (ec ? 0 : static_cast<std::size_t>(size)) + 16384;
    const velloran::file::WriteResult probe = velloran::file::probeReplacement(store.path(), bytes);
    if (!probe.ok())
        return probe.cause;
    return "no cause found (the store can be read and written now)";
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    std::string store;
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (std::strcmp(argv[i], "-s") == 0)
            silent = true;
        else if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc && argv[i + 1][0] != '-')
            store = std::filesystem::absolute(argv[++i]).lexically_normal().string();
        else if (argc == 2 && velloran::process::AnswerHelpOrVersion(std::cout, "velloran-regsvr",
                                                                     argv[i], kUsage))
            return 0;
        else if (argv[i][0] == '-') // never loaded as a library: "--help" is no module
            return velloran::process::RefuseArgument(std::cerr, "velloran-regsvr", argv[i], kUsage);
        else
            modules.emplace_back(argv[i]);
    }
    if (modules.empty()) {
        std::cerr << kUsage << '\n';
        return velloran::process::kUsageStatus;
    }
    // The modules' registration entry points write where the variable names, with their own
    // copies of the store's code.
    if (!store.empty())
        ::setenv(kClassStoreVariable, store.c_str(), 1);
    else
        ::unsetenv(kClassStoreVariable);
    const std::string storePath = registrationStore().path().string();
    int status = 0;
    for (const auto& module : modules) {
        char resolved[PATH_MAX];
        const std::string path = ::realpath(module.c_str(), resolved) ? resolved : module;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            std::fprintf(stderr, "velloran-regsvr: %s\n", why ? why : path.c_str());
            status = 1;
            continue;
        }
        const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
        auto fn = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, entry));
        if (!fn) {
            std::fprintf(stderr, "velloran-regsvr: %s has no %s\n", path.c_str(), entry);
            status = 1;
            continue;
        }
        HRESULT hr = fn();
        if (failed(hr)) {
            const std::string cause =
                hr == REGDB_E_WRITEREGDB ? ": " + storeFailureCause() : std::string();
            std::fprintf(stderr, "velloran-regsvr: %s of %s failed: %s (%s)%s\n", entry,
                         path.c_str(), name(hr), storePath.c_str(), cause.c_str());
            status = 1;
        } else if (!silent) {
            std::printf("%s of %s succeeded in %s\n", entry, path.c_str(), storePath.c_str());
        }
        // The module stays loaded until exit: its objects' code may still be referenced.
    }
    return status;
}
