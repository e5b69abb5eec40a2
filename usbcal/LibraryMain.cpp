// The shared library's start and end: the driver's user-space host on the machine's USB
// devices, the process lock, the first enumeration and the device-change listener. The
// library stays mapped once loaded; its end runs when the process exits.
#include "driver/UserSpaceHost.h"
#include "usbcal/KernelModuleBus.h"
#include "usbcal/ModuleSocketStart.h"
#include "usbcal/VexadrvrApp.h"

#include <memory>

namespace {

using namespace velloran;

struct Library {
    // The instance goes first (its listener stopped and joined), then the bus and the host.
    ~Library() { usbcal::installApp(nullptr).reset(); }
    driver::UserSpaceHost host;
    usbcal::KernelModuleBus bus{host.kernel()};
};

__attribute__((constructor)) void startLibrary() {
    // Another process's modules when the environment names their socket (the simulator's).
    if (usbcal::StartOnModuleSocketFromEnvironment())
        return;
    // Made here, so that it is destroyed at exit before anything it was built on.
    static Library library;
    auto app = std::make_shared<usbcal::VexadrvrApp>(
        library.bus, usbcal::HardwareIds::fromEnvironment(), std::make_shared<usbcal::FileLock>());
    app->start();
    usbcal::installApp(std::move(app));
}

} // namespace
