// The shared library's start and end: the driver's user-space host on the machine's USB
// devices, the process lock, the first enumeration and the device-change listener.
#include "driver/UserSpaceHost.h"
#include "usbcal/KernelModuleBus.h"
#include "usbcal/VexadrvrApp.h"

#include <memory>

namespace {

using namespace velloran;

struct Library {
    driver::UserSpaceHost host;
    usbcal::KernelModuleBus bus{host.kernel()};
};
Library* library = nullptr;

__attribute__((constructor)) void startLibrary() {
    library = new Library;
    auto app = std::make_shared<usbcal::VexadrvrApp>(
        library->bus, usbcal::HardwareIds::fromEnvironment(), std::make_shared<usbcal::FileLock>());
    app->start();
    usbcal::installApp(std::move(app));
}

__attribute__((destructor)) void endLibrary() {
    // The instance goes first (its listener stopped and joined), then the bus and the host.
    usbcal::installApp(nullptr).reset();
    delete library;
    library = nullptr;
}

} // namespace
