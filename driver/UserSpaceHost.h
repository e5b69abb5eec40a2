#pragma once

#include "platform/kernel/Kernel.h"
#include "platform/kernel/PnpManager.h"
#include "platform/usb/BusDevice.h"
#include "platform/usb/LibusbDevice.h"

#include <libusb.h>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran::driver {

// kusbtmc in user space on the machine's real USB devices: a kernel on real time with the
// driver loaded, and every USBTMC device that libusb reaches (interface class 0xFE, subclass
// 3) added and started, so its device interface appears for user mode. Devices present at
// construction are attached; hot-plug arrivals and departures follow when libusb offers it.
class UserSpaceHost {
public:
    UserSpaceHost();
    ~UserSpaceHost();
    UserSpaceHost(const UserSpaceHost&) = delete;
    UserSpaceHost& operator=(const UserSpaceHost&) = delete;

    bool usable() const { return context_.ok(); } // libusb initialised
    kernel::Kernel& kernel() { return kernel_; }
    std::size_t devices() const;

private:
    struct Attached {
        void* key; // libusb's device
        std::unique_ptr<usb::LibusbDevice> device;
        std::unique_ptr<usb::BusDevice> bus;
    };
    void attach(libusb_device* device);
    void detach(libusb_device* device);
    static int hotplug(libusb_context*, libusb_device*, libusb_hotplug_event event, void* self);

    kernel::Kernel kernel_;
    kernel::DriverObject driver_{kernel_};
    kernel::PnpManager pnp_{kernel_};
    usb::LibusbContext context_;
    mutable std::mutex mutex_;
    std::vector<Attached> attached_;
    int hotplugHandle_ = 0;
    bool hotplugRegistered_ = false;
};

} // namespace velloran::driver
