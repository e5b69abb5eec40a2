#pragma once
// The switch-state library of the calibration modules as the probe channels call it: count
// the modules, name one, switch one to a one-port standard or to its thru state. The program
// installs the library it links (usbcal's); until then no module is connected. CVexaModule
// is its only caller.

#include <functional>

namespace velloran::probe {

class VexaSwitchState {
public:
    static constexpr int kTextSize = 512;   // each of the model and serial buffers
    static constexpr int kCancelled = 1024; // a call's answer when its check ended a wait

    virtual ~VexaSwitchState() = default;
    // The modules connected now.
    virtual int GetNumberOfVexaModules() = 0;
    // Fills the two kTextSize buffers; 0 on success.
    virtual int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) = 0;
    // standard: 0 open, 1 short, 2 load; port: 0 or 1, the module side.
    virtual int SetVexaOnePortState(int port, int standard, int index) = 0;
    virtual int SetVexaThruState(int a, int b, int index) = 0;
    // The check the library's waits on a module ask on the calling thread from now on (empty:
    // none): at least every 100 ms with how long the wait has lasted (milliseconds); true
    // ends the wait and the call fails.
    using CancelCheck = std::function<bool(int waitedMs)>;
    virtual void SetCancelCheck(CancelCheck check) = 0;
};

// The library in force (one that finds no module before anything is installed).
VexaSwitchState& CurrentVexaLibrary();
// Installs library (null: back to none) and returns the one installed before.
VexaSwitchState* InstallVexaLibrary(VexaSwitchState* library);

} // namespace velloran::probe
