// The start of a device: descriptor reads, configuration, pipe table, capabilities.
#include "tests/driver/DriverPeer.h"

using namespace drivertest;
using namespace velloran::kernel;

namespace {

std::vector<vusb::SetupPacket> descriptorReads(const DriverPeer& p) {
    std::vector<vusb::SetupPacket> out;
    for (const auto& s : p.device.controlLog())
        if (s.requestType == 0x80 && s.request == 6)
            out.push_back(s);
    return out;
}

} // namespace

TEST(KusbtmcStart, ReadsTheDescriptorsAndPublishesTheInterface) {
    DriverPeer p;
    ASSERT_EQ(p.added, STATUS_SUCCESS);
    ASSERT_EQ(p.started, STATUS_SUCCESS);
    const auto reads = descriptorReads(p);
    // Device descriptor (18 bytes), the configuration's first 9 bytes, then all of it.
    ASSERT_EQ(reads.size(), 3u);
    // The high byte of the value is the descriptor type, 1 for device and 2 for configuration; the
    // low byte is the index.
    EXPECT_EQ(reads[0].value, 0x0100);
    EXPECT_EQ(reads[0].length, 18);
    EXPECT_EQ(reads[1].value, 0x0200);
    EXPECT_EQ(reads[1].length, 9);
    EXPECT_EQ(reads[2].value, 0x0200);
    // 9 for the configuration, 9 for the interface and 7 for each of three endpoints make 39
    // bytes, the total length found in the 9-byte read before it.
    EXPECT_EQ(reads[2].length, 9 + 9 + 3 * 7);
    EXPECT_EQ(p.device.configuration(), 1);
    EXPECT_EQ(p.kernel.interfaces().enabled(driver::kInterfaceGuid).size(), 1u);
    auto f = p.open();
    EXPECT_EQ(p.openStatus, STATUS_SUCCESS);
}

TEST(KusbtmcStart, AShortConfigurationIsReadOnce) {
    // Nine bytes in all: a configuration without interface, which cannot be started.
    DeviceDescription description = usbtmcDevice();
    // Bytes 2 and 3 hold the total length, low byte first: 9, the same as the header alone.
    description.configuration = {9, 2, 9, 0, 0, 1, 0, 0x80, 50};
    DriverPeer p(description);
    // One read for the device and one for the configuration. The first 9 bytes are already the
    // whole, so no second configuration read follows.
    EXPECT_EQ(descriptorReads(p).size(), 2u);
    EXPECT_EQ(p.started, STATUS_UNSUCCESSFUL);
}

TEST(KusbtmcStart, ALaterBulkInEndpointReplacesAnEarlierOne) {
    DeviceDescription description = usbtmcDevice();
    // Two bulk IN endpoints, 0x81 and 0x84, with a bulk OUT between them; bit 7 of the address
    // marks IN.
    description.configuration =
        vusb::configurationDescriptor({{0x81, 2, 64, 0}, {0x02, 2, 64, 0}, {0x84, 2, 64, 0}});
    DriverPeer p(description);
    ASSERT_EQ(p.started, STATUS_SUCCESS);
    auto f = p.open();
    std::vector<std::byte> buf(64);
    std::unique_ptr<Operation> op;
    // Started with nothing queued, so the read stays pending and the log shows which endpoint it
    // was sent to.
    f->readAsync(buf, op);
    p.kernel.settle();
    EXPECT_EQ(p.device.transferLengths(0x84), std::vector<std::size_t>{64});
    EXPECT_TRUE(p.device.transferLengths(0x81).empty());
    p.device.queueIn(0x84, bytes("ok"));
    ASSERT_TRUE(op->wait());
    EXPECT_EQ(op->result().information, 2u);
}

TEST(KusbtmcStart, ADeviceWithoutInterruptEndpointStartsAndRefusesTheWait) {
    // The last argument leaves the interrupt endpoint out.
    DriverPeer p(usbtmcDevice(64, 8, false));
    ASSERT_EQ(p.started, STATUS_SUCCESS);
    auto f = p.open();
    std::vector<std::byte> out(8);
    EXPECT_EQ(f->control(driver::USBTMC_WAIT_INTERRUPT, {}, out).status, STATUS_INVALID_PARAMETER);
    const std::uint32_t selector = driver::kPipeInterruptIn;
    // The missing pipe gives a different status here than for the wait above, so each request is
    // checked for its own.
    EXPECT_EQ(
        f->control(driver::USBTMC_RESET_PIPE, std::as_bytes(std::span(&selector, 1)), {}).status,
        STATUS_NOT_SUPPORTED);
}

// Malformed configurations: each is refused and the start fails; nothing is left behind.
struct BadConfiguration {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    Bytes descriptor;
    NtStatus status;
    bool configured = false; // the pipe table's size is checked after the configuration
};

class KusbtmcBadConfiguration : public ::testing::TestWithParam<BadConfiguration> {};

TEST_P(KusbtmcBadConfiguration, FailsTheStart) {
    DeviceDescription description = usbtmcDevice();
    description.configuration = GetParam().descriptor;
    DriverPeer p(description);
    // The start has already run inside the peer's constructor; only its outcome is checked here.
    EXPECT_EQ(p.started, GetParam().status);
    // Configuration 0 means that the device was never configured: the descriptor was refused
    // before anything was selected.
    EXPECT_EQ(p.device.configuration(), GetParam().configured ? 1 : 0);
    // A device whose start failed is still added, so the count of driver blocks is taken after its
    // removal.
    p.removeIfPresent();
    EXPECT_EQ(p.driverBlocks(), 0u);
}

// Stores the total length at bytes 2 and 3, low byte first, so 25 becomes 0x19, 0x00. The array
// must hold at least four bytes; this is not checked.
Bytes withTotal(Bytes b, std::size_t total) {
    b[2] = static_cast<std::uint8_t>(total & 0xFF);
    b[3] = static_cast<std::uint8_t>(total >> 8);
    return b;
}

// In the hand-written cases the stated total equals the array's size, so each has just one fault:
// 9 + 9 + 7 = 25, and 24 for PastTheEnd, whose endpoint claims 7 bytes where 6 remain.
// NineEndpoints is well formed, so it fails only after the device is configured.
INSTANTIATE_TEST_SUITE_P(
    Cases, KusbtmcBadConfiguration,
    ::testing::Values(
        // An endpoint descriptor of length 0 would stop the walk from advancing.
        BadConfiguration{"ZeroLength",
                         withTotal({9, 2,    0, 0, 1, 1, 0, 0x80, 50, 9,  4, 0, 0,
                                    1, 0xFE, 3, 1, 0, 0, 5, 0x81, 2,  64, 0, 0},
                                   25),
                         STATUS_UNSUCCESSFUL},
        BadConfiguration{"LengthOne",
                         withTotal({9, 2,    0, 0, 1, 1, 0, 0x80, 50, 9,  4, 0, 0,
                                    1, 0xFE, 3, 1, 0, 1, 5, 0x81, 2,  64, 0, 0},
                                   25),
                         STATUS_UNSUCCESSFUL},
        // The endpoint runs past the total length.
        BadConfiguration{"PastTheEnd",
                         withTotal({9, 2, 0,    0, 1, 1, 0, 0x80, 50,   9, 4,  0,
                                    0, 1, 0xFE, 3, 1, 0, 7, 5,    0x81, 2, 64, 0},
                                   24),
                         STATUS_UNSUCCESSFUL},
        // The interface declares two endpoints and has one.
        BadConfiguration{"MissingEndpoint",
                         withTotal({9, 2,    0, 0, 1, 1, 0, 0x80, 50, 9,  4, 0, 0,
                                    2, 0xFE, 3, 1, 0, 7, 5, 0x81, 2,  64, 0, 0},
                                   25),
                         STATUS_UNSUCCESSFUL},
        // Nine endpoints: more than the pipe table holds.
        BadConfiguration{"NineEndpoints",
                         vusb::configurationDescriptor({{0x01, 2, 64, 0},
                                                        {0x81, 2, 64, 0},
                                                        {0x02, 2, 64, 0},
                                                        {0x82, 2, 64, 0},
                                                        {0x03, 2, 64, 0},
                                                        {0x83, 2, 64, 0},
                                                        {0x04, 2, 64, 0},
                                                        {0x84, 2, 64, 0},
                                                        {0x85, 3, 8, 1}}),
                         STATUS_INSUFFICIENT_RESOURCES, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KusbtmcStart, LowerDriversFailingTheStartFailIt) {
    DriverPeer p(usbtmcDevice(), false);
    p.bus.setStartStatus(STATUS_IO_DEVICE_ERROR);
    EXPECT_EQ(p.pnp.start(p.bus.pdo()), STATUS_IO_DEVICE_ERROR);
    // The lower drivers must have started before the device is spoken to, so after their failure
    // no control request may appear.
    EXPECT_TRUE(p.device.controlLog().empty());
}

TEST(KusbtmcStart, AFailedSelectConfigurationIsAnIoDeviceError) {
    DriverPeer p(usbtmcDevice(), false);
    p.device.refuseConfiguration(kernel::usb::USBD_STATUS_STALL_PID);
    EXPECT_EQ(p.pnp.start(p.bus.pdo()), STATUS_IO_DEVICE_ERROR);
}

TEST(KusbtmcStart, ADeviceThatNeverAnswersFailsAfterTheSynchronousLimit) {
    DriverPeer p(usbtmcDevice(), false);
    // Endpoint 0 carries the descriptor reads, so already the first of them gets no answer.
    p.device.setNak(0, true);
    const auto before = p.kernel.now();
    const NtStatus s = p.pnp.start(p.bus.pdo());
    EXPECT_FALSE(ntSuccess(s));
    // The request that ran out of time is cancelled, and the start returns that status unchanged.
    EXPECT_EQ(s, STATUS_CANCELLED);
    EXPECT_GE(p.kernel.now() - before, std::chrono::seconds(120));
    // The upper bound shows that the start gives up after one expired request; waiting out a
    // second one would take 240 seconds.
    EXPECT_LT(p.kernel.now() - before, std::chrono::seconds(121));
}

TEST(KusbtmcStart, AttachFailureIsNotSupported) {
    // Built by hand, because a DriverPeer adds the device during construction and the refusal must
    // be set before that. The order matters too: each object is destroyed before those it was
    // built on.
    clock::VirtualClock clock;
    Kernel kernel(clock);
    DeviceDescription description = usbtmcDevice();
    vusb::SimulatedDevice device(kernel, description.device, description.configuration);
    vusb::BusDevice bus(kernel, device);
    bus.pdo().refusesAttach = true;
    DriverObject driver(kernel);
    driver::driverEntry(driver);
    PnpManager pnp(kernel);
    EXPECT_EQ(pnp.addDevice(driver, bus.pdo()), STATUS_NOT_SUPPORTED);
    // The failed add must give back whatever it allocated, since no removal follows to do so.
    EXPECT_EQ(kernel.pool().outstanding(), 0u);
}

TEST(KusbtmcStart, CapabilitiesGoUpRemovableAndSurpriseRemovable) {
    DriverPeer p;
    DeviceCapabilities caps;
    EXPECT_EQ(p.pnp.queryCapabilities(p.bus.pdo(), caps), STATUS_SUCCESS);
    EXPECT_NE(caps.flags & kCapRemovable, 0u);
    EXPECT_NE(caps.flags & kCapSurpriseRemovalOk, 0u);
}

TEST(KusbtmcStart, OtherPlugAndPlayRequestsPassDown) {
    DriverPeer p;
    EXPECT_EQ(p.pnp.send(p.bus.pdo(), IRP_MN_QUERY_DEVICE_RELATIONS), STATUS_NOT_SUPPORTED);
    // The status alone could also come from the driver itself. The bus's own list proves that the
    // request got down to it.
    const auto seen = p.bus.pnpRequests();
    EXPECT_NE(std::find(seen.begin(), seen.end(), IRP_MN_QUERY_DEVICE_RELATIONS), seen.end());
}
