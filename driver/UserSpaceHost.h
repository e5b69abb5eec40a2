#pragma once

#include "platform/kernel/Kernel.h"
#include "platform/kernel/PnpManager.h"
#include "platform/usb/BusDevice.h"
#include "platform/usb/HostDevices.h"
#include "platform/usb/ReleasingDevice.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran::driver {

// kusbtmc in user space on the machine's real USB devices: a kernel on real time with the
// driver loaded, and the devices the owner wants (chosen by their descriptors, none opened
// for the choice) added and started, so their device interfaces appear for user mode. Each
// device is opened only while it is used and given back to the system (its kernel driver)
// once idle for `idle`. Devices present at construction are attached; arrivals and
// departures follow when the system reports them.
class UserSpaceHost {
public:
    using Wanted = std::function<bool(const usb::HostDevices::Candidate&)>;
    static constexpr std::chrono::milliseconds kIdleRelease{2000};

    UserSpaceHost(usb::HostDevices& devices, Wanted wanted,
                  std::chrono::milliseconds idle = kIdleRelease);
    ~UserSpaceHost();
    UserSpaceHost(const UserSpaceHost&) = delete;
    UserSpaceHost& operator=(const UserSpaceHost&) = delete;

    kernel::Kernel& kernel() { return kernel_; }
    std::size_t devices() const;

private:
    struct Attached {
        std::uint64_t key = 0;
        std::unique_ptr<usb::ReleasingDevice> device;
        std::unique_ptr<usb::BusDevice> bus;
    };
    void attach(const usb::HostDevices::Candidate& candidate);
    void detach(std::uint64_t key);

    usb::HostDevices& source_;
    Wanted wanted_;
    std::chrono::milliseconds idle_;
    kernel::Kernel kernel_;
    kernel::DriverObject driver_{kernel_};
    kernel::PnpManager pnp_{kernel_};
    mutable std::mutex mutex_;
    std::vector<Attached> attached_;
};

} // namespace velloran::driver
