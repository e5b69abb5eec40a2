/*
 * Builds a complete USB path inside the test process and takes it down again. The constructor runs
 * the driver's entry, adds and starts the device on the bus, and only then hands the kernel to the
 * VISA transport; the destructor goes the other way. That handover is a static call, so it holds
 * for the process and not for one peer.
 */
#pragma once
// The analyzer simulator as a USBTMC device behind the kusbtmc driver, on one virtual clock,
// published to the VISA layer's USB transport.

#include "driver/Kusbtmc.h"
#include "platform/clock/VirtualClock.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/PnpManager.h"
#include "platform/usb/BusDevice.h"
#include "platform/visa/UsbTransport.h"
#include "sim/usbtmc/UsbtmcAnalyzer.h"
#include "sim/vna/ScpiPersonality.h"

#include <memory>

namespace velloran::testing {

struct UsbtmcPeer {
    explicit UsbtmcPeer(sim::AnalyzerConfig config = {},
                        sim::UsbtmcAnalyzer::Identity id = sim::UsbtmcAnalyzer::Identity{})
        : analyzer(kernel, std::move(config), std::make_unique<sim::ScpiPersonality>(), clock,
                   std::move(id)),
          bus(kernel, analyzer.device()) {
        // Prepares driverObject, which addDevice needs next.
        driver::driverEntry(driverObject);
        added = pnp.addDevice(driverObject, bus.pdo());
        started = pnp.start(bus.pdo());
        visa::UsbTransport::useKernel(&kernel);
    }
    ~UsbtmcPeer() {
        // Withdrawn first, so that VISA no longer reaches a device that is being removed.
        visa::UsbTransport::useKernel(nullptr);
        pnp.remove(bus.pdo());
        kernel.settle();
    }
    UsbtmcPeer(const UsbtmcPeer&) = delete;
    UsbtmcPeer& operator=(const UsbtmcPeer&) = delete;

    // Members are built in this order: the kernel needs the clock, and the analyzer and the bus
    // need the kernel.
    clock::VirtualClock clock;
    kernel::Kernel kernel{clock};
    sim::UsbtmcAnalyzer analyzer;
    usb::BusDevice bus;
    kernel::DriverObject driverObject{kernel};
    kernel::PnpManager pnp{kernel};
    // Kept for the test to check, since the constructor itself does not judge them.
    kernel::NtStatus added = kernel::STATUS_UNSUCCESSFUL, started = kernel::STATUS_UNSUCCESSFUL;
};

} // namespace velloran::testing
