#include "usbcal/ModuleSocketStart.h"

#include "usbcal/SocketModuleBus.h"
#include "usbcal/VexadrvrApp.h"

#include <cstdlib>
#include <memory>

namespace velloran::usbcal {

bool StartOnModuleSocketFromEnvironment() {
    const char* path = std::getenv(kModuleSocketVariable);
    if (!path || !*path || currentApp())
        return false;
    // Made once; at exit the instance goes first (its listener stopped), then the bus.
    struct Instance {
        explicit Instance(const char* socket) : bus(socket) {}
        ~Instance() { installApp(nullptr).reset(); }
        SocketModuleBus bus;
    };
    static Instance instance{path};
    auto app = std::make_shared<VexadrvrApp>(instance.bus, HardwareIds::fromEnvironment(),
                                             std::make_shared<FileLock>());
    app->start();
    installApp(std::move(app));
    return true;
}

} // namespace velloran::usbcal
