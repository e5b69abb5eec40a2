#pragma once
// The probe channels' switch-state library as the probe program installs it: the four calls
// of the calibration-module library's switch-state interface.

#include "methods/probe/channel/VexaSwitchState.h"

namespace velloran::probe {

class UsbcalVexaLibrary : public VexaSwitchState {
public:
    int GetNumberOfVexaModules() override;
    int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) override;
    int SetVexaOnePortState(int port, int standard, int index) override;
    int SetVexaThruState(int a, int b, int index) override;
    void SetCancelCheck(CancelCheck check) override;

private:
    static int AskCheck(void* self, int waitedMs);
    CancelCheck check_;
};

} // namespace velloran::probe
