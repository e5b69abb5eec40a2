#pragma once

#include "platform/kernel/Event.h"
#include "platform/kernel/Irp.h"
#include "platform/kernel/Pnp.h"
#include "platform/kernel/SpinLock.h"
#include "platform/kernel/Urb.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velloran::driver {

inline constexpr std::uint32_t kNoPipe = 0xFFFFFFFF;
inline constexpr std::size_t kMaxPipes = 8;

// Bytes of a bulk-IN pipe received but not yet given to a reader; the lock (signalled when
// free) serialises use of the buffer.
struct ReadAhead {
    std::byte* base = nullptr; // twice the pipe's packet size
    std::byte* position = nullptr;
    std::uint32_t residual = 0;
    std::optional<kernel::Event> lock;
};

struct EventQueue;
struct InterruptTransfer;

// Per-device state, in the extension of the driver's device object.
struct DeviceExtension {
    explicit DeviceExtension(kernel::Kernel& k)
        : kernel(k), noOutstandingIo(k, kernel::Event::Type::Notification, false),
          armGate(k, kernel::Event::Type::Synchronization, true) {}

    kernel::Kernel& kernel;
    kernel::DeviceObject* self = nullptr;
    kernel::DeviceObject* lower = nullptr;
    kernel::DeviceObject* pdo = nullptr;

    kernel::Event noOutstandingIo;
    std::atomic<std::int32_t> outstandingIo{0};
    std::atomic<std::uint8_t> started{0};
    std::atomic<std::uint8_t> stopped{0};

    kernel::Event armGate;
    std::atomic<std::int32_t> wakeState{1};
    std::atomic<kernel::Irp*> waitWakeIrp{nullptr};
    std::atomic<bool> wakeCapable{false};
    std::atomic<bool> removing{false}; // no new wait-wake request once removal has begun

    std::byte* deviceDescriptor = nullptr; // 18 bytes
    std::byte* configDescriptor = nullptr; // whole
    std::uint32_t configLength = 0;
    const std::byte* interfaceDescriptor = nullptr; // into configDescriptor
    kernel::usb::ConfigurationHandle configHandle = 0;

    std::array<kernel::usb::PipeInformation, kMaxPipes> pipes{};
    std::uint32_t pipeCount = 0;
    std::uint32_t bulkIn = kNoPipe, bulkOut = kNoPipe, interruptIn = kNoPipe;

    std::optional<std::string> linkName;
    std::array<ReadAhead, kMaxPipes> readAhead;
    kernel::Irp* pendingSystemPower = nullptr;
    kernel::DeviceCapabilities caps{};
    std::atomic<std::uint32_t> devicePower{kernel::PowerDeviceD0};
    std::atomic<std::uint32_t> lastUsbError{0};

    kernel::SpinLock openLock;
    EventQueue* openList = nullptr;
    bool interruptInFlight = false;
    std::uint8_t ringLength = 0;
    InterruptTransfer* interruptTransfer = nullptr;
};

// Per-handle state (the file object's context).
struct OpenContext {
    std::uint32_t readTimeout = 0;  // seconds, 0: none
    std::uint32_t writeTimeout = 0; // seconds, 0: none
};

} // namespace velloran::driver
