#pragma once

#include "platform/kernel/NtStatus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::kernel {

class DeviceObject;

// Device interfaces by class GUID (braced upper-case text) with their symbolic link names,
// enabled and disabled by drivers, listed and watched by user mode. Thread-safe; change
// notices run on the caller's thread after the registry's lock is released.
class DeviceInterfaces {
public:
    enum class Change { Arrival, Removal };
    using Notice = std::function<void(Change, const std::string& guid, const std::string& link)>;

    // Registers (or finds) the interface of `pdo` for `guid`; the link name is unique per
    // device and class.
    NtStatus registerInterface(DeviceObject* pdo, const std::string& guid, std::string& link);
    // Enabling an enabled interface, or disabling a disabled one, changes nothing and sends no
    // notice. STATUS_INVALID_PARAMETER for an unknown link.
    NtStatus setState(const std::string& link, bool enable);

    std::vector<std::string> enabled(const std::string& guid) const;
    bool isEnabled(const std::string& link) const;
    // The physical device object behind an enabled interface, or nullptr.
    DeviceObject* device(const std::string& link) const;
    // How often each link was enabled and disabled (for tests and diagnostics).
    int enableCount(const std::string& link) const;
    int disableCount(const std::string& link) const;

    // Returns a handle for unwatch().
    int watch(Notice notice);
    void unwatch(int handle);

private:
    struct Record {
        std::string guid;
        DeviceObject* pdo = nullptr;
        bool enabled = false;
        int enables = 0, disables = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Record> records_;
    std::map<int, Notice> watchers_;
    int nextWatch_ = 1;
    int nextDevice_ = 1;
    std::map<const DeviceObject*, int> numbers_;
};

} // namespace velloran::kernel
