// Stop, removal, surprise removal, power and the wait-wake states.
#include "tests/driver/DriverPeer.h"

#include <thread>

using namespace drivertest;
using namespace std::chrono_literals;
using velloran::kernel::IoResult;
using velloran::kernel::Operation;
namespace k = velloran::kernel;

namespace {

// Takes a simulated device through stop, removal, unplugging, sleep and wait-wake, and checks
// after each step what an open handle, the interface link and the device power states show. Each
// test builds its own DriverPeer, so nothing carries over between tests. Requests enter through
// handles from p.open(), plug and play and power requests through p.pnp, and the effects are read
// back from p.bus, p.device and p.kernel. Tests that need wakeCapable() or a wait-wake answer in
// place before the start pass false to the peer and call start themselves.
k::DeviceCapabilities wakeCapable() {
    k::DeviceCapabilities c;
    // Indexed by system power state, with entry 0 for the unspecified one: S0 gives D0, S1 to S3
    // give D2, hibernate and shutdown give D3.
    c.deviceState = {0,
                     k::PowerDeviceD0,
                     k::PowerDeviceD2,
                     k::PowerDeviceD2,
                     k::PowerDeviceD2,
                     k::PowerDeviceD3,
                     k::PowerDeviceD3};
    // D2 and S3 are the deepest states that can still wake the system. Hibernate maps to D3 in the
    // table above, so wake cannot stay armed for it.
    c.deviceWake = k::PowerDeviceD2;
    c.systemWake = k::PowerSystemSleeping3;
    return c;
}

} // namespace

TEST(KusbtmcLifecycle, AStopAndStartServesAgainThroughAnEnabledInterface) {
    DriverPeer p;
    // The name is kept while the interface is enabled, so that its state can still be asked for
    // after the stop.
    const std::string link = p.link();
    auto f = p.open();
    EXPECT_EQ(p.pnp.stop(p.bus.pdo()), k::STATUS_SUCCESS);
    EXPECT_FALSE(p.kernel.interfaces().isEnabled(link));
    EXPECT_EQ(p.device.configuration(), 0);
    std::vector<std::byte> buf(8);
    // On a stopped device a read and a control request are refused with different statuses, so
    // both paths are checked.
    EXPECT_EQ(f->read(buf).status, k::STATUS_FILE_CLOSED);
    EXPECT_EQ(f->control(driver::USBTMC_GET_INFO, {}, buf).status, k::STATUS_DELETE_PENDING);
    EXPECT_EQ(p.pnp.start(p.bus.pdo()), k::STATUS_SUCCESS);
    EXPECT_TRUE(p.kernel.interfaces().isEnabled(link));
    EXPECT_EQ(p.device.configuration(), 1);
    auto g = p.open();
    ASSERT_TRUE(g);
    // Four bytes for an eight-byte buffer: the short packet ends the read with 4.
    p.device.queueIn(kBulkIn, bytes("back"));
    EXPECT_EQ(g->read(buf).information, 4u);
}

TEST(KusbtmcLifecycle, RemovalWaitsForAPendingReadToEnd) {
    DriverPeer p;
    // Reads end after 2 seconds. No data is queued, so nothing on the device side can complete
    // this one.
    p.setTimeouts(2, 0);
    auto f = p.open();
    std::vector<std::byte> buf(64);
    std::unique_ptr<Operation> op;
    f->readAsync(buf, op);
    p.kernel.settle();
    const auto t0 = p.kernel.now();
    clock::Duration removedAt{};
    // The handle closes with its read still pending; the system then removes the device.
    std::thread remover([&] {
        f.reset();
        p.removed = true;
        p.pnp.remove(p.bus.pdo());
        // Written on the remover thread and read by the test only after the join, which makes the
        // plain variable enough.
        removedAt = p.kernel.now();
    });
    remover.join();
    // The operation belongs to the test and not to the handle, so its result can be read after the
    // handle is closed.
    ASSERT_TRUE(op->wait());
    EXPECT_EQ(op->result().status, k::STATUS_CANCELLED);
    EXPECT_GE(removedAt - t0, 2s) << "removal returned before the read's time-out ended it";
    EXPECT_EQ(p.driverBlocks(), 0u);
}

TEST(KusbtmcLifecycle, SurpriseRemovalThenRemovalDropsTheLinkOnce) {
    DriverPeer p;
    const std::string link = p.link();
    auto f = p.open();
    EXPECT_EQ(p.pnp.surpriseRemove(p.bus.pdo()), k::STATUS_SUCCESS);
    EXPECT_FALSE(p.kernel.interfaces().isEnabled(link));
    // Requests are served until the removal.
    p.device.queueIn(kBulkIn, bytes("still"));
    std::vector<std::byte> buf(64);
    // Surprise removal disables the interface but leaves the open handle working: all 5 bytes of
    // "still" arrive.
    EXPECT_EQ(f->read(buf).information, 5u);
    f.reset();
    p.removeIfPresent();
    // Both removal steps could disable the link. A count of 1 shows that the second one leaves it
    // alone.
    EXPECT_EQ(p.kernel.interfaces().disableCount(link), 1);
    EXPECT_EQ(p.kernel.interfaces().enableCount(link), 1);
    EXPECT_EQ(p.driverBlocks(), 0u);
}

TEST(KusbtmcLifecycle, UnpluggingInTheMiddleOfATransferFailsItAndTearsDownCleanly) {
    DriverPeer p;
    // The removal is queued as kernel work, not called from within the callback; the later settle
    // lets it finish before the link is checked.
    p.device.onUnplug([&] { p.kernel.queueWork([&] { p.pnp.surpriseRemove(p.bus.pdo()); }); });
    auto f = p.open();
    // 64 of the 200 bytes asked for: the read has data but stays pending, so the unplug hits it
    // half way.
    p.device.queueIn(kBulkIn, pattern(64));
    std::vector<std::byte> buf(200);
    std::unique_ptr<Operation> op;
    f->readAsync(buf, op);
    p.kernel.settle();
    EXPECT_FALSE(op->done());
    p.device.unplug();
    ASSERT_TRUE(op->wait());
    EXPECT_FALSE(k::ntSuccess(op->result().status));
    // The 64 bytes already received are not reported once the transfer fails.
    EXPECT_EQ(op->result().information, 0u);
    p.kernel.settle();
    EXPECT_TRUE(p.link().empty());
    EXPECT_FALSE(k::ntSuccess(f->write(pattern(4)).status));
    // The operation and the handle go before the removal, so that the pool count at the end can be
    // zero.
    op.reset();
    f.reset();
    p.removeIfPresent();
    EXPECT_EQ(p.kernel.pool().outstanding(), 0u);
}

TEST(KusbtmcLifecycle, SleepWithoutWakeSetsD3AndTheReturnSetsD0) {
    DriverPeer p;
    auto f = p.open();
    EXPECT_EQ(p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemSleeping3), k::STATUS_SUCCESS);
    EXPECT_EQ(p.bus.devicePowerStates(), std::vector<std::uint32_t>{k::PowerDeviceD3});
    std::vector<std::byte> buf(8);
    EXPECT_EQ(f->read(buf).status, k::STATUS_FILE_CLOSED);
    EXPECT_EQ(p.open(), nullptr);
    EXPECT_EQ(p.openStatus, k::STATUS_DELETE_PENDING);
    EXPECT_EQ(p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemWorking), k::STATUS_SUCCESS);
    // The list grows by one entry per transition and keeps their order: D3 for the sleep, then D0
    // for the return.
    EXPECT_EQ(p.bus.devicePowerStates(),
              (std::vector<std::uint32_t>{k::PowerDeviceD3, k::PowerDeviceD0}));
    EXPECT_EQ(p.bus.waitWakeRequests(), 0);
    p.device.queueIn(kBulkIn, bytes("awake"));
    // The handle opened before the sleep serves again; only requests made during the sleep were
    // refused.
    EXPECT_EQ(f->read(buf).information, 5u);
}

TEST(KusbtmcLifecycle, APowerUpAfterAStopDoesNotServe) {
    DriverPeer p;
    auto f = p.open();
    p.pnp.stop(p.bus.pdo());
    p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemSleeping3);
    p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemWorking);
    std::vector<std::byte> buf(8);
    // The return to S0 must not undo the stop, so the read is refused just as before the sleep.
    EXPECT_EQ(f->read(buf).status, k::STATUS_FILE_CLOSED);
}

TEST(KusbtmcLifecycle, AWakeCapableDeviceKeepsAWaitWakeArmed) {
    DriverPeer p(usbtmcDevice(), false);
    p.bus.setCapabilities(wakeCapable());
    ASSERT_EQ(p.pnp.start(p.bus.pdo()), k::STATUS_SUCCESS);
    EXPECT_TRUE(p.bus.waitWakeHeld());
    EXPECT_EQ(p.bus.waitWakeRequests(), 1);
    // The device wakes the system: the request comes back and a new one is armed.
    EXPECT_TRUE(p.bus.wake());
    p.kernel.settle();
    EXPECT_TRUE(p.bus.waitWakeHeld());
    EXPECT_EQ(p.bus.waitWakeRequests(), 2);
    // Sleep in S3 uses the capability's D2.
    EXPECT_EQ(p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemSleeping3), k::STATUS_SUCCESS);
    // S3 is entry 4 of the capability table, which holds D2.
    EXPECT_EQ(p.bus.devicePowerStates(), std::vector<std::uint32_t>{k::PowerDeviceD2});
    EXPECT_TRUE(p.bus.waitWakeHeld());
    // A query for a state that means D3 disarms.
    EXPECT_EQ(p.pnp.queryPower(p.bus.pdo(), k::PowerSystemHibernate), k::STATUS_SUCCESS);
    p.kernel.settle();
    EXPECT_FALSE(p.bus.waitWakeHeld());
    // Back to work: powered up, armed again.
    EXPECT_EQ(p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemWorking), k::STATUS_SUCCESS);
    p.kernel.settle();
    EXPECT_TRUE(p.bus.waitWakeHeld());
    p.removeIfPresent();
    EXPECT_FALSE(p.bus.waitWakeHeld());
    EXPECT_EQ(p.kernel.pool().outstanding(), 0u);
}

TEST(KusbtmcLifecycle, AWaitWakeTheBusCannotServeIsNotAskedAgain) {
    for (k::NtStatus refusal : {k::STATUS_NOT_SUPPORTED, k::STATUS_UNSUCCESSFUL,
                                k::STATUS_NOT_IMPLEMENTED, k::STATUS_POWER_STATE_INVALID}) {
        DriverPeer p(usbtmcDevice(), false);
        p.bus.setCapabilities(wakeCapable());
        // Set before the start, because the start already sends the first wait-wake.
        p.bus.setWaitWakeAnswer(refusal);
        ASSERT_EQ(p.pnp.start(p.bus.pdo()), k::STATUS_SUCCESS);
        EXPECT_EQ(p.bus.waitWakeRequests(), 1);
        p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemSleeping3);
        p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemWorking);
        p.kernel.settle();
        // Still the one request from the start, even after a full sleep and return.
        EXPECT_EQ(p.bus.waitWakeRequests(), 1) << std::hex << refusal;
        // Without wake support the sleep state follows the S0/D0, else D3 rule.
        EXPECT_EQ(p.bus.devicePowerStates(),
                  (std::vector<std::uint32_t>{k::PowerDeviceD3, k::PowerDeviceD0}));
    }
}

TEST(KusbtmcLifecycle, AnotherWaitWakeFailureLeavesWakeSupportOn) {
    DriverPeer p(usbtmcDevice(), false);
    p.bus.setCapabilities(wakeCapable());
    p.bus.setWaitWakeAnswer(k::STATUS_IO_DEVICE_ERROR);
    ASSERT_EQ(p.pnp.start(p.bus.pdo()), k::STATUS_SUCCESS);
    // Later wait-wakes are held again, so only the first one fails.
    p.bus.setWaitWakeAnswer(std::nullopt);
    p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemSleeping3);
    p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemWorking);
    p.kernel.settle();
    // The failed request from the start plus one armed since then. A refusal that turned wake off
    // would leave this at 1.
    EXPECT_EQ(p.bus.waitWakeRequests(), 2);
    EXPECT_TRUE(p.bus.waitWakeHeld());
}
