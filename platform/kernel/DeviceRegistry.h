#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::kernel {

class DeviceObject;

// The software (driver) keys of the devices: typed values by name, per physical device
// object. Thread-safe.
class DeviceRegistry {
public:
    enum class Type : std::uint32_t { String = 1, Binary = 3, Dword = 4 };
    struct Value {
        Type type = Type::Dword;
        std::vector<std::uint8_t> data;
    };

    void set(const DeviceObject* pdo, const std::string& name, Value value);
    void setDword(const DeviceObject* pdo, const std::string& name, std::uint32_t v);
    void erase(const DeviceObject* pdo, const std::string& name);
    std::optional<Value> query(const DeviceObject* pdo, const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::map<const DeviceObject*, std::map<std::string, Value>> keys_;
};

} // namespace velloran::kernel
