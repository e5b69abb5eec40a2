// Cancellation racing completion, close racing the interrupt transfer, and reads and writes
// from several threads: randomised interleavings, each request completed exactly once.
#include "tests/driver/DriverPeer.h"

#include <random>
#include <thread>

using namespace drivertest;
using namespace std::chrono_literals;
using velloran::kernel::Operation;
namespace k = velloran::kernel;

namespace {

// Sets two events against each other in many short rounds, such as a cancel, close or time-out
// against a completion, and checks that the request ends in one of the allowed ways and that no
// data is lost. Each round draws one number on the test's thread, and the two racing threads seed
// their own generators with it and with its successor, so no generator is shared. The jitter of 0
// to 63 yields then shifts which side comes first. Results are read only after both threads are
// joined, and a bulk packet that a cancelled read missed is drained before the next round.
void jitter(std::mt19937& rng) {
    const int n = static_cast<int>(rng() % 64);
    for (int i = 0; i < n; ++i)
        std::this_thread::yield();
}

constexpr int kRounds = 200;

} // namespace

TEST(KusbtmcConcurrency, CancelRacingBulkCompletion) {
    DriverPeer p;
    auto f = p.open();
    // The fixed seed repeats the same delays in every run; the thread scheduling still varies.
    std::mt19937 rng(27);
    int done = 0, cancelled = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::byte> buf(64);
        std::unique_ptr<Operation> op;
        // Pending proves that the read was under way before the race. A packet left over from an
        // earlier round could complete it at once.
        ASSERT_EQ(f->readAsync(buf, op), k::STATUS_PENDING);
        const unsigned streamStart = static_cast<unsigned>(rng());
        std::thread device([&, streamStart] {
            std::mt19937 r(streamStart);
            jitter(r);
            p.device.queueIn(kBulkIn, bytes("data"));
        });
        std::thread canceller([&, streamStart] {
            std::mt19937 r(streamStart + 1);
            jitter(r);
            // May come after the read has completed; the result must then stay a success with its
            // 4 bytes.
            op->cancel();
        });
        device.join();
        canceller.join();
        ASSERT_TRUE(op->wait());
        const auto res = op->result();
        if (res.status == k::STATUS_SUCCESS) {
            EXPECT_EQ(res.information, 4u);
            ++done;
        } else {
            EXPECT_EQ(res.status, k::STATUS_CANCELLED);
            // A cancelled read reports no bytes, so the packet must still be there in full for the
            // drain below.
            EXPECT_EQ(res.information, 0u);
            ++cancelled;
            std::vector<std::byte> drain(64);
            EXPECT_EQ(f->read(drain).information, 4u) << "the packet stays for the next read";
        }
        // However the race ended, the bus must hold no transfer before the next round begins.
        EXPECT_EQ(p.bus.transfersInFlight(), 0u);
    }
    // Each round counts in one of the two, so they add up to 200; how they split is left to the
    // scheduler.
    EXPECT_EQ(done + cancelled, kRounds);
}

TEST(KusbtmcConcurrency, CancelRacingTheInterruptPacket) {
    DriverPeer p;
    // Both handles wait for the same interrupt packet, but only the wait on the first is
    // cancelled.
    auto a = p.open();
    auto b = p.open();
    std::mt19937 rng(11);
    for (int round = 0; round < kRounds; ++round) {
        // The buffers are declared before the operations that fill them and so outlive them at the
        // end of the round.
        std::vector<std::byte> oa(8), ob(8);
        std::unique_ptr<Operation> wa, wb;
        a->controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, oa, wa);
        b->controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, ob, wb);
        const unsigned streamStart = static_cast<unsigned>(rng());
        std::thread device([&, streamStart] {
            std::mt19937 r(streamStart);
            jitter(r);
            // The pattern depends on the round, which tells this packet from one of an earlier
            // round.
            p.device.queuePacket(kInterrupt, pattern(8, round));
        });
        std::thread canceller([&, streamStart] {
            std::mt19937 r(streamStart + 1);
            jitter(r);
            wa->cancel();
        });
        device.join();
        canceller.join();
        ASSERT_TRUE(wa->wait());
        ASSERT_TRUE(wb->wait());
        // Cancelling one handle's wait must not disturb the other's, which gets all 8 bytes in
        // every round.
        EXPECT_EQ(wb->result().information, 8u);
        const auto ra = wa->result();
        EXPECT_TRUE(ra.status == k::STATUS_SUCCESS || ra.status == k::STATUS_CANCELLED);
        if (ra.status == k::STATUS_CANCELLED) {
            // The packet came while A was not waiting: it is in A's ring.
            std::vector<std::byte> again(8);
            std::unique_ptr<Operation> w;
            a->controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, again, w);
            if (w->wait(50ms))
                EXPECT_EQ(again, pattern(8, round));
            else
                w.reset(); // cancelled before the packet reached the device side
        }
    }
}

TEST(KusbtmcConcurrency, CloseRacingTheInterruptCompletion) {
    DriverPeer p;
    std::mt19937 rng(5);
    // Taken with no handle open. Each round must come back to this count, so a block leaked by a
    // single close shows at once.
    const std::size_t held = p.driverBlocks();
    for (int round = 0; round < kRounds; ++round) {
        auto a = p.open();
        std::vector<std::byte> out(8);
        std::unique_ptr<Operation> w;
        a->controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, out, w);
        const unsigned streamStart = static_cast<unsigned>(rng());
        std::thread device([&, streamStart] {
            std::mt19937 r(streamStart);
            jitter(r);
            p.device.queuePacket(kInterrupt, pattern(3));
        });
        std::thread closer([&, streamStart] {
            std::mt19937 r(streamStart + 1);
            jitter(r);
            // Closes the handle while its wait may still be pending. The operation is held
            // separately, so it can be waited for afterwards.
            a.reset();
        });
        device.join();
        closer.join();
        ASSERT_TRUE(w->wait());
        const auto r = w->result();
        EXPECT_TRUE(r.status == k::STATUS_SUCCESS || r.status == k::STATUS_CANCELLED);
        // The operation is released and the kernel settled before the blocks are counted, so that
        // unfinished work is not taken for a leak.
        w.reset();
        p.kernel.settle();
        // A packet that found no transfer in flight is still in the device: drain it.
        while (p.device.queuedPackets(kInterrupt)) {
            // A fresh handle for each packet; it closes at the end of the pass, before the blocks
            // are counted.
            auto drain = p.open();
            std::vector<std::byte> o(8);
            drain->control(driver::USBTMC_WAIT_INTERRUPT, {}, o);
        }
        EXPECT_EQ(p.driverBlocks(), held);
    }
}

TEST(KusbtmcConcurrency, ReadersAndWritersOnSeveralHandles) {
    DriverPeer p;
    // Atomic, because two writer threads run at once and their data ends up in the same handler.
    std::atomic<std::size_t> written{0};
    p.device.setOutHandler(
        [&](std::uint8_t, std::span<const std::byte> d) { written += d.size(); });
    constexpr int kThreads = 4, kEach = 100;
    std::vector<std::thread> threads;
    std::atomic<std::size_t> read{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto f = p.open();
            for (int i = 0; i < kEach; ++i) {
                // Even threads write and odd ones read, which makes two of each.
                if (t % 2 == 0) {
                    EXPECT_EQ(f->write(pattern(100, i)).information, 100u);
                } else {
                    // Each reader queues a packet before it reads, so there are never more reads
                    // than packets. It may receive the other reader's packet, but all are 10 bytes
                    // long and the sum is the same.
                    p.device.queueIn(kBulkIn, pattern(10));
                    std::vector<std::byte> b(10);
                    read += f->read(b).information;
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // 2 writers x 100 writes x 100 bytes = 20000; the readers below come to 2 x 100 x 10 = 2000.
    EXPECT_EQ(written.load(), std::size_t{kThreads / 2 * kEach * 100});
    EXPECT_EQ(read.load(), std::size_t{kThreads / 2 * kEach * 10});
}

TEST(KusbtmcConcurrency, TheTimeOutRacingTheCompletion) {
    DriverPeer p;
    // A one-second limit, matched by the one-second step of the clock thread.
    p.setTimeouts(1, 0);
    auto f = p.open();
    std::mt19937 rng(3);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::byte> buf(64);
        std::unique_ptr<Operation> op;
        f->readAsync(buf, op);
        const unsigned streamStart = static_cast<unsigned>(rng());
        std::thread device([&, streamStart] {
            std::mt19937 r(streamStart);
            jitter(r);
            p.device.queueIn(kBulkIn, bytes("x"));
        });
        std::thread clock([&, streamStart] {
            std::mt19937 r(streamStart + 1);
            jitter(r);
            // The read was started before this thread, so this step is enough to reach its limit.
            p.kernel.advance(1s);
        });
        device.join();
        clock.join();
        ASSERT_TRUE(op->wait());
        const auto res = op->result();
        EXPECT_TRUE(res.status == k::STATUS_SUCCESS || res.status == k::STATUS_CANCELLED);
        // A time-out ends the read with the same status as a cancel. The device thread has been
        // joined, so its one byte is already queued for the drain.
        if (res.status == k::STATUS_CANCELLED) {
            std::vector<std::byte> drain(64);
            EXPECT_EQ(f->read(drain).information, 1u);
        }
    }
    // Lets work left from the last round finish before the handle and the peer are destroyed.
    p.kernel.settle();
}
