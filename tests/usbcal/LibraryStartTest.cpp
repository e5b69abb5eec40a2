// The library's start on the machine's USB, on a test's simulated devices: loading it opens
// nothing, the first call opens only the calibration modules (never an analyzer beside them),
// and each module is given back to the system when the call is done.
#include "usbcal/LibraryStart.h"

#include "sim/usbcal/CalibrationModule.h"
#include "tests/driver/SimulatedHostDevices.h"
#include "tests/usbcal/UsbcalPeer.h"
#include "usbcal/switchstate/SwitchStates.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace velloran;

template <typename F> bool eventually(F done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

constexpr std::uint64_t kModule = 1, kAnalyzer = 2;

TEST(LibraryStart, OpensOnlyItsModulesOnFirstUseAndGivesThemBack) {
    usbcaltest::RuntimeFolder runtime;
    kernel::Kernel deviceKernel;
    sim::CalibrationModule module(deviceKernel, usbcaltest::levelThree());
    // An analyzer of the USB Test and Measurement Class beside it.
    usb::SimulatedDevice analyzer(
        deviceKernel, usb::deviceDescriptor(0x0957, 0x1234),
        usb::configurationDescriptor({{0x02, 2, 512, 0}, {0x81, 2, 512, 0}}), {});
    hosttest::SimulatedHostDevices devices;
    devices.add(kModule, module.identity().vendor, module.identity().product, true,
                module.device());
    devices.add(kAnalyzer, 0x0957, 0x1234, true, analyzer);

    // What the library's load does: it only arranges its start.
    std::unique_ptr<usbcal::UsbLibrary> library;
    usbcal::startOnFirstUse([&] {
        library = std::make_unique<usbcal::UsbLibrary>(devices, usbcal::HardwareIds::testValues(),
                                                       std::chrono::milliseconds(0));
    });
    EXPECT_EQ(devices.opens(kModule), 0);
    EXPECT_EQ(devices.opens(kAnalyzer), 0);
    EXPECT_EQ(::access(usbcal::FileLock::pathFor("CVexadrvrAppSemaphore").c_str(), F_OK), -1)
        << "not even the lock is made before the first call";

    EXPECT_EQ(GetModuleCount(), 1) << "the first call starts the library";
    ASSERT_TRUE(library);
    EXPECT_EQ(library->attachedDevices(), 1u);
    EXPECT_GT(devices.opens(kModule), 0);
    EXPECT_TRUE(eventually([&] { return devices.openNow(kModule) == 0; }))
        << "the module goes back to the system between calls";

    const int opened = devices.opens(kModule);
    EXPECT_EQ(SetState(usbcal::onePortState(0, 1), 0, 0), 0);
    EXPECT_EQ(module.switchState(), usbcal::onePortState(0, 1));
    EXPECT_GT(devices.opens(kModule), opened) << "opened again for the call";
    EXPECT_TRUE(eventually([&] { return devices.openNow(kModule) == 0; }));

    EXPECT_EQ(devices.opens(kAnalyzer), 0) << "a device that is no module is never opened";
    library.reset();
    EXPECT_EQ(usbcal::currentApp(), nullptr);
    EXPECT_EQ(devices.openNow(kModule), 0);
}

} // namespace
