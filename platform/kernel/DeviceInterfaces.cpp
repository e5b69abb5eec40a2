#include "platform/kernel/DeviceInterfaces.h"

namespace velloran::kernel {

NtStatus DeviceInterfaces::registerInterface(DeviceObject* pdo, const std::string& guid,
                                             std::string& link) {
    std::lock_guard lock(mutex_);
    auto [n, added] = numbers_.try_emplace(pdo, nextDevice_);
    if (added)
        ++nextDevice_;
    link = "\\??\\USB#DEV_" + std::to_string(n->second) + "#" + guid;
    auto& r = records_[link];
    r.guid = guid;
    r.pdo = pdo;
    return STATUS_SUCCESS;
}

NtStatus DeviceInterfaces::setState(const std::string& link, bool enable) {
    std::vector<Notice> notify;
    std::string guid;
    {
        std::lock_guard lock(mutex_);
        const auto it = records_.find(link);
        if (it == records_.end())
            return STATUS_INVALID_PARAMETER;
        if (it->second.enabled == enable)
            return STATUS_SUCCESS;
        it->second.enabled = enable;
        ++(enable ? it->second.enables : it->second.disables);
        guid = it->second.guid;
        for (const auto& [h, n] : watchers_)
            notify.push_back(n);
    }
    for (const auto& n : notify)
        n(enable ? Change::Arrival : Change::Removal, guid, link);
    return STATUS_SUCCESS;
}

std::vector<std::string> DeviceInterfaces::enabled(const std::string& guid) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [link, r] : records_)
        if (r.enabled && r.guid == guid)
            out.push_back(link);
    return out;
}

bool DeviceInterfaces::isEnabled(const std::string& link) const {
    std::lock_guard lock(mutex_);
    const auto it = records_.find(link);
    return it != records_.end() && it->second.enabled;
}

DeviceObject* DeviceInterfaces::device(const std::string& link) const {
    std::lock_guard lock(mutex_);
    const auto it = records_.find(link);
    return it != records_.end() && it->second.enabled ? it->second.pdo : nullptr;
}

int DeviceInterfaces::enableCount(const std::string& link) const {
    std::lock_guard lock(mutex_);
    const auto it = records_.find(link);
    return it == records_.end() ? 0 : it->second.enables;
}

int DeviceInterfaces::disableCount(const std::string& link) const {
    std::lock_guard lock(mutex_);
    const auto it = records_.find(link);
    return it == records_.end() ? 0 : it->second.disables;
}

int DeviceInterfaces::watch(Notice notice) {
    std::lock_guard lock(mutex_);
    watchers_[nextWatch_] = std::move(notice);
    return nextWatch_++;
}

void DeviceInterfaces::unwatch(int handle) {
    std::lock_guard lock(mutex_);
    watchers_.erase(handle);
}

} // namespace velloran::kernel
