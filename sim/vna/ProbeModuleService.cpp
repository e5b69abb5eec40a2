#include "sim/vna/ProbeModuleService.h"

#include "usbcal/switchstate/SwitchStates.h"

#include <stdexcept>

namespace velloran::sim {

std::string ProbeModuleService::controlLine(std::uint16_t word) {
    const auto state = usbcal::decodeSwitchState(word);
    if (!state)
        return {};
    if (state->thru)
        return "module thru";
    static const char* const names[] = {"open", "short", "load"};
    return std::string("module ") + names[state->standard] + (state->side == 0 ? " A" : " B");
}

ProbeModuleService::ProbeModuleService(Server& server, const std::string& socketPath) {
    module_ = rack_.plug(CalibrationModule::Identity{});
    if (!module_)
        throw std::runtime_error("the calibration module could not be plugged in");
    module_->onSwitch([&server](std::uint16_t word) {
        const std::string line = controlLine(word);
        if (!line.empty())
            server.withAnalyzer(
                [&line](Analyzer& a) { return probeControl(a.config().probe, line); });
    });
    server.withAnalyzer(
        [](Analyzer& a) { return probeControl(a.config().probe, "module attach"); });
    served_ = std::make_unique<ModuleBusServer>(bus_, socketPath);
}

ProbeModuleService::~ProbeModuleService() {
    served_.reset(); // no request arrives while the module goes
    if (module_)
        module_->onSwitch({});
}

} // namespace velloran::sim
