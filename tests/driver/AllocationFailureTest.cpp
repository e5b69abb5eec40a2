// Every allocation of a device's life made to fail in turn: each run ends with nothing held.
#include "tests/driver/DriverPeer.h"

using namespace drivertest;
using namespace std::chrono_literals;
using velloran::kernel::Operation;
namespace k = velloran::kernel;

namespace {

// A device's life touching every allocating path; steps that cannot run after a failure
// are skipped. Returns the number of allocations drawn.
std::uint64_t life(std::uint64_t failAt) {
    std::uint64_t draws = 0;
    {
        DriverPeer p(usbtmcDevice(), true, failAt);
        // Keeps the time-outs short, since a read without data is made on purpose in every run.
        p.setTimeouts(1, 1);
        p.device.setControlHandler([](const vusb::SetupPacket&, std::span<const std::byte>) {
            return std::optional<Bytes>(Bytes{1, 2});
        });
        {
            // Both handles live in this inner scope, so they are closed before the device is
            // stopped, restarted and removed below.
            auto a = p.open();
            auto b = p.open();
            if (a && b) {
                a->write(pattern(100));
                p.device.queueIn(kBulkIn, pattern(100));
                // The 100 queued bytes are read as 10 through one handle and 90 through the other.
                std::vector<std::byte> small(10), rest(90), out(8), block(24);
                a->read(small);
                b->read(rest);
                // Declared after the buffers and therefore destroyed before them, so no operation
                // outlives the memory it was given.
                std::unique_ptr<Operation> wa, wb;
                a->controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, out, wa);
                p.device.queuePacket(kInterrupt, pattern(8));
                if (wa)
                    wa->wait(5s);
                // The one queued interrupt packet is meant for the first wait, so this one is
                // still pending when the cancel request comes.
                b->controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, out, wb);
                // The block begins like a USB setup packet: 0xC1 asks for data from the device,
                // and byte 6 holds the length, 2, the size of the reply.
                block[0] = std::byte{0xC1};
                block[1] = std::byte{1};
                block[6] = std::byte{2};
                std::vector<std::byte> reply(2);
                a->control(driver::USBTMC_SEND_REQUEST, block, reply);
                block[0] = std::byte{0x41};
                const std::byte data[2] = {};
                const auto ptr = reinterpret_cast<std::uintptr_t>(data);
                // For the outgoing request, bytes 8 to 15 carry the address of the data.
                std::memcpy(block.data() + 8, &ptr, 8);
                a->control(driver::USBTMC_SEND_REQUEST, block, {});
                const std::uint32_t all = driver::kPipeAll;
                a->control(driver::USBTMC_CANCEL_IO, std::as_bytes(std::span(&all, 1)), {});
                std::vector<std::byte> timed(64);
                a->read(timed); // the time-out's timer
                p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemSleeping3);
                p.pnp.setSystemPower(p.bus.pdo(), k::PowerSystemWorking);
            }
        }
        p.pnp.stop(p.bus.pdo());
        p.pnp.start(p.bus.pdo());
        p.removeIfPresent();
        EXPECT_EQ(p.kernel.pool().outstanding(), 0u) << "failing allocation " << failAt;
        // Read after the removal, so that allocations made while stopping and removing count too.
        draws = p.kernel.pool().draws();
    }
    return draws;
}

} // namespace

TEST(KusbtmcAllocationFailure, EveryAllocationFailingInTurnLeavesNothingBehind) {
    // The run with 0 supplies the number of allocations to go through. The check that it exceeds
    // 30 guards against a run that stopped early and would leave little to test.
    const std::uint64_t n = life(0);
    ASSERT_GT(n, 30u);
    // Setting ONLY to a number such as 17 repeats just that failing allocation.
    const char* only = getenv("ONLY");
    for (std::uint64_t i = 1; i <= n; ++i)
        if (!only || std::to_string(i) == only)
            life(i);
}
