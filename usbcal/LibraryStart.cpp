/*
 * Builds the app instance over the bus and host, starts and installs it, and takes it out again
 * before those members go.
 */
#include "usbcal/LibraryStart.h"

#include "usbcal/ProcessLock.h"

namespace velloran::usbcal {

UsbLibrary::UsbLibrary(usb::HostDevices& devices, HardwareIds ids, std::chrono::milliseconds idle)
    : host_(
          devices,
          [ids](const usb::HostDevices::Candidate& c) { return ids.names(c.vendor, c.product); },
          idle),
      bus_(host_.kernel()) {
    // The filter in host_ captured its own copy of ids, so ids may be moved from here.
    auto app = std::make_shared<VexadrvrApp>(bus_, std::move(ids), std::make_shared<FileLock>());
    app->start();
    installApp(std::move(app));
}

UsbLibrary::~UsbLibrary() {
    installApp(nullptr).reset();
}

} // namespace velloran::usbcal
