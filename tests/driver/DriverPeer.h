/*
 * Puts the driver under test on top of a simulated kernel, bus and device held in one object, and
 * supplies the helpers that make and compare test data. A test sets time-outs, opens a handle,
 * queues data or faults on the device and compares the results with the device's own record of
 * transfers. Construction runs the driver's entry, adds it to the bus device and starts it, and
 * destruction removes it. Time-outs have to be set before the handle that should use them is
 * opened.
 */
#pragma once
// kusbtmc on a simulated USBTMC device: the kernel on a virtual clock, the bus driver's
// device object, the driver added above it and started through the plug-and-play manager.

#include "driver/Kusbtmc.h"
#include "platform/clock/VirtualClock.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/PnpManager.h"
#include "platform/kernel/UserFile.h"
#include "platform/usb/BusDevice.h"
#include "platform/usb/Descriptors.h"
#include "platform/usb/SimulatedDevice.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace drivertest {

using namespace velloran;
namespace vusb = velloran::usb;
using kernel::NtStatus;
using Bytes = std::vector<std::uint8_t>;

// Bit 7 of a USB endpoint address marks the IN direction, so 0x81 is IN endpoint 1 and 0x83 is IN
// endpoint 3.
inline constexpr std::uint8_t kBulkOut = 0x02, kBulkIn = 0x81, kInterrupt = 0x83;

struct DeviceDescription {
    Bytes device = usb::deviceDescriptor(0x1234, 0x5678);
    Bytes configuration;
    // Keyed by the string index that a descriptor refers to.
    std::map<std::uint8_t, Bytes> strings;
};

// The packet sizes steer the driver: bulkPacket sets the length of a read-ahead stage, and
// interruptPacket how many packets each handle's ring holds.
inline DeviceDescription usbtmcDevice(std::uint16_t bulkPacket = 64,
                                      std::uint16_t interruptPacket = 8, bool interrupt = true) {
    DeviceDescription s;
    // In each entry the second number is the USB transfer type, 2 for bulk and 3 for interrupt.
    std::vector<usb::EndpointSpec> eps = {{kBulkOut, 2, bulkPacket, 0},
                                          {kBulkIn, 2, bulkPacket, 0}};
    if (interrupt)
        eps.push_back({kInterrupt, 3, interruptPacket, 1});
    s.configuration = usb::configurationDescriptor(eps);
    s.strings = {{1, usb::stringDescriptor("Maker")},
                 {2, usb::stringDescriptor("Analyzer")},
                 {3, usb::stringDescriptor("SIM0001")}};
    return s;
}

inline std::vector<std::byte> bytes(std::string_view text) {
    std::vector<std::byte> b(text.size());
    std::memcpy(b.data(), text.data(), text.size());
    return b;
}
// Steps by 7 modulo 256, so any 256 bytes in a row are distinct and shifted data shows. pattern(3)
// is 0, 7, 14, and an offset of 3 makes it 3, 10, 17.
inline std::vector<std::byte> pattern(std::size_t n, int offset = 0) {
    std::vector<std::byte> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::byte>((i * 7 + static_cast<std::size_t>(offset)) & 0xFF);
    return b;
}

struct DriverPeer {
    // `failAt`: the n-th allocation from the driver's addition on fails (0: none).
    explicit DriverPeer(DeviceDescription description = usbtmcDevice(), bool start = true,
                        std::uint64_t failAt = 0)
        : device(kernel, description.device, description.configuration, description.strings),
          bus(kernel, device) {
        // Runs before failAt is set, so the entry's own allocations are not counted.
        driver::driverEntry(driverObject);
        kernel.pool().failAt(failAt);
        added = pnp.addDevice(driverObject, bus.pdo());
        if (start && kernel::ntSuccess(added))
            started = pnp.start(bus.pdo());
    }
    ~DriverPeer() { removeIfPresent(); }
    DriverPeer(const DriverPeer&) = delete;
    DriverPeer& operator=(const DriverPeer&) = delete;

    // Tests may call this early. The flag keeps the destructor from removing the device twice, and
    // settle runs in either case.
    void removeIfPresent() {
        if (kernel::ntSuccess(added) && !removed) {
            removed = true;
            pnp.remove(bus.pdo());
        }
        kernel.settle();
    }
    // Empty while no interface is enabled, for example before the start.
    std::string link() const {
        const auto links = kernel.interfaces().enabled(driver::kInterfaceGuid);
        return links.empty() ? std::string() : links.front();
    }
    // Safe from several threads at once; `openStatus` then holds one of their statuses.
    std::unique_ptr<kernel::UserFile> open(bool process32 = false) {
        std::unique_ptr<kernel::UserFile> f;
        openStatus.store(kernel::UserFile::open(kernel, link(), f, process32));
        return f;
    }
    // Both values are in seconds, and 0 means no time-out.
    void setTimeouts(std::uint32_t read, std::uint32_t write) {
        kernel.registry().setDword(&bus.pdo(), driver::kTimeoutReadValue, read);
        kernel.registry().setDword(&bus.pdo(), driver::kTimeoutWriteValue, write);
    }
    // The driver's own pool blocks still held.
    std::size_t driverBlocks() const { return kernel.pool().outstanding(driver::kPoolTag); }

    // Members are built in this order and destroyed in reverse: the kernel needs the clock, and
    // the device and bus need the kernel.
    clock::VirtualClock clock;
    kernel::Kernel kernel{clock};
    usb::SimulatedDevice device;
    usb::BusDevice bus;
    kernel::DriverObject driverObject{kernel};
    kernel::PnpManager pnp{kernel};
    NtStatus added = kernel::STATUS_UNSUCCESSFUL;
    // Keeps this value if the start is skipped or the add failed.
    NtStatus started = kernel::STATUS_UNSUCCESSFUL;
    std::atomic<NtStatus> openStatus{kernel::STATUS_UNSUCCESSFUL};
    bool removed = false;
};

// n must not exceed b.size().
inline std::string text(const std::vector<std::byte>& b, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(b.data()), n);
}

} // namespace drivertest
