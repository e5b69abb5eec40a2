// A device opened only while it is used: the first transfer opens it, a transfer under way
// keeps it open, and it is closed once idle; one that cannot be opened fails its transfers.
#include "platform/usb/ReleasingDevice.h"

#include "platform/kernel/Kernel.h"
#include "platform/usb/Descriptors.h"
#include "platform/usb/SimulatedDevice.h"

#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace velloran;
namespace ku = velloran::kernel::usb;

namespace {

template <typename F> bool eventually(F done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// The simulated device behind the opener, counted; each open hands out a forwarding handle.
struct Forward final : usb::UsbDevice {
    Forward(usb::UsbDevice& d, std::atomic<int>& open) : d(d), open(open) { ++open; }
    ~Forward() override { --open; }
    void control(usb::TransferId id, const usb::SetupPacket& s, std::span<std::byte> data,
                 usb::TransferDone done) override {
        d.control(id, s, data, std::move(done));
    }
    void transfer(usb::TransferId id, std::uint8_t ep, std::span<std::byte> data,
                  usb::TransferDone done) override {
        d.transfer(id, ep, data, std::move(done));
    }
    void cancel(usb::TransferId id) override { d.cancel(id); }
    usb::UsbdStatus setConfiguration(std::uint8_t v) override { return d.setConfiguration(v); }
    usb::UsbdStatus clearHalt(std::uint8_t ep) override { return d.clearHalt(ep); }
    usb::UsbDevice& d;
    std::atomic<int>& open;
};

TEST(ReleasingDevice, IsOpenOnlyWhileUsed) {
    kernel::Kernel k;
    usb::SimulatedDevice sim(k, usb::deviceDescriptor(0x1234, 0x5678),
                             usb::configurationDescriptor({{0x02, 2, 64, 0}, {0x81, 2, 64, 0}}));
    std::atomic<int> open{0}, opens{0};
    usb::ReleasingDevice d(
        [&] {
            ++opens;
            return std::make_unique<Forward>(sim, open);
        },
        std::chrono::milliseconds(0));
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(opens, 0) << "nothing opened before the first use";
    EXPECT_EQ(d.setConfiguration(1), ku::USBD_STATUS_SUCCESS);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(eventually([&] { return open == 0; }));

    // An IN transfer the device holds (it NAKs) keeps it open until it is done.
    sim.setNak(0x81, true);
    std::vector<std::byte> buffer(8);
    std::optional<usb::TransferResult> result;
    d.transfer(1, 0x81, buffer, [&](usb::TransferResult r) { result = r; });
    EXPECT_EQ(opens, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(open, 1) << "held while the transfer is under way";
    d.cancel(1);
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, ku::USBD_STATUS_CANCELED);
    EXPECT_TRUE(eventually([&] { return open == 0; })) << "given back once done";
    EXPECT_FALSE(d.isOpen());
}

TEST(ReleasingDevice, ADeviceThatCannotBeOpenedFailsItsTransfers) {
    usb::ReleasingDevice d([] { return std::unique_ptr<usb::UsbDevice>(); },
                           std::chrono::milliseconds(0));
    std::optional<usb::TransferResult> result;
    std::vector<std::byte> buffer(8);
    d.control(1, {0x80, 6, 0x0100, 0, 8}, buffer, [&](usb::TransferResult r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, ku::USBD_STATUS_DEVICE_GONE);
    EXPECT_EQ(d.setConfiguration(1), ku::USBD_STATUS_DEVICE_GONE);
    d.cancel(1); // nothing under way, nothing opened
    EXPECT_FALSE(d.isOpen());
}

} // namespace
