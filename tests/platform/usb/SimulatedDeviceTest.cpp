// The simulated USB device and the bus driver's device object in front of it.
#include "platform/usb/SimulatedDevice.h"

#include "platform/kernel/Kernel.h"
#include "platform/usb/BusDevice.h"
#include "platform/usb/Descriptors.h"

#include <gtest/gtest.h>
#include <optional>

using namespace velloran;
using namespace std::chrono_literals;
namespace ku = velloran::kernel::usb;

namespace {

struct Device {
    Device()
        : dev(k, usb::deviceDescriptor(0x1234, 0x5678),
              usb::configurationDescriptor({{0x02, 2, 64, 0}, {0x81, 2, 64, 0}, {0x83, 3, 8, 1}}),
              {{3, usb::stringDescriptor("SN1")}}) {
        dev.setConfiguration(1);
    }
    // Submits an IN transfer; the result appears in `r` when it is done.
    void in(std::uint8_t ep, std::size_t n) {
        buf.assign(n, std::byte{0});
        r.reset();
        dev.transfer(++id, ep, buf, [this](usb::TransferResult t) { r = t; });
    }
    kernel::Kernel k;
    usb::SimulatedDevice dev;
    std::vector<std::byte> buf;
    std::optional<usb::TransferResult> r;
    usb::TransferId id = 0;
};

std::vector<std::byte> filled(std::size_t n) {
    return std::vector<std::byte>(n, std::byte{0x42});
}

} // namespace

// IN transfers against queued packets: lengths asked and sent, and what ends the transfer.
struct InCase {
    const char* name;
    std::size_t sent;
    bool zeroLength;
    std::size_t asked;
    std::optional<std::size_t> got; // nullopt: still waiting
    ku::UsbdStatus status;
};

class SimulatedIn : public ::testing::TestWithParam<InCase> {};

TEST_P(SimulatedIn, EndsAsUsbDoes) {
    Device d;
    d.dev.queueIn(0x81, filled(GetParam().sent), GetParam().zeroLength);
    d.in(0x81, GetParam().asked);
    if (!GetParam().got) {
        EXPECT_FALSE(d.r);
        d.dev.cancel(d.id);
        ASSERT_TRUE(d.r);
        EXPECT_EQ(d.r->status, ku::USBD_STATUS_CANCELED);
        EXPECT_EQ(d.r->actual, GetParam().sent) << "bytes moved before the cancel count";
        return;
    }
    ASSERT_TRUE(d.r);
    EXPECT_EQ(d.r->status, GetParam().status);
    EXPECT_EQ(d.r->actual, *GetParam().got);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedIn,
    ::testing::Values(InCase{"ShortPacketEnds", 130, false, 256, 130, ku::USBD_STATUS_SUCCESS},
                      InCase{"BufferFull", 256, false, 128, 128, ku::USBD_STATUS_SUCCESS},
                      InCase{"ExactMultipleWaits", 128, false, 256, std::nullopt, 0},
                      InCase{"ZeroLengthPacketEnds", 128, true, 256, 128, ku::USBD_STATUS_SUCCESS},
                      InCase{"PacketLargerThanRoom", 64, false, 10, 0,
                             ku::USBD_STATUS_DATA_OVERRUN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatedDevice, StallsNakFailuresAndDelays) {
    Device d;
    d.dev.stall(0x81);
    d.in(0x81, 64);
    ASSERT_TRUE(d.r);
    EXPECT_EQ(d.r->status, ku::USBD_STATUS_STALL_PID);
    d.dev.clearHalt(0x81);
    d.dev.setNak(0x81, true);
    d.dev.queueIn(0x81, filled(3));
    d.in(0x81, 64);
    EXPECT_FALSE(d.r);
    d.dev.setNak(0x81, false);
    ASSERT_TRUE(d.r);
    EXPECT_EQ(d.r->actual, 3u);
    d.dev.failTransfer(2, ku::USBD_STATUS_CRC);
    d.dev.queueIn(0x81, filled(3));
    d.in(0x81, 64);
    EXPECT_EQ(d.r->status, ku::USBD_STATUS_SUCCESS);
    d.in(0x81, 64);
    ASSERT_TRUE(d.r);
    EXPECT_EQ(d.r->status, ku::USBD_STATUS_CRC);
}

TEST(SimulatedDevice, DelayedCompletionRunsOnTheKernelsClock) {
    clock::VirtualClock c;
    kernel::Kernel k(c);
    usb::SimulatedDevice dev(k, usb::deviceDescriptor(1, 2),
                             usb::configurationDescriptor({{0x81, 2, 64, 0}}));
    dev.setConfiguration(1);
    dev.setDelay(0x81, 3s);
    std::vector<std::byte> buf(64);
    std::atomic<bool> done{false};
    dev.queueIn(0x81, filled(5));
    dev.transfer(1, 0x81, buf, [&](usb::TransferResult) { done = true; });
    k.advance(2s);
    EXPECT_FALSE(done.load());
    k.advance(1s);
    EXPECT_TRUE(done.load());
}

TEST(SimulatedDevice, UnplugEndsTransfersAndRefusesNewOnes) {
    Device d;
    int notices = 0;
    d.dev.onUnplug([&] { ++notices; });
    d.dev.queueIn(0x81, filled(64));
    d.in(0x81, 256);
    EXPECT_FALSE(d.r);
    d.dev.unplug();
    ASSERT_TRUE(d.r);
    EXPECT_EQ(d.r->status, ku::USBD_STATUS_DEVICE_GONE);
    EXPECT_EQ(d.r->actual, 64u);
    d.in(0x81, 64);
    EXPECT_EQ(d.r->status, ku::USBD_STATUS_DEVICE_GONE);
    d.dev.unplug();
    EXPECT_EQ(notices, 1);
}

TEST(SimulatedDevice, AnswersStandardRequestsAndHandsOnTheRest) {
    Device d;
    std::vector<std::byte> buf(255);
    std::optional<usb::TransferResult> r;
    auto control = [&](usb::SetupPacket s) {
        r.reset();
        buf.assign(s.length, std::byte{0});
        d.dev.control(1, s, buf, [&](usb::TransferResult t) { r = t; });
        return r;
    };
    EXPECT_EQ(control({0x80, 6, 0x0100, 0, 18})->actual, 18u);
    EXPECT_EQ(std::to_integer<int>(buf[8]), 0x34);
    EXPECT_EQ(control({0x80, 6, 0x0200, 0, 9})->actual, 9u);
    EXPECT_EQ(control({0x80, 6, 0x0303, 0x0409, 255})->actual, 8u);
    EXPECT_EQ(control({0xC0, 1, 0, 0, 4})->status, ku::USBD_STATUS_STALL_PID);
    d.dev.setControlHandler([](const usb::SetupPacket& s, std::span<const std::byte>) {
        return std::optional<usb::Bytes>(usb::Bytes(6, s.request));
    });
    const auto v = control({0xC0, 9, 0, 0, 4});
    EXPECT_EQ(v->status, ku::USBD_STATUS_SUCCESS);
    EXPECT_EQ(v->actual, 4u) << "cut to the asked length";
    EXPECT_EQ(d.dev.controlLog().size(), 5u);
}

TEST(Descriptors, BuildAndReadBack) {
    const auto c = usb::configurationDescriptor({{0x81, 2, 512, 0}});
    EXPECT_EQ(c.size(), 25u);
    EXPECT_EQ(c[2], 25);
    EXPECT_EQ(c[9 + 9 + 4], 0x00);
    EXPECT_EQ(c[9 + 9 + 5], 0x02);
    EXPECT_EQ(usb::stringText(usb::stringDescriptor("Ab1")), "Ab1");
    EXPECT_FALSE(usb::stringText({3, 3, 0}));
}

TEST(BusDevice, RefusesUnknownFunctionsAndUnwalkableConfigurations) {
    kernel::Kernel k;
    usb::SimulatedDevice dev(k, usb::deviceDescriptor(1, 2),
                             usb::configurationDescriptor({{0x81, 2, 64, 0}}));
    usb::BusDevice bus(k, dev);
    auto submit = [&](ku::Urb& urb) {
        kernel::Irp* irp = kernel::ioAllocateIrp(k, 1);
        irp->next().major = kernel::IRP_MJ_INTERNAL_DEVICE_CONTROL;
        irp->next().ioctl.code = kernel::IOCTL_INTERNAL_USB_SUBMIT_URB;
        irp->next().argument1 = &urb;
        kernel::ioCallDriver(bus.pdo(), *irp);
        const kernel::NtStatus s = irp->ioStatus.status;
        kernel::ioFreeIrp(k, irp);
        return s;
    };
    ku::Urb reserved;
    reserved.header.function = ku::URB_FUNCTION_RESERVE_0X001D;
    reserved.header.length = ku::kControlTransferUrbBytes;
    EXPECT_EQ(submit(reserved), kernel::STATUS_INVALID_PARAMETER);
    EXPECT_EQ(reserved.header.status, ku::USBD_STATUS_INVALID_URB_FUNCTION);
    const std::uint8_t bad[] = {9, 2, 12, 0, 1, 1, 0, 0x80, 50, 0, 4, 0};
    ku::Urb select;
    select.header.function = ku::URB_FUNCTION_SELECT_CONFIGURATION;
    select.header.length = ku::kSelectConfigurationUrbBytes;
    select.select.configuration = bad;
    EXPECT_EQ(submit(select), kernel::STATUS_INVALID_PARAMETER);
    EXPECT_EQ(dev.configuration(), 0);
}
