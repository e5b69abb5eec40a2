#pragma once

#include "usbcal/DriverWrapper.h"
#include "usbcal/ModuleBus.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran::usbcal {

// One calibration module of the module list: how it is opened, its protocol flags and the
// process's cache of its memory blocks. A module is opened by an operation and closed again
// before the operation returns. Not thread-safe: the process lock serialises its users.
class Device {
public:
    using BlockCache = std::map<std::int32_t, std::vector<std::byte>>;

    Device(std::string path, int interfaceClass, std::shared_ptr<DriverWrapper> wrapper,
           ModuleBus& bus);
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& path() const { return path_; }
    int interfaceClass() const { return class_; }

    // Opens the path unless open; false when it cannot be opened.
    bool open();
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // One control request through the wrapper's driver; false when refused or not open.
    bool controlRequest(std::uint8_t requestType, void* data, std::uint8_t request,
                        std::uint16_t value, std::uint16_t index, std::uint16_t length);
    // Bulk transfers of at most 65535 bytes: the count moved, nullopt on failure.
    std::optional<std::uint16_t> bulkRead(std::byte* buffer, std::uint16_t n);
    std::optional<std::uint16_t> bulkWrite(const std::byte* data, std::uint16_t n);

    void setProtocol(bool newProtocol, bool sensor, std::string revision);
    bool newProtocol() const { return newProtocol_; }
    bool sensor() const { return sensor_; }
    const std::string& revision() const { return revision_; }
    // 3 with sensors, 2 with the second-generation requests, else 1.
    int level() const { return sensor_ ? 3 : newProtocol_ ? 2 : 1; }

    BlockCache& cache() { return cache_; }

private:
    std::string path_;
    int class_;
    std::shared_ptr<DriverWrapper> wrapper_;
    ModuleBus& bus_;
    std::unique_ptr<ModuleHandle> handle_;
    BlockCache cache_;
    bool newProtocol_ = false;
    bool sensor_ = false;
    std::string revision_;
};

// Closes the module at the end of a scope (whatever opened it).
class CloseAtExit {
public:
    explicit CloseAtExit(Device& d) : d_(d) {}
    ~CloseAtExit() { d_.close(); }
    CloseAtExit(const CloseAtExit&) = delete;
    CloseAtExit& operator=(const CloseAtExit&) = delete;

private:
    Device& d_;
};

} // namespace velloran::usbcal
