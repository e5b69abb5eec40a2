#include "platform/kernel/DeviceRegistry.h"

namespace velloran::kernel {

void DeviceRegistry::set(const DeviceObject* pdo, const std::string& name, Value value) {
    std::lock_guard lock(mutex_);
    keys_[pdo][name] = std::move(value);
}

void DeviceRegistry::setDword(const DeviceObject* pdo, const std::string& name, std::uint32_t v) {
    Value value;
    value.type = Type::Dword;
    for (int i = 0; i < 4; ++i)
        value.data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    set(pdo, name, std::move(value));
}

void DeviceRegistry::erase(const DeviceObject* pdo, const std::string& name) {
    std::lock_guard lock(mutex_);
    keys_[pdo].erase(name);
}

std::optional<DeviceRegistry::Value> DeviceRegistry::query(const DeviceObject* pdo,
                                                           const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto key = keys_.find(pdo);
    if (key == keys_.end())
        return std::nullopt;
    const auto v = key->second.find(name);
    if (v == key->second.end())
        return std::nullopt;
    return v->second;
}

} // namespace velloran::kernel
