#pragma once

#include "platform/usb/UsbDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velloran::usb {

// The machine's USB devices as a host sees them before opening any: the ids of the device
// descriptor and whether the first interface is USBTMC (class 0xFE, subclass 3), and the
// opening of one. libusb's, or a test's. Thread-safe.
class HostDevices {
public:
    struct Candidate {
        std::uint64_t key = 0; // names the device while it is present
        std::uint16_t vendor = 0, product = 0;
        bool usbtmc = false;
    };
    using Arrival = std::function<void(const Candidate&, bool arrived)>;

    virtual ~HostDevices() = default;
    virtual std::vector<Candidate> present() = 0;
    // nullptr when the device cannot be opened. While the returned object lives the device is
    // ours (its kernel driver set aside); destroying it gives the device back.
    virtual std::unique_ptr<UsbDevice> open(std::uint64_t key) = 0;
    // `changed` runs on another thread for each arrival and departure from now on, until
    // unwatch(); nothing when the system offers no notices.
    virtual void watch(Arrival changed) = 0;
    virtual void unwatch() = 0;
};

} // namespace velloran::usb
