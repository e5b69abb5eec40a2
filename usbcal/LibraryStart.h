#pragma once

#include "driver/UserSpaceHost.h"
#include "usbcal/HardwareIds.h"
#include "usbcal/KernelModuleBus.h"
#include "usbcal/VexadrvrApp.h"

#include <chrono>
#include <memory>

namespace velloran::usbcal {

// The library on the machine's USB: the driver's user-space host on the devices whose
// descriptor ids are calibration modules' (no other device is opened, not even to look at
// it), the module bus over it and the process's instance, started and installed. Each module
// is opened only while used and given back to the system once idle for `idle`.
class UsbLibrary {
public:
    UsbLibrary(usb::HostDevices& devices, HardwareIds ids,
               std::chrono::milliseconds idle = driver::UserSpaceHost::kIdleRelease);
    // The instance goes first (its listener stopped and joined), then the bus and the host.
    ~UsbLibrary();
    UsbLibrary(const UsbLibrary&) = delete;
    UsbLibrary& operator=(const UsbLibrary&) = delete;

    std::size_t attachedDevices() const { return host_.devices(); }

private:
    driver::UserSpaceHost host_;
    KernelModuleBus bus_;
};

} // namespace velloran::usbcal
