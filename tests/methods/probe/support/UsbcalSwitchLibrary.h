#pragma once
// The probe channels' switch-state library on the calibration-module library's logic linked
// into the test (whose instance the test installs on its own simulated modules), and the
// bridge that makes a simulated calibration module (under kusbtmc) the module of the
// simulator's probe fixture: every switch of the module changes what the analyzer's port 1
// sees.

#include "methods/probe/channel/VexaSwitchState.h"
#include "sim/usbcal/CalibrationModule.h"
#include "sim/vna/Server.h"
#include "usbcal/switchstate/SwitchStates.h"
#include "usbcal/switchstate/switchstate.h"

#include <string>

namespace probetest {

class UsbcalSwitchLibrary : public velloran::probe::VexaSwitchState {
public:
    int GetNumberOfVexaModules() override { return ::GetNumberOfVexaModules(); }
    int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) override {
        return ::GetVexaModuleModelSerialNumbers(model, serial, index);
    }
    int SetVexaOnePortState(int port, int standard, int index) override {
        return ::SetVexaOnePortState(port, standard, index);
    }
    int SetVexaThruState(int a, int b, int index) override {
        return ::SetVexaThruState(a, b, index);
    }
    void SetCancelCheck(CancelCheck check) override {
        check_ = std::move(check);
        ::SetVexaCancelCheck(check_ ? &Ask : nullptr, this);
    }

private:
    static int Ask(void* self, int waitedMs) {
        const CancelCheck& check = static_cast<UsbcalSwitchLibrary*>(self)->check_;
        return check && check(waitedMs) ? 1 : 0;
    }
    CancelCheck check_;
};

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
