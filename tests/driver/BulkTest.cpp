// Reads and writes: the staged bulk engine, the read-ahead buffer and the time-outs.
#include "tests/driver/DriverPeer.h"

using namespace drivertest;
using namespace std::chrono_literals;
using velloran::kernel::IoResult;
using velloran::kernel::Operation;
namespace k = velloran::kernel;

namespace {

// Holds one handle to a started driver. f is declared after p, so it is destroyed first: the
// handle goes away before ~DriverPeer removes the device. The checks are EXPECT because gtest's
// ASSERT macros cannot be used in a constructor.
struct Opened {
    explicit Opened(DeviceDescription description = usbtmcDevice()) : p(std::move(description)) {
        EXPECT_EQ(p.started, k::STATUS_SUCCESS);
        f = p.open();
        EXPECT_TRUE(f);
    }
    IoResult read(std::vector<std::byte>& buf) { return f->read(buf); }
    DriverPeer p;
    std::unique_ptr<k::UserFile> f;
};

} // namespace

// A 10-byte read is no multiple of the 64-byte packet, so the driver fetches the whole packet into
// its read-ahead buffer, hands out 10 bytes and keeps 54. The second read asks for just those 54.
TEST(KusbtmcBulk, AShortReadKeepsTheRestOfThePacketForTheNextRead) {
    Opened o;
    const auto sent = pattern(64);
    o.p.device.queueIn(kBulkIn, sent);
    std::vector<std::byte> a(10), b(54);
    const IoResult r1 = o.read(a);
    EXPECT_EQ(r1.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r1.information, 10u);
    // The transfer length is the full packet, not the 10 bytes asked for.
    EXPECT_EQ(o.p.device.transferLengths(kBulkIn), std::vector<std::size_t>{64});
    const IoResult r2 = o.read(b);
    EXPECT_EQ(r2.information, 54u);
    EXPECT_EQ(o.p.device.transferLengths(kBulkIn).size(), 1u) << "served without a transfer";
    EXPECT_TRUE(std::equal(a.begin(), a.end(), sent.begin()));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), sent.begin() + 10));
}

TEST(KusbtmcBulk, AFlushDiscardsTheReadAhead) {
    Opened o;
    o.p.device.queueIn(kBulkIn, pattern(64));
    std::vector<std::byte> a(10), b(54);
    o.read(a);
    EXPECT_EQ(o.f->flush().status, k::STATUS_SUCCESS);
    // The offset makes stale data visible: the 54 bytes left over from the first pattern start at
    // 10 * 7 = 70, while this one starts at 3.
    const auto fresh = pattern(54, 3);
    o.p.device.queueIn(kBulkIn, fresh);
    const IoResult r = o.read(b);
    EXPECT_EQ(r.information, 54u);
    EXPECT_EQ(b, fresh);
    // The second transfer shows that the 54-byte read went to the device rather than to the buffer
    // the flush emptied.
    EXPECT_EQ(o.p.device.transferLengths(kBulkIn).size(), 2u);
}

// Stages as the device sees them, for reads of several lengths against what it sends.
struct Staging {
    const char* name;
    std::size_t readLength;
    std::size_t deviceSends; // then a short packet ends it, unless an exact multiple
    // Passed to queueIn, so that data ending on a packet boundary is followed by an empty packet
    // that ends the read early.
    bool zeroLengthEnd;
    // Length asked for in each transfer, in order. This can exceed what the device then returns in
    // it.
    std::vector<std::size_t> stages;
    // Bytes the caller gets: the smaller of readLength and deviceSends in the cases below.
    std::size_t received;
};

class KusbtmcStaging : public ::testing::TestWithParam<Staging> {};

TEST_P(KusbtmcStaging, MovesTheBytesInTheseStages) {
    const Staging& c = GetParam();
    Opened o;
    const auto sent = pattern(c.deviceSends);
    o.p.device.queueIn(kBulkIn, sent, c.zeroLengthEnd);
    std::vector<std::byte> buf(c.readLength);
    const IoResult r = o.read(buf);
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r.information, c.received);
    EXPECT_EQ(o.p.device.transferLengths(kBulkIn), c.stages);
    // Comparing only the received bytes keeps the check inside both buffers, since received never
    // exceeds either length in the table.
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + static_cast<long>(c.received), sent.begin()));
}

// A read is cut into stages of at most 65536 bytes. For 200000 bytes, three full stages move
// 196608 and leave 3392, which is 53 whole packets and so needs no read-ahead. With 70000 sent,
// the second stage gets 4464 bytes, that is 69 packets and a short one of 48, and the short packet
// ends the read. The last argument turns each case's name into the test's suffix, so names must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, KusbtmcStaging,
    ::testing::Values(
        // A 64-byte stage into the caller's buffer, then a read-ahead stage for the last 36.
        Staging{"Hundred", 100, 128, false, {64, 64}, 100},
        Staging{"HundredShortDevice", 100, 80, false, {64, 64}, 80},
        Staging{"TwoHundredThousand", 200000, 200000, false, {65536, 65536, 65536, 3392}, 200000},
        Staging{"ShortStageEnds", 200000, 70000, false, {65536, 65536}, 70000},
        // An exact multiple ends with a zero-length packet.
        Staging{"ZeroLengthPacketEnds", 256, 128, true, {256}, 128},
        Staging{"ExactFit", 128, 128, false, {128}, 128}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike an empty read, which finishes without a transfer, an empty write does reach the device,
// as a transfer of length 0.
TEST(KusbtmcBulk, WritesGoOutInOneStageAndZeroBytesAsAZeroLengthTransfer) {
    Opened o;
    std::vector<std::vector<std::byte>> got;
    // The handler copies each transfer into its own vector, so the two writes can be told apart
    // afterwards.
    o.p.device.setOutHandler(
        [&](std::uint8_t, std::span<const std::byte> d) { got.emplace_back(d.begin(), d.end()); });
    const auto data = pattern(100);
    IoResult r = o.f->write(data);
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r.information, 100u);
    r = o.f->write({});
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r.information, 0u);
    EXPECT_EQ(o.p.device.transferLengths(kBulkOut), (std::vector<std::size_t>{100, 0}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], data);
    EXPECT_TRUE(got[1].empty());
}

TEST(KusbtmcBulk, ReadsOfNothingFinishAtOnce) {
    Opened o;
    std::vector<std::byte> none;
    const IoResult r = o.read(none);
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r.information, 0u);
    EXPECT_TRUE(o.p.device.transferLengths(kBulkIn).empty());
}

// The read time-out of the device's registry key, in seconds, on a device that sends nothing.
class KusbtmcReadTimeout : public ::testing::TestWithParam<std::uint32_t> {};

// In 100-ns units 214 s is 2140000000 and still fits a signed 32-bit value, whereas 215 s is
// 2150000000 and does not. Cut to 32 bits, 500 s would become about 70.5 s, which the lower bound
// on the elapsed time would catch. The time is read from the kernel's virtual clock.
TEST_P(KusbtmcReadTimeout, CancelsTheReadAfterThatManySeconds) {
    DriverPeer p;
    // This must come before open, because a handle takes its time-outs when it is opened.
    p.setTimeouts(GetParam(), 0);
    auto f = p.open();
    std::vector<std::byte> buf(64);
    const auto before = p.kernel.now();
    const IoResult r = f->read(buf);
    const auto took = p.kernel.now() - before;
    EXPECT_EQ(r.status, k::STATUS_CANCELLED);
    EXPECT_EQ(r.information, 0u);
    EXPECT_GE(took, std::chrono::seconds(GetParam()));
    EXPECT_LT(took, std::chrono::seconds(GetParam()) + 1s);
}

// 215 s and more would wrap in 32-bit arithmetic of 100-ns units.
INSTANTIATE_TEST_SUITE_P(Seconds, KusbtmcReadTimeout,
                         ::testing::Values(2u, 214u, 215u, 500u, 4000u));

TEST(KusbtmcBulk, AWriteTimeOutCancelsAWriteTheDeviceNeverTakes) {
    DriverPeer p;
    p.setTimeouts(0, 3);
    auto f = p.open();
    // The endpoint keeps refusing data, so nothing but the time-out can end the write.
    p.device.setNak(kBulkOut, true);
    const auto before = p.kernel.now();
    const IoResult r = f->write(pattern(10));
    EXPECT_EQ(r.status, k::STATUS_CANCELLED);
    EXPECT_EQ(r.information, 0u);
    EXPECT_GE(p.kernel.now() - before, 3s);
}

// The registry changes between the two opens. The later handle must give up after about 1 s, and
// the earlier one must still wait its 5 s although the registry now says 1.
TEST(KusbtmcBulk, AHandleKeepsTheTimeOutsItWasOpenedWith) {
    DriverPeer p;
    p.setTimeouts(5, 0);
    auto early = p.open();
    p.setTimeouts(1, 0);
    auto late = p.open();
    std::vector<std::byte> buf(64);
    auto t0 = p.kernel.now();
    EXPECT_EQ(late->read(buf).status, k::STATUS_CANCELLED);
    EXPECT_LT(p.kernel.now() - t0, 2s);
    t0 = p.kernel.now();
    EXPECT_EQ(early->read(buf).status, k::STATUS_CANCELLED);
    EXPECT_GE(p.kernel.now() - t0, 5s);
}

// A time-out needs a binary value of at least four bytes. In the long one the first four bytes
// give 2 in little-endian order and the two nines after them are ignored, so the read ends after 2
// s, well within the 10 s wait. The other two values leave the read pending for the whole wait.
TEST(KusbtmcBulk, RegistryValuesOfAnotherTypeOrTooShortMeanNoTimeOut) {
    DriverPeer p;
    k::DeviceRegistry::Value text{k::DeviceRegistry::Type::String, {'5', 0}};
    k::DeviceRegistry::Value shortBinary{k::DeviceRegistry::Type::Binary, {5, 0}};
    k::DeviceRegistry::Value longBinary{k::DeviceRegistry::Type::Binary, {2, 0, 0, 0, 9, 9}};
    for (const auto& [value, cancels] : std::vector<std::pair<k::DeviceRegistry::Value, bool>>{
             {text, false}, {shortBinary, false}, {longBinary, true}}) {
        p.kernel.registry().set(&p.bus.pdo(), driver::kTimeoutReadValue, value);
        // A new handle for each value, since the registry is consulted at open.
        auto f = p.open();
        std::vector<std::byte> buf(64);
        std::unique_ptr<Operation> op;
        f->readAsync(buf, op);
        EXPECT_EQ(op->wait(10s), cancels);
        if (cancels) {
            EXPECT_EQ(op->result().status, k::STATUS_CANCELLED);
        }
    }
}

TEST(KusbtmcBulk, AReadThatCannotGetTheReadAheadInTimeFails) {
    DriverPeer p;
    // The holder gets no time-out, so its read keeps the lock for as long as the device is silent,
    // while the waiter may wait 1 s.
    p.setTimeouts(0, 0);
    auto holder = p.open();
    p.setTimeouts(1, 0);
    auto waiter = p.open();
    // Ten bytes are not a packet multiple: the first read holds the read-ahead lock while
    // the device sends nothing.
    std::vector<std::byte> a(10), b(10);
    std::unique_ptr<Operation> first;
    holder->readAsync(a, first);
    const IoResult r = waiter->read(b);
    EXPECT_FALSE(k::ntSuccess(r.status)) << std::hex << r.status;
    EXPECT_EQ(r.information, 0u);
    EXPECT_FALSE(first->done());
    // Five bytes make a short packet, which completes the holder's 10-byte read. The waiter's
    // failure has not disturbed it.
    p.device.queueIn(kBulkIn, bytes("hello"));
    ASSERT_TRUE(first->wait());
    EXPECT_EQ(first->result().information, 5u);
}

TEST(KusbtmcBulk, AFailedTransferReportsNoBytesEvenAfterEarlierStages) {
    Opened o;
    // Exactly fills the first stage of the 200000-byte read, so a second stage has to follow and
    // then waits for data.
    o.p.device.queueIn(kBulkIn, pattern(65536));
    std::vector<std::byte> buf(200000);
    std::unique_ptr<Operation> op;
    o.f->readAsync(buf, op);
    // Lets the first stage finish, so the stall hits the second one. The 65536 bytes already moved
    // must not be reported.
    o.p.kernel.settle();
    EXPECT_FALSE(op->done());
    o.p.device.stall(kBulkIn);
    ASSERT_TRUE(op->wait());
    EXPECT_FALSE(k::ntSuccess(op->result().status));
    EXPECT_EQ(op->result().information, 0u);
}

TEST(KusbtmcBulk, DelayedCompletionAndTheNthTransferFailing) {
    Opened o;
    o.p.device.setDelay(kBulkIn, 50ms);
    o.p.device.queueIn(kBulkIn, bytes("late"));
    std::vector<std::byte> buf(64);
    const auto t0 = o.p.kernel.now();
    IoResult r = o.read(buf);
    EXPECT_EQ(r.information, 4u);
    EXPECT_GE(o.p.kernel.now() - t0, 50ms);
    o.p.device.setDelay(kBulkIn, 0ms);
    // The count starts at the next transfer, so 1 means the very next read fails.
    o.p.device.failTransfer(1, k::usb::USBD_STATUS_DEV_NOT_RESPONDING);
    o.p.device.queueIn(kBulkIn, bytes("lost"));
    r = o.read(buf);
    EXPECT_FALSE(k::ntSuccess(r.status));
    // The failed transfer took nothing from the device's queue: the same four bytes arrive with
    // this read.
    r = o.read(buf);
    EXPECT_EQ(r.information, 4u);
}

TEST(KusbtmcBulk, CancellingAReadEndsItCancelled) {
    Opened o;
    std::vector<std::byte> buf(64);
    std::unique_ptr<Operation> op;
    o.f->readAsync(buf, op);
    // Gets the transfer onto the bus first, so the cancel has to take back a transfer that is
    // really in flight.
    o.p.kernel.settle();
    op->cancel();
    ASSERT_TRUE(op->wait());
    EXPECT_EQ(op->result().status, k::STATUS_CANCELLED);
    EXPECT_EQ(o.p.bus.transfersInFlight(), 0u);
}

TEST(KusbtmcBulk, CancelIoAbortsThePendingRead) {
    Opened o;
    std::vector<std::byte> buf(64);
    std::unique_ptr<Operation> op;
    o.f->readAsync(buf, op);
    o.p.kernel.settle();
    // The request's input is this 32-bit pipe selector. It names the bulk-IN pipe, whose pending
    // read then ends as cancelled while the control request itself succeeds.
    const std::uint32_t selector = driver::kPipeBulkIn;
    EXPECT_EQ(
        o.f->control(driver::USBTMC_CANCEL_IO, std::as_bytes(std::span(&selector, 1)), {}).status,
        k::STATUS_SUCCESS);
    ASSERT_TRUE(op->wait());
    EXPECT_EQ(op->result().status, k::STATUS_CANCELLED);
}
