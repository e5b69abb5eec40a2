#pragma once

#include "platform/kernel/Kernel.h"
#include "platform/kernel/PnpManager.h"
#include "platform/usb/BusDevice.h"
#include "sim/usbcal/CalibrationModule.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran::sim {

// Calibration modules plugged into kusbtmc on one kernel (real time): each plug adds and
// starts the driver above the module's bus device, so its interface appears; an unplug
// fails its transfers and removes it by surprise (the interface goes; the device stack is
// torn down when the rack ends). Thread-safe.
class ModuleRack {
public:
    ModuleRack();
    ~ModuleRack();
    ModuleRack(const ModuleRack&) = delete;
    ModuleRack& operator=(const ModuleRack&) = delete;

    kernel::Kernel& kernel() { return kernel_; }
    // Returns the plugged module (owned by the rack) or nullptr when the driver refused it.
    CalibrationModule* plug(CalibrationModule::Identity identity);
    void unplug(CalibrationModule* module);
    // The same from inside one of the module's own requests: its transfers fail at once, the
    // removal follows as kernel work (the driver finishes the request first).
    void pull(CalibrationModule* module);
    // The module's interface link, empty once unplugged.
    std::string link(const CalibrationModule* module) const;

private:
    struct Slot {
        std::unique_ptr<CalibrationModule> module;
        std::unique_ptr<usb::BusDevice> bus;
        bool unplugged = false;
    };
    kernel::Kernel kernel_;
    kernel::DriverObject driver_{kernel_};
    kernel::PnpManager pnp_{kernel_};
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace velloran::sim
