// The driver on the machine's devices: on libusb's (these machines have none: the host must
// come up, find none, publish no interface and go down cleanly), and on a test's simulated
// devices, where it takes only the devices it is asked for and holds each only while used.
#include "driver/UserSpaceHost.h"

#include "driver/Kusbtmc.h"
#include "platform/usb/Descriptors.h"
#include "platform/usb/LibusbDevice.h"
#include "platform/usb/LibusbHostDevices.h"
#include "platform/usb/SimulatedDevice.h"
#include "tests/driver/SimulatedHostDevices.h"

#include <chrono>
#include <gtest/gtest.h>
#include <libusb.h>
#include <thread>

using namespace velloran;
namespace ku = velloran::kernel::usb;

namespace {

TEST(UserSpaceHost, ComesUpAndDownWithTheDevicesLibusbFinds) {
    usb::LibusbHostDevices devices;
    if (!devices.usable())
        GTEST_SKIP() << "libusb cannot be initialised here";
    driver::UserSpaceHost host(devices,
                               [](const usb::HostDevices::Candidate& c) { return c.usbtmc; });
    EXPECT_EQ(host.kernel().interfaces().enabled(driver::kInterfaceGuid).size(), host.devices());
}

// True once `done` holds, within a few seconds of real time.
template <typename F> bool eventually(F done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(UserSpaceHost, TakesOnlyTheDevicesItIsAskedForAndGivesEachBackWhenIdle) {
    kernel::Kernel deviceKernel;
    const auto config = usb::configurationDescriptor({{0x02, 2, 512, 0}, {0x81, 2, 512, 0}});
    usb::SimulatedDevice wanted(deviceKernel, usb::deviceDescriptor(0x1E1A, 0x0C03), config, {});
    usb::SimulatedDevice other(deviceKernel, usb::deviceDescriptor(0x0957, 0x1234), config, {});
    hosttest::SimulatedHostDevices devices;
    devices.add(1, 0x1E1A, 0x0C03, true, wanted);
    devices.add(2, 0x0957, 0x1234, true, other);
    {
        driver::UserSpaceHost host(
            devices, [](const usb::HostDevices::Candidate& c) { return c.vendor == 0x1E1A; },
            std::chrono::milliseconds(0));
        EXPECT_EQ(host.devices(), 1u);
        EXPECT_EQ(host.kernel().interfaces().enabled(driver::kInterfaceGuid).size(), 1u);
        EXPECT_GT(devices.opens(1), 0) << "the driver's start reads its descriptors";
        EXPECT_EQ(devices.opens(2), 0) << "a device not asked for is never opened";
        EXPECT_TRUE(eventually([&] { return devices.openNow(1) == 0; })) << "given back once idle";
    }
    EXPECT_EQ(devices.openNow(1), 0);
    EXPECT_EQ(devices.opens(2), 0);
}

TEST(LibusbDevice, TransferStatusesMapToUsbStatuses) {
    const std::vector<std::pair<int, ku::UsbdStatus>> table = {
        {LIBUSB_TRANSFER_COMPLETED, ku::USBD_STATUS_SUCCESS},
        {LIBUSB_TRANSFER_STALL, ku::USBD_STATUS_STALL_PID},
        {LIBUSB_TRANSFER_CANCELLED, ku::USBD_STATUS_CANCELED},
        {LIBUSB_TRANSFER_NO_DEVICE, ku::USBD_STATUS_DEVICE_GONE},
        {LIBUSB_TRANSFER_OVERFLOW, ku::USBD_STATUS_DATA_OVERRUN},
        {LIBUSB_TRANSFER_TIMED_OUT, ku::USBD_STATUS_DEV_NOT_RESPONDING},
        {LIBUSB_ERROR_NO_DEVICE, ku::USBD_STATUS_DEVICE_GONE},
        {LIBUSB_ERROR_PIPE, ku::USBD_STATUS_STALL_PID},
        {LIBUSB_ERROR_NO_MEM, ku::USBD_STATUS_NO_MEMORY}};
    for (const auto& [libusb, usbd] : table)
        EXPECT_EQ(usb::LibusbDevice::usbdStatus(libusb), usbd) << libusb;
}

} // namespace
