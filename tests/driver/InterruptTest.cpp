// Interrupt-IN data: per-handle rings, the one shared interrupt transfer, cancel and close.
#include "tests/driver/DriverPeer.h"

using namespace drivertest;
using namespace std::chrono_literals;
using velloran::kernel::IoResult;
using velloran::kernel::Operation;
namespace k = velloran::kernel;

namespace {

// buf is declared before op, so the operation is destroyed before the buffer it writes to.
struct Waiter {
    std::vector<std::byte> buf;
    std::unique_ptr<Operation> op;
};

// Returning the Waiter keeps the vector's storage in place, so the address given to the pending
// request stays valid. The 0xEE fill shows which bytes the driver left alone.
Waiter startWait(k::UserFile& f, std::size_t size = 8) {
    Waiter w{std::vector<std::byte>(size, std::byte{0xEE}), nullptr};
    f.controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, w.buf, w.op);
    return w;
}

std::vector<std::byte> packet(std::initializer_list<int> v) {
    std::vector<std::byte> b;
    for (int x : v)
        b.push_back(static_cast<std::byte>(x));
    return b;
}

// Counts the transfers the device has seen, including one that is still waiting for data.
std::size_t interruptTransfers(const DriverPeer& p) {
    return p.device.transferLengths(kInterrupt).size();
}

} // namespace

TEST(KusbtmcInterrupt, OnePacketReachesTheWaiterAndIsQueuedForTheOthers) {
    DriverPeer p;
    auto a = p.open();
    auto b = p.open();
    Waiter wa = startWait(*a);
    // Gets the wait onto the bus before the packet is queued, so the waiter is served by the
    // transfer and not from a ring.
    p.kernel.settle();
    EXPECT_FALSE(wa.op->done());
    const auto pk = packet({0x81, 2, 3, 4, 5, 6, 7, 8});
    p.device.queuePacket(kInterrupt, pk);
    ASSERT_TRUE(wa.op->wait());
    EXPECT_EQ(wa.op->result().status, k::STATUS_SUCCESS);
    EXPECT_EQ(wa.op->result().information, 8u);
    EXPECT_EQ(wa.buf, pk);
    // This handle was open but not waiting when the packet came, so its ring kept a copy. The wait
    // is done on return, with no second transfer.
    Waiter wb = startWait(*b);
    ASSERT_TRUE(wb.op->done()) << "served from the ring";
    EXPECT_EQ(wb.op->result().information, 8u);
    EXPECT_EQ(wb.buf, pk);
    EXPECT_EQ(interruptTransfers(p), 1u);
}

// With 64-byte packets a ring holds two, so of packets 1, 2 and 3 the first is dropped and the
// handle that never waited reads 2 and 3.
TEST(KusbtmcInterrupt, ARingOfTwoKeepsTheLatestTwoPackets) {
    DriverPeer p(usbtmcDevice(64, 64));
    auto a = p.open();
    auto b = p.open();
    for (int i = 1; i <= 3; ++i) {
        Waiter w = startWait(*a, 64);
        p.device.queuePacket(kInterrupt, packet({i, i, i}));
        ASSERT_TRUE(w.op->wait());
        // Packet i arriving at the i-th wait also shows that a packet handed to a waiter is not
        // left in that handle's own ring.
        EXPECT_EQ(w.buf[0], static_cast<std::byte>(i));
    }
    for (int i = 2; i <= 3; ++i) {
        Waiter w = startWait(*b, 64);
        ASSERT_TRUE(w.op->done());
        EXPECT_EQ(w.buf[0], static_cast<std::byte>(i));
    }
    Waiter w = startWait(*b, 64);
    p.kernel.settle();
    EXPECT_FALSE(w.op->done()) << "the ring is empty";
}

// With 8-byte packets the ring holds 16, the same 128 bytes as two packets of 64. The 17th packet
// pushes out the first, so reading starts at 2.
TEST(KusbtmcInterrupt, SmallPacketsKeepSixteenPerHandle) {
    DriverPeer p;
    auto a = p.open();
    auto b = p.open();
    for (int i = 1; i <= 17; ++i) {
        Waiter w = startWait(*a);
        p.device.queuePacket(kInterrupt, packet({i}));
        ASSERT_TRUE(w.op->wait());
    }
    for (int i = 2; i <= 17; ++i) {
        Waiter w = startWait(*b);
        ASSERT_TRUE(w.op->done()) << i;
        EXPECT_EQ(w.buf[0], static_cast<std::byte>(i));
    }
}

TEST(KusbtmcInterrupt, AWaitOnQueuedDataStartsNoTransfer) {
    DriverPeer p;
    auto a = p.open();
    auto b = p.open();
    Waiter wa = startWait(*a);
    p.device.queuePacket(kInterrupt, packet({1, 2}));
    ASSERT_TRUE(wa.op->wait());
    const std::size_t before = interruptTransfers(p);
    Waiter wb = startWait(*b);
    EXPECT_TRUE(wb.op->done());
    EXPECT_EQ(interruptTransfers(p), before);
}

TEST(KusbtmcInterrupt, QueuedPacketsKeepTheirTrueLengthAndNoStaleBytes) {
    DriverPeer p;
    auto a = p.open();
    auto b = p.open();
    const auto full = packet({1, 2, 3, 4, 5, 6, 7, 8});
    const auto shortOne = packet({9, 9, 9});
    for (const auto& pk : {full, shortOne}) {
        Waiter w = startWait(*a);
        p.device.queuePacket(kInterrupt, pk);
        ASSERT_TRUE(w.op->wait());
        EXPECT_EQ(w.op->result().information, pk.size());
    }
    Waiter first = startWait(*b);
    EXPECT_EQ(first.op->result().information, 8u);
    Waiter second = startWait(*b);
    EXPECT_EQ(second.op->result().information, 3u);
    // Only three bytes are written. The other five keep the fill, showing neither zeros nor bytes
    // 4 to 8 of the packet before.
    EXPECT_EQ(second.buf, packet({9, 9, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(KusbtmcInterrupt, CancellingOneWaitLeavesTheTransferForTheOthers) {
    DriverPeer p;
    auto a = p.open();
    auto c = p.open();
    Waiter wa = startWait(*a);
    Waiter wc = startWait(*c);
    p.kernel.settle();
    EXPECT_EQ(interruptTransfers(p), 1u) << "one transfer serves both";
    wa.op->cancel();
    ASSERT_TRUE(wa.op->wait());
    EXPECT_EQ(wa.op->result().status, k::STATUS_CANCELLED);
    EXPECT_EQ(wa.op->result().information, 0u);
    // The shared transfer outlives the cancelled wait because the other handle still needs it, and
    // it then delivers the packet there.
    EXPECT_EQ(p.device.pending(kInterrupt), 1u);
    p.device.queuePacket(kInterrupt, packet({7}));
    ASSERT_TRUE(wc.op->wait());
    EXPECT_EQ(wc.op->result().information, 1u);
}

TEST(KusbtmcInterrupt, ClosingTheLastHandleCancelsTheTransfer) {
    DriverPeer p;
    // Taken before the first open, so the comparison at the end covers what the handle, its ring
    // and the transfer allocated.
    const std::size_t started = p.driverBlocks(); // descriptors and read-ahead buffers
    auto a = p.open();
    Waiter wa = startWait(*a);
    p.kernel.settle();
    EXPECT_EQ(p.device.pending(kInterrupt), 1u);
    // Closes with a wait still pending. The close has to finish that wait as cancelled and take
    // the transfer off the bus, as no other handle needs it.
    a->close();
    ASSERT_TRUE(wa.op->wait());
    EXPECT_EQ(wa.op->result().status, k::STATUS_CANCELLED);
    EXPECT_EQ(p.device.pending(kInterrupt), 0u);
    EXPECT_EQ(p.bus.transfersInFlight(), 0u);
    p.kernel.settle();
    EXPECT_EQ(p.driverBlocks(), started);
}

TEST(KusbtmcInterrupt, AFailedTransferQueuesNothing) {
    DriverPeer p;
    auto a = p.open();
    auto b = p.open();
    Waiter wa = startWait(*a);
    p.kernel.settle();
    p.device.stall(kInterrupt);
    ASSERT_TRUE(wa.op->wait());
    EXPECT_FALSE(k::ntSuccess(wa.op->result().status));
    EXPECT_EQ(wa.op->result().information, 0u);
    // Without this the second wait would fail on the halted endpoint. With it the wait stays
    // pending, which shows that the failure left no entry in the ring.
    p.device.clearHalt(kInterrupt);
    Waiter wb = startWait(*b);
    p.kernel.settle();
    EXPECT_FALSE(wb.op->done());
}

// The packet waits in the device until someone asks for it. Afterwards the count stays at one,
// because completing a transfer does not start the next.
TEST(KusbtmcInterrupt, TheDeviceIsPolledOnlyWhileSomeoneWaits) {
    DriverPeer p;
    auto a = p.open();
    p.device.queuePacket(kInterrupt, packet({1}));
    p.kernel.settle();
    EXPECT_EQ(interruptTransfers(p), 0u);
    Waiter w = startWait(*a);
    ASSERT_TRUE(w.op->wait());
    p.kernel.settle();
    EXPECT_EQ(interruptTransfers(p), 1u) << "no transfer restarts by itself";
}
