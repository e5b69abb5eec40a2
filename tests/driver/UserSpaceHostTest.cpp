// The driver on real devices through libusb. These machines have no USB devices: the host
// must come up, find none, publish no interface and go down cleanly.
#include "driver/UserSpaceHost.h"

#include "driver/Kusbtmc.h"
#include "platform/usb/LibusbDevice.h"

#include <gtest/gtest.h>
#include <libusb.h>

using namespace velloran;
namespace ku = velloran::kernel::usb;

TEST(UserSpaceHost, ComesUpAndDownWithTheDevicesLibusbFinds) {
    driver::UserSpaceHost host;
    if (!host.usable())
        GTEST_SKIP() << "libusb cannot be initialised here";
    EXPECT_EQ(host.kernel().interfaces().enabled(driver::kInterfaceGuid).size(), host.devices());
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
