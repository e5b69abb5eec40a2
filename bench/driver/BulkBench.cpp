// Throughput of the driver's bulk engine on the simulated device: large reads in 64 KiB
// stages, small reads served by the read-ahead, writes, and one interrupt packet fanned out
// to several handles.
#include "driver/Kusbtmc.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/PnpManager.h"
#include "platform/kernel/UserFile.h"
#include "platform/usb/BusDevice.h"
#include "platform/usb/Descriptors.h"
#include "platform/usb/SimulatedDevice.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace velloran;

namespace {

// A complete simulated stack for one benchmark: the constructor loads the driver, adds and starts
// its device, and keeps the interface link through which open() makes handles. The packet argument
// sets the size of both bulk endpoints, 0x02 out and 0x81 in, while the interrupt endpoint 0x83
// stays at 8 bytes.
struct Bench {
    explicit Bench(std::uint16_t packet)
        : device(kernel, usb::deviceDescriptor(0x1234, 0x5678),
                 usb::configurationDescriptor(
                     {{0x02, 2, packet, 0}, {0x81, 2, packet, 0}, {0x83, 3, 8, 1}})),
          bus(kernel, device) {
        driver::driverEntry(driverObject);
        pnp.addDevice(driverObject, bus.pdo());
        pnp.start(bus.pdo());
        // front() needs at least one enabled interface, so the link is taken after the device has
        // been started.
        link = kernel.interfaces().enabled(driver::kInterfaceGuid).front();
    }
    // Removal and settling run while the members still exist; these are then destroyed in reverse
    // order of declaration.
    ~Bench() {
        pnp.remove(bus.pdo());
        kernel.settle();
    }
    // The caller owns the handle. The benchmarks declare theirs after the Bench, so handles are
    // destroyed before the device is removed.
    std::unique_ptr<kernel::UserFile> open() {
        std::unique_ptr<kernel::UserFile> f;
        kernel::UserFile::open(kernel, link, f);
        return f;
    }
    // Declaration order matters here: device and bus are built from kernel, and bus from device
    // too, so each must follow what it uses.
    kernel::Kernel kernel;
    usb::SimulatedDevice device;
    usb::BusDevice bus;
    kernel::DriverObject driverObject{kernel};
    kernel::PnpManager pnp{kernel};
    std::string link;
};

void BM_BulkRead(benchmark::State& state) {
    Bench b(512);
    auto f = b.open();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::byte> data(n, std::byte{1}), buf(n);
    for (auto _ : state) {
        // Queueing is timed together with the read. An argument of 1 << 20 makes 16 stages of 64
        // KiB per read.
        b.device.queueIn(0x81, data, true);
        benchmark::DoNotOptimize(f->read(buf).information);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_BulkRead)->Arg(512)->Arg(65536)->Arg(1 << 20);

void BM_SmallReadsFromReadAhead(benchmark::State& state) {
    Bench b(64);
    auto f = b.open();
    std::vector<std::byte> packet(64, std::byte{2}), buf(8);
    for (auto _ : state) {
        b.device.queueIn(0x81, packet);
        // Eight reads of 8 bytes take exactly the 64 bytes queued, so no data is carried into the
        // next iteration.
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(f->read(buf).information);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 8));
}
BENCHMARK(BM_SmallReadsFromReadAhead);

void BM_BulkWrite(benchmark::State& state) {
    Bench b(512);
    auto f = b.open();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::byte> data(n, std::byte{3});
    for (auto _ : state)
        benchmark::DoNotOptimize(f->write(data).information);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
// With 512-byte packets, 100 bytes fit in one short packet and 1 << 20 bytes fill 2,048 whole
// ones.
BENCHMARK(BM_BulkWrite)->Arg(100)->Arg(1 << 20);

void BM_InterruptFanOut(benchmark::State& state) {
    Bench b(512);
    const auto handles = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<kernel::UserFile>> files;
    for (std::size_t i = 0; i < handles; ++i)
        files.push_back(b.open());
    std::vector<std::byte> packet(8, std::byte{4});
    std::vector<std::vector<std::byte>> out(handles, std::vector<std::byte>(8));
    for (auto _ : state) {
        std::vector<std::unique_ptr<kernel::Operation>> waits(handles);
        // Every handle's wait is issued before the single packet is queued, each with its own
        // buffer in out, which outlives the operations.
        for (std::size_t i = 0; i < handles; ++i)
            files[i]->controlAsync(driver::USBTMC_WAIT_INTERRUPT, {}, out[i], waits[i]);
        b.device.queuePacket(0x83, packet);
        for (auto& w : waits)
            w->wait();
    }
    // An item is one delivery to one handle, so a packet counts as 8 items with 8 handles.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * handles));
}
BENCHMARK(BM_InterruptFanOut)->Arg(1)->Arg(8);

} // namespace
