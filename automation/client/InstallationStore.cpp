// A client runs from a folder of its own, where no installation's class store lies beside
// it: this library names the store of the installation it belongs to
// (<prefix>/lib/velloran/libpermivo.so reads <prefix>/share/velloran/classes.txt), so a client
// creates the automation library's classes with no registration by hand. The store of the
// client's own program folder stays first, as in every other process.
#include "platform/com/ClassStores.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

fs::path ThisLibrary() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ThisLibrary), &info) == 0 || !info.dli_fname) {
        return {};
    }
    std::error_code ec;
    const fs::path path = fs::absolute(info.dli_fname, ec);
    return ec ? fs::path() : path;
}

bool NameInstallationStore() {
    std::vector<velloran::registry::Store> stores = velloran::com::machineClassStores();
    const fs::path library = ThisLibrary();
    if (!library.empty()) {
        // lib/velloran/libpermivo.so: the installation is two folders above its folder.
        stores.emplace_back(
            (library.parent_path().parent_path().parent_path() / velloran::com::kMachineClassStore)
                .lexically_normal());
    }
    velloran::com::setMachineClassStores(std::move(stores));
    return true;
}

[[maybe_unused]] const bool kNamed = NameInstallationStore();

} // namespace
