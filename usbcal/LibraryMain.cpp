// The shared library's start and end. Loading it opens nothing: the first call of an export
// starts it (the process lock, the first enumeration, the device-change listener) on the
// modules another process serves when the environment names their socket (the simulator's),
// or else on the machine's USB devices that are calibration modules. The library stays
// mapped once loaded; its end runs when the process exits.
#include "platform/usb/LibusbHostDevices.h"
#include "usbcal/LibraryStart.h"
#include "usbcal/ModuleSocketStart.h"
#include "usbcal/VexadrvrApp.h"

namespace {

using namespace velloran;

void startLibrary() {
    if (usbcal::StartOnModuleSocketFromEnvironment())
        return;
    // Made here, so that they are destroyed at exit, the library before the devices it uses.
    static usb::LibusbHostDevices devices;
    static usbcal::UsbLibrary library(devices, usbcal::HardwareIds::fromEnvironment());
}

__attribute__((constructor)) void loadLibrary() {
    usbcal::startOnFirstUse(&startLibrary);
}

} // namespace
