#pragma once

#include "sim/usbcal/ModuleBusServer.h"
#include "sim/usbcal/ModuleRack.h"
#include "sim/vna/Server.h"
#include "usbcal/KernelModuleBus.h"

#include <string>

namespace velloran::sim {

// The probe fixture's calibration module as a USB module under the simulator's own kusbtmc,
// served to other processes on a local socket (a probe application reaches it with
// VEXLINK_MODULE_SOCKET naming that socket): every switch the module is told to make changes
// what the analyzer's port 1 sees, as the control lines "module thru|open|short|load" do.
class ProbeModuleService {
public:
    // Throws std::runtime_error when the module cannot be plugged or the socket made.
    ProbeModuleService(Server& server, const std::string& socketPath);
    ~ProbeModuleService();
    ProbeModuleService(const ProbeModuleService&) = delete;
    ProbeModuleService& operator=(const ProbeModuleService&) = delete;

    // The fixture's control line for a switch word; empty for a word no state has.
    static std::string controlLine(std::uint16_t word);

private:
    ModuleRack rack_;
    CalibrationModule* module_ = nullptr;
    usbcal::KernelModuleBus bus_{rack_.kernel()};
    std::unique_ptr<ModuleBusServer> served_;
};

} // namespace velloran::sim
