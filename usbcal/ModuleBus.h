#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velloran::usbcal {

// One opened device path of a calibration module. Every call waits for its completion.
class ModuleHandle {
public:
    virtual ~ModuleHandle() = default;
    // One device control: `in` the request block, `out` the output buffer. True on success.
    virtual bool control(std::uint32_t code, std::span<const std::byte> in,
                         std::span<std::byte> out) = 0;
    // A file read or write carrying bulk IN or OUT: the bytes moved, nullopt on failure.
    virtual std::optional<std::size_t> read(std::span<std::byte> data) = 0;
    virtual std::optional<std::size_t> write(std::span<const std::byte> data) = 0;
};

// Where the library finds modules: the present members of the three device-interface classes
// (0 and 1 the outside drivers, 2 kusbtmc), the opening of their paths, and notices of device
// changes. To add a transport, implement this class. Thread-safe.
class ModuleBus {
public:
    struct Member {
        std::string path;
        std::optional<std::string> hardwareId; // lower case; nullopt when unreadable
    };
    virtual ~ModuleBus() = default;

    // The present members of `interfaceClass`, in the order the system reports them.
    virtual std::vector<Member> members(int interfaceClass) = 0;
    // nullptr when the path cannot be opened.
    virtual std::unique_ptr<ModuleHandle> open(const std::string& path, int interfaceClass,
                                               std::uint32_t shareMode, std::uint32_t openFlags,
                                               bool process32Bit) = 0;
    // `changed` runs (on any thread, never with a lock of the bus held) after a device of
    // any class arrives or leaves. Returns a handle for unwatch(). A notice already under way
    // may still run after unwatch() returns: `changed` must own what it touches.
    virtual int watch(std::function<void()> changed) = 0;
    virtual void unwatch(int handle) = 0;
};

} // namespace velloran::usbcal
