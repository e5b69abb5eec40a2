#pragma once

#include "platform/kernel/NtStatus.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velloran::kernel {

class Kernel;
class Irp;
class DeviceObject;
struct DriverObject;

// Major functions of a request (the numbers index the dispatch table).
enum Major : std::uint8_t {
    IRP_MJ_CREATE = 0x00,
    IRP_MJ_CLOSE = 0x02,
    IRP_MJ_READ = 0x03,
    IRP_MJ_WRITE = 0x04,
    IRP_MJ_FLUSH_BUFFERS = 0x09,
    IRP_MJ_DEVICE_CONTROL = 0x0E,
    IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F,
    IRP_MJ_POWER = 0x16,
    IRP_MJ_SYSTEM_CONTROL = 0x17,
    IRP_MJ_PNP = 0x1B,
};
inline constexpr std::size_t kMajorCount = 0x1C;

using DispatchRoutine = NtStatus (*)(DeviceObject& device, Irp& irp);

// A loaded driver: its dispatch table, its add-device and unload routines.
struct DriverObject {
    explicit DriverObject(Kernel& k) : kernel(k) {}
    Kernel& kernel;
    std::array<DispatchRoutine, kMajorCount> majorFunction{};
    NtStatus (*addDevice)(DriverObject& driver, DeviceObject& pdo) = nullptr;
    void (*unload)(DriverObject& driver) = nullptr;
};

// Device object flags.
inline constexpr std::uint32_t DO_DIRECT_IO = 0x00000010;
inline constexpr std::uint32_t DO_DEVICE_INITIALIZING = 0x00000080;
inline constexpr std::uint32_t DO_POWER_PAGABLE = 0x00002000;
inline constexpr std::uint32_t FILE_DEVICE_UNKNOWN = 0x22;

// One device object of a device stack. Stacks grow upward: a function driver attaches above
// the bus driver's physical device object.
class DeviceObject {
public:
    DeviceObject(Kernel& k, DriverObject* d) : kernel(k), driver(d) {}

    Kernel& kernel;
    DriverObject* driver;
    std::uint32_t type = FILE_DEVICE_UNKNOWN;
    std::uint32_t flags = 0;
    std::uint32_t characteristics = 0;
    int stackSize = 1;
    DeviceObject* attached = nullptr; // the device attached directly above
    bool refusesAttach = false;       // a stack being torn down takes no new device
    void* extension = nullptr;        // zero-filled storage of the size asked at creation
    std::atomic<int> openHandles{0};  // user-mode handles opened on this device

    template <typename T> T& ext() { return *static_cast<T*>(extension); }
};

// The handle's file object: the device opened and the driver's per-handle context.
struct FileObject {
    DeviceObject* device = nullptr;
    void* context = nullptr;
    bool process32Bit = false; // the opening process is a 32-bit one
};

// Creates a device object with `extensionBytes` of zeroed extension storage.
NtStatus ioCreateDevice(DriverObject& driver, std::size_t extensionBytes, std::uint32_t type,
                        std::uint32_t characteristics, bool exclusive, DeviceObject*& device);
void ioDeleteDevice(DeviceObject& device);
// Attaches `source` above the top of `target`'s stack; returns the device attached to, or
// nullptr when the stack takes no new device.
DeviceObject* ioAttachDeviceToDeviceStack(DeviceObject& source, DeviceObject& target);
void ioDetachDevice(DeviceObject& lower);
// The top of the stack that `device` belongs to.
DeviceObject& ioGetAttachedDevice(DeviceObject& device);

} // namespace velloran::kernel
