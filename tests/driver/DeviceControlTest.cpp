// The device-control requests: codes, buffer checks, the send-request block and its
// function mapping, pipe resets and the USB error mapping.
#include "driver/ControlMaps.h"
#include "tests/driver/DriverPeer.h"

#include <sys/mman.h>

using namespace drivertest;
using velloran::kernel::IoResult;
namespace k = velloran::kernel;
namespace ku = velloran::kernel::usb;

namespace {

// Builds the send-request block of a 64-bit caller: the eight setup bytes with 16-bit fields low
// byte first, then an 8-byte data pointer at offset 8. A value of 0x1234 is stored as 34 12. Bytes
// 16 to 23 stay zero.
std::vector<std::byte> block24(std::uint8_t type, std::uint8_t request, std::uint16_t value,
                               std::uint16_t index, std::uint16_t length,
                               const void* data = nullptr) {
    std::vector<std::byte> b(24);
    b[0] = std::byte{type};
    b[1] = std::byte{request};
    b[2] = static_cast<std::byte>(value & 0xFF);
    b[3] = static_cast<std::byte>(value >> 8);
    b[4] = static_cast<std::byte>(index & 0xFF);
    b[5] = static_cast<std::byte>(index >> 8);
    b[6] = static_cast<std::byte>(length & 0xFF);
    b[7] = static_cast<std::byte>(length >> 8);
    const auto p = reinterpret_cast<std::uintptr_t>(data);
    // Copies the pointer itself, not what it points to. The data must therefore stay valid until
    // the request has completed.
    std::memcpy(b.data() + 8, &p, 8);
    return b;
}

// The block of a 32-bit caller: the same eight setup bytes, then a 4-byte pointer at offset 8,
// left null here for a test to fill in. Its total length of 16 is what a 64-bit caller is refused
// for.
std::vector<std::byte> block16(std::uint8_t type, std::uint8_t request, std::uint16_t value,
                               std::uint16_t index, std::uint16_t length) {
    auto b = block24(type, request, value, index, length);
    b.resize(16);
    std::memset(b.data() + 8, 0, 8);
    return b;
}

// The span refers to the caller's variable, so pass a named one that outlives the call, not a
// temporary that the span would outlast.
std::span<const std::byte> selectorBytes(const std::uint32_t& s) {
    return std::as_bytes(std::span(&s, 1));
}

} // namespace

// The reply is 6 bytes of numbers followed by 128 bytes of text, 134 in all, so a buffer of 133 is
// refused outright instead of being filled in part.
TEST(KusbtmcControl, DriverInformation) {
    DriverPeer p;
    auto f = p.open();
    std::vector<std::byte> small(133), out(134);
    EXPECT_EQ(f->control(driver::USBTMC_GET_INFO, {}, small).status, k::STATUS_INVALID_PARAMETER);
    const IoResult r = f->control(driver::USBTMC_GET_INFO, {}, out);
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r.information, 134u);
    EXPECT_EQ(out[0], std::byte{1});
    EXPECT_EQ(out[2], std::byte{0});
    EXPECT_EQ(out[4], std::byte{16});
    std::string maker;
    // The text has two bytes a character. The loop keeps the low byte and stops at the first zero,
    // and i + 1 < size keeps each pair inside the buffer.
    for (std::size_t i = 6; i + 1 < out.size() && out[i] != std::byte{0}; i += 2)
        maker.push_back(static_cast<char>(out[i]));
    EXPECT_EQ(maker, "IVI Foundation, Inc");
    // The 19 characters end at byte 6 + 38 = 44. From there to the end the reply must be zero, so
    // no leftover memory reaches the caller.
    for (std::size_t i = 6 + 2 * maker.size(); i < out.size(); ++i)
        EXPECT_EQ(out[i], std::byte{0}) << i;
}

// Codes and their refusals: (code, input bytes, output bytes) -> status.
struct Refusal {
    const char* name;
    std::uint32_t code;
    std::vector<std::byte> input;
    // Size of the output buffer in bytes. 0 stands for a request with no output.
    std::size_t output;
    k::NtStatus status;
};

class KusbtmcRefusal : public ::testing::TestWithParam<Refusal> {};

// Each row must be turned down with no bytes reported and without starting a transfer on the
// bulk-IN pipe.
TEST_P(KusbtmcRefusal, CompletesAtOnce) {
    DriverPeer p;
    auto f = p.open();
    std::vector<std::byte> out(GetParam().output);
    const IoResult r = f->control(GetParam().code, GetParam().input, out);
    EXPECT_EQ(r.status, GetParam().status) << std::hex << r.status;
    EXPECT_EQ(r.information, 0u);
    EXPECT_TRUE(p.device.transferLengths(kBulkIn).empty());
}

// Returns a vector that owns its bytes, unlike selectorBytes, so the table of cases can store it.
std::vector<std::byte> selector(std::uint32_t s) {
    std::vector<std::byte> b(4);
    std::memcpy(b.data(), &s, 4);
    return b;
}

// Several rows sit one step outside a limit: 7 output bytes against the 8-byte interrupt packet, 3
// against the 4 of the last error, and 7 against a wLength of 8. The reset without a selector
// supplies one byte where four are needed. The four standard requests refused here are the ones
// controlFunction maps to no function. The null pointer row asks to send 4 bytes to the device, so
// the driver would have to read them from address 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, KusbtmcRefusal,
    ::testing::Values(Refusal{"UnknownCode", 0x80002010, {}, 16, k::STATUS_NOT_SUPPORTED},
                      Refusal{"ResetWithoutSelector",
                              driver::USBTMC_RESET_PIPE,
                              {std::byte{2}},
                              0,
                              k::STATUS_INVALID_PARAMETER},
                      Refusal{"ResetSelectorFive", driver::USBTMC_RESET_PIPE, selector(5), 0,
                              k::STATUS_INVALID_PARAMETER},
                      Refusal{"CancelSelectorZero", driver::USBTMC_CANCEL_IO, selector(0), 0,
                              k::STATUS_INVALID_PARAMETER},
                      Refusal{"WaitWithSmallOutput",
                              driver::USBTMC_WAIT_INTERRUPT,
                              {},
                              7,
                              k::STATUS_INVALID_PARAMETER},
                      Refusal{"LastErrorSmallOutput",
                              driver::USBTMC_GET_LAST_ERROR,
                              {},
                              3,
                              k::STATUS_INVALID_PARAMETER},
                      // A 32-bit caller's block from a 64-bit caller.
                      Refusal{"ShortBlock", driver::USBTMC_SEND_REQUEST, block16(0xC1, 17, 1, 0, 3),
                              3, k::STATUS_INVALID_PARAMETER},
                      Refusal{"OutputBelowWLength", driver::USBTMC_SEND_REQUEST,
                              block24(0xC1, 17, 1, 0, 8), 7, k::STATUS_INVALID_PARAMETER},
                      Refusal{"StandardOtherGetDescriptor", driver::USBTMC_SEND_REQUEST,
                              block24(0x83, 6, 0, 0, 2), 2, k::STATUS_INVALID_PARAMETER},
                      Refusal{"StandardOtherSetDescriptor", driver::USBTMC_SEND_REQUEST,
                              block24(0x03, 7, 0, 0, 0), 0, k::STATUS_INVALID_PARAMETER},
                      Refusal{"SetConfiguration", driver::USBTMC_SEND_REQUEST,
                              block24(0x00, 9, 1, 0, 0), 0, k::STATUS_INVALID_PARAMETER},
                      Refusal{"SetInterface", driver::USBTMC_SEND_REQUEST,
                              block24(0x01, 11, 0, 0, 0), 0, k::STATUS_INVALID_PARAMETER},
                      Refusal{"NullDataPointer", driver::USBTMC_SEND_REQUEST,
                              block24(0x41, 1, 0, 0, 4), 0, k::STATUS_ACCESS_VIOLATION}),
    [](const auto& info) { return std::string(info.param.name); });

// The same 16 bytes are sent through two handles. Whether they are accepted depends on the bitness
// given when the handle was opened, not on the block itself.
TEST(KusbtmcControl, AThirtyTwoBitCallersBlockSendsAVendorInterfaceRequest) {
    DriverPeer p;
    p.device.setControlHandler([](const vusb::SetupPacket& s, std::span<const std::byte>) {
        // Answers with four bytes although wLength is 3. Only the first three reach the caller,
        // and the reported count is 3.
        return std::optional<Bytes>(Bytes{0x11, 0x22, 0x33, s.request});
    });
    auto f = p.open(true);
    std::vector<std::byte> out(3);
    const IoResult r = f->control(driver::USBTMC_SEND_REQUEST, block16(0xC1, 17, 1, 0, 3), out);
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r.information, 3u);
    EXPECT_EQ(out, (std::vector<std::byte>{std::byte{0x11}, std::byte{0x22}, std::byte{0x33}}));
    // The last entry is the request just sent. Its type, request, value and length must arrive as
    // they were packed into the block.
    const auto log = p.device.controlLog();
    EXPECT_EQ(log.back().requestType, 0xC1);
    EXPECT_EQ(log.back().request, 17);
    EXPECT_EQ(log.back().value, 1);
    EXPECT_EQ(log.back().length, 3);
    // The same block from a 64-bit caller is too short.
    auto g = p.open(false);
    EXPECT_EQ(g->control(driver::USBTMC_SEND_REQUEST, block16(0xC1, 17, 1, 0, 3), out).status,
              k::STATUS_INVALID_PARAMETER);
}

// For data going to the device the bytes come from the block's pointer, not from the output
// buffer. The handler records what arrived so that it can be compared with the mapped page.
TEST(KusbtmcControl, AThirtyTwoBitCallersDataPointerIsSignExtended) {
    DriverPeer p;
    std::vector<std::byte> seen;
    p.device.setControlHandler([&](const vusb::SetupPacket&, std::span<const std::byte> d) {
        seen.assign(d.begin(), d.end());
        return std::optional<Bytes>(Bytes{});
    });
    // MAP_32BIT puts the page in the low 2 GB, so its address fits the block's 4-byte pointer. Bit
    // 31 is clear there, and widening with the sign gives the same address back.
    void* low =
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    ASSERT_NE(low, MAP_FAILED);
    std::memcpy(low, "abcd", 4);
    auto b = block16(0x41, 5, 0, 0, 4);
    const auto p32 = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(low));
    // Only the four bytes of the 32-bit pointer field are overwritten. The rest of the block stays
    // zero.
    std::memcpy(b.data() + 8, &p32, 4);
    auto f = p.open(true);
    const IoResult r = f->control(driver::USBTMC_SEND_REQUEST, b, {});
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    // The count covers bytes returned to the caller, so it is 0 even though four bytes went out.
    EXPECT_EQ(r.information, 0u);
    EXPECT_EQ(text(seen, seen.size()), "abcd");
    munmap(low, 4096);
}

// Eight bytes are asked for and one comes. A short reply is a success, and the count tells the
// caller how much of the buffer is valid.
TEST(KusbtmcControl, ADeviceToHostReplyShorterThanAskedReportsWhatCame) {
    DriverPeer p;
    p.device.setControlHandler([](const vusb::SetupPacket&, std::span<const std::byte>) {
        return std::optional<Bytes>(Bytes{7});
    });
    auto f = p.open();
    std::vector<std::byte> out(8, std::byte{0x5A});
    const IoResult r = f->control(driver::USBTMC_SEND_REQUEST, block24(0xA1, 7, 0, 0, 8), out);
    EXPECT_EQ(r.status, k::STATUS_SUCCESS);
    EXPECT_EQ(r.information, 1u);
    EXPECT_EQ(out[0], std::byte{7});
}

// The last error starts at 0, takes the USB code of a failed request and holds it through later
// successes. A caller therefore cannot use it to tell whether its latest request worked.
TEST(KusbtmcControl, AStalledRequestIsAnInvalidDeviceRequestAndTheLastErrorStays) {
    DriverPeer p;
    auto f = p.open();
    std::vector<std::byte> last(4);
    IoResult r = f->control(driver::USBTMC_GET_LAST_ERROR, {}, last);
    EXPECT_EQ(r.information, 4u);
    EXPECT_EQ(last, std::vector<std::byte>(4));
    std::vector<std::byte> out(2);
    // No handler: the device stalls the class request.
    r = f->control(driver::USBTMC_SEND_REQUEST, block24(0xA1, 128, 0, 0, 2), out);
    EXPECT_EQ(r.status, k::STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(r.information, 0u);
    f->control(driver::USBTMC_GET_LAST_ERROR, {}, last);
    std::uint32_t code;
    std::memcpy(&code, last.data(), 4);
    // This is the raw USB code. The request itself completed with the status that the mapping
    // gives for 0xC0000004, namely 0xC0000010.
    EXPECT_EQ(code, 0xC0000004u);
    // A later success does not clear it.
    p.device.setControlHandler([](const vusb::SetupPacket&, std::span<const std::byte>) {
        return std::optional<Bytes>(Bytes{1, 2});
    });
    EXPECT_EQ(f->control(driver::USBTMC_SEND_REQUEST, block24(0xA1, 128, 0, 0, 2), out).status,
              k::STATUS_SUCCESS);
    f->control(driver::USBTMC_GET_LAST_ERROR, {}, last);
    std::memcpy(&code, last.data(), 4);
    EXPECT_EQ(code, 0xC0000004u);
}

// bmRequestType and bRequest to the request-block function, and the setup packet the device
// then receives (its request type carries the direction of the block).
struct Mapping {
    std::uint8_t type, request;
    // Empty when the request must be refused instead of being sent.
    std::optional<std::uint16_t> function;
};

// The direction bit does not affect the function: 0x41 and 0xC1 both give 0x0018, and 0x21 and
// 0xA1 both give 0x001B. For standard requests bRequest chooses as well, and those with no
// function of their own, such as request 2 to the device, go out as 0x0017, the same as a vendor
// request to the device. The reserved type 0x60 and the unknown recipient in 0x04 both end at
// 0x001D.
TEST(KusbtmcControl, ControlRequestsMapToTheirFunctions) {
    const std::vector<Mapping> table = {
        {0x00, 0, 0x0013}, {0x00, 1, 0x0010},       {0x00, 3, 0x000D},        {0x00, 6, 0x000B},
        {0x00, 7, 0x000C}, {0x00, 8, 0x0026},       {0x00, 9, std::nullopt},  {0x00, 2, 0x0017},
        {0x01, 0, 0x0014}, {0x01, 1, 0x0011},       {0x01, 3, 0x000E},        {0x01, 6, 0x0028},
        {0x01, 7, 0x0029}, {0x01, 10, 0x0027},      {0x01, 11, std::nullopt}, {0x01, 4, 0x0017},
        {0x02, 0, 0x0015}, {0x02, 1, 0x0012},       {0x02, 3, 0x000F},        {0x02, 6, 0x0024},
        {0x02, 7, 0x0025}, {0x02, 9, 0x0017},       {0x03, 0, 0x0021},        {0x03, 1, 0x0022},
        {0x03, 3, 0x0023}, {0x03, 6, std::nullopt}, {0x03, 7, std::nullopt},  {0x03, 2, 0x0017},
        {0x20, 5, 0x001A}, {0x21, 5, 0x001B},       {0x22, 5, 0x001C},        {0x23, 5, 0x001F},
        {0x40, 5, 0x0017}, {0x41, 5, 0x0018},       {0x42, 5, 0x0019},        {0x43, 5, 0x0020},
        {0x60, 5, 0x001D}, {0x04, 5, 0x001D},       {0xC1, 17, 0x0018},       {0xA1, 7, 0x001B}};
    // The request numbers are printed through int because a uint8_t would come out as a character.
    for (const Mapping& m : table)
        EXPECT_EQ(driver::controlFunction(m.type, m.request), m.function)
            << std::hex << int(m.type) << " " << std::dec << int(m.request);
}

// Bit 7 is set in each of these types, so data flows to the caller. As the function drops that
// bit, the check on requestType shows that the direction is restored in the packet the device
// sees.
TEST(KusbtmcControl, VendorAndClassRequestsReachTheDeviceWithTheirDirection) {
    DriverPeer p;
    p.device.setControlHandler([](const vusb::SetupPacket&, std::span<const std::byte>) {
        return std::optional<Bytes>(Bytes{1, 2, 3, 4});
    });
    auto f = p.open();
    std::vector<std::byte> out(4);
    const std::vector<std::uint8_t> types = {0xC0, 0xC1, 0xC2, 0xC3, 0xA0, 0xA1, 0xA2, 0xA3};
    for (std::uint8_t t : types) {
        // The two bytes of 0x1234 differ, so a swap of high and low byte on the way would show in
        // the value check.
        EXPECT_EQ(
            f->control(driver::USBTMC_SEND_REQUEST, block24(t, 42, 0x1234, 0x0002, 4), out).status,
            k::STATUS_SUCCESS);
        const auto s = p.device.controlLog().back();
        EXPECT_EQ(s.requestType, t);
        EXPECT_EQ(s.request, 42);
        EXPECT_EQ(s.value, 0x1234);
        EXPECT_EQ(s.index, 2);
    }
    // A reserved request type reaches the bus as the reserved function, which refuses it.
    EXPECT_EQ(f->control(driver::USBTMC_SEND_REQUEST, block24(0xE0, 1, 0, 0, 4), out).status,
              driver::statusForUsbError(ku::USBD_STATUS_INVALID_URB_FUNCTION));
}

// The mapping cannot be reversed: the last three codes all become 0xC00000E9. That is why the
// driver hands out the raw USB code separately, as the last error. Two rows, 0xC000000F and
// 0xC0000010, become statuses in the 0x8 warning range, which still do not count as success.
TEST(KusbtmcControl, UsbErrorsMapToTheirStatuses) {
    const std::vector<std::pair<ku::UsbdStatus, k::NtStatus>> table = {
        {0x80000100, 0xC0000017}, {0x80000200, 0xC00000AF}, {0x80000300, 0xC000000D},
        {0x80000400, 0xC00000BF}, {0x80000500, 0xC000013E}, {0x80000600, 0xC00000AC},
        {0x80000700, 0xC000009A}, {0x80000800, 0xC00000C2}, {0x80000900, 0xC00000C3},
        {0xC0000001, 0xC000003F}, {0xC0000002, 0xC0000287}, {0xC0000003, 0xC000002B},
        {0xC0000004, 0xC0000010}, {0xC0000005, 0xC00000B5}, {0xC0000006, 0xC000000B},
        {0xC0000007, 0xC0000214}, {0xC0000008, 0xC000003C}, {0xC0000009, 0xC000003D},
        {0xC000000C, 0xC000000C}, {0xC000000D, 0xC000003E}, {0xC000000F, 0x80000016},
        {0xC0000010, 0x80000005}, {0xC0000030, 0xC00000A3}, {0xC0000A00, 0xC0000134},
        {0xC0000C00, 0xC0000018}, {0xC0000D00, 0xC0000264}, {0xC0000F00, 0xC00000E7},
        {0xC0000011, 0xC00000E9}, {0xC0010000, 0xC00000E9}, {0x80000A00, 0xC00000E9}};
    for (const auto& [usbStatus, status] : table)
        EXPECT_EQ(driver::statusForUsbError(usbStatus), status) << std::hex << usbStatus;
}

TEST(KusbtmcControl, ASendRequestTheDeviceNeverAnswersIsCancelledAfterTheLimit) {
    DriverPeer p;
    auto f = p.open();
    // Silences endpoint 0 after the driver has started and the handle is open, so only the request
    // under test is left without an answer.
    p.device.setNak(0, true);
    std::vector<std::byte> out(2);
    const auto t0 = p.kernel.now();
    const IoResult r = f->control(driver::USBTMC_SEND_REQUEST, block24(0xA1, 128, 0, 0, 2), out);
    EXPECT_GE(p.kernel.now() - t0, std::chrono::seconds(120));
    // The time-out is reported through the USB error mapping, and the cancelled code becomes the
    // last error as for a failure on the bus.
    EXPECT_EQ(r.status, driver::statusForUsbError(ku::USBD_STATUS_CANCELED));
    std::vector<std::byte> last(4);
    f->control(driver::USBTMC_GET_LAST_ERROR, {}, last);
    std::uint32_t code;
    std::memcpy(&code, last.data(), 4);
    EXPECT_EQ(code, ku::USBD_STATUS_CANCELED);
}

TEST(KusbtmcControl, ResetPipeClearsAStall) {
    DriverPeer p;
    auto f = p.open();
    p.device.stall(kBulkIn);
    std::vector<std::byte> buf(64);
    // The stalled pipe fails the read, and the endpoint stays halted until the reset below clears
    // it.
    EXPECT_FALSE(k::ntSuccess(f->read(buf).status));
    const std::uint32_t s = driver::kPipeBulkIn;
    EXPECT_EQ(f->control(driver::USBTMC_RESET_PIPE, selectorBytes(s), {}).status,
              k::STATUS_SUCCESS);
    EXPECT_FALSE(p.device.halted(kBulkIn));
    p.device.queueIn(kBulkIn, bytes("again"));
    EXPECT_EQ(f->read(buf).information, 5u);
    // Cancelling with the selector for all pipes also clears halts, here on the bulk-OUT and
    // interrupt pipes together.
    const std::uint32_t all = driver::kPipeAll;
    p.device.stall(kBulkOut);
    p.device.stall(kInterrupt);
    EXPECT_EQ(f->control(driver::USBTMC_CANCEL_IO, selectorBytes(all), {}).status,
              k::STATUS_SUCCESS);
    EXPECT_FALSE(p.device.halted(kBulkOut));
    EXPECT_FALSE(p.device.halted(kInterrupt));
}
