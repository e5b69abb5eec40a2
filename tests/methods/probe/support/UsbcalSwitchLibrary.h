#pragma once
// The probe channels' switch-state library as the probe program installs it, and the bridge
// that makes a simulated calibration module (under kusbtmc) the module of the simulator's
// probe fixture: every switch of the module changes what the analyzer's port 1 sees.

#include "methods/probe/vexalib/UsbcalVexaLibrary.h"
#include "sim/usbcal/CalibrationModule.h"
#include "sim/vna/Server.h"
#include "usbcal/switchstate/SwitchStates.h"

#include <string>

namespace probetest {

using UsbcalSwitchLibrary = velloran::probe::UsbcalVexaLibrary;

// The control line of the fixture's module for a switch word; empty for an unknown word.
inline std::string FixtureModuleLine(std::uint16_t word) {
    const auto state = velloran::usbcal::decodeSwitchState(word);
    if (!state)
        return {};
    if (state->thru)
        return "module thru";
    static const char* const names[] = {"open", "short", "load"};
    return std::string("module ") + names[state->standard] + (state->side == 0 ? " A" : " B");
}

inline void BridgeModule(velloran::sim::CalibrationModule& module, velloran::sim::Server& server) {
    module.onSwitch([&server](std::uint16_t word) {
        const std::string line = FixtureModuleLine(word);
        if (line.empty())
            return;
        server.withAnalyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        });
    });
}

} // namespace probetest
