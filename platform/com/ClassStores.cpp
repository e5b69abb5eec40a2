#include "platform/com/ClassStores.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

namespace velloran::com {
namespace {

std::mutex g_mutex;
std::optional<std::vector<registry::Store>> g_named; // set by setMachineClassStores

std::vector<registry::Store> ownStores() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        return {};
    return {registry::Store(machineClassStoreOf(self))};
}

} // namespace

std::filesystem::path machineClassStoreOf(const std::filesystem::path& program) {
    return (program.parent_path().parent_path() / kMachineClassStore).lexically_normal();
}

std::vector<registry::Store> machineClassStores() {
    std::lock_guard lock(g_mutex);
    if (!g_named)
        g_named = ownStores();
    return *g_named;
}

void setMachineClassStores(std::vector<registry::Store> stores) {
    std::lock_guard lock(g_mutex);
    g_named = std::move(stores);
}

registry::Store registrationStore() {
    const char* named = std::getenv(kClassStoreVariable);
    if (named && std::filesystem::path(named).is_absolute())
        return registry::Store(named);
    return registry::Store::user();
}

} // namespace velloran::com
