// The request blocks of the three drivers, byte for byte.
#include "usbcal/DriverWrapper.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace velloran::usbcal;

namespace {

// As plain integers the blocks can be compared with brace lists, and a failed check prints them as
// numbers.
std::vector<int> block(const DriverWrapper& w) {
    std::vector<int> out;
    for (const std::byte b : w.inBuffer())
        out.push_back(static_cast<int>(b));
    return out;
}

// The address's bytes, little-endian, `n` of them.
std::vector<int> addressBytes(const void* p, int n) {
    const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    std::vector<int> out;
    // Lowest byte first: 0x12345678 with `n` 4 gives 0x78, 0x56, 0x34, 0x12. For a 64-bit address
    // `n` 4 keeps just the low half, which is all that a four-byte address field can hold.
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<int>((v >> (8 * i)) & 0xFF));
    return out;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A colour query of LED 2.
const ControlSetup kColourQuery{0xC1, 17, 1, 2, 3};

TEST(DriverWrappers, BrunkBlockCarriesNoRequestType) {
    BrunkDriverWrapper w;
    std::uint8_t buffer[3];
    w.init(kColourQuery, buffer);
    // Request 17, value 1, index 2 and length 3 each take two bytes, low byte first, and four
    // address bytes follow: 12 in all. The 0xC1 appears nowhere.
    EXPECT_EQ(block(w), join({17, 0, 1, 0, 2, 0, 3, 0}, addressBytes(buffer, 4)));
    EXPECT_EQ(w.controlCode(), 0x00222000u);
    EXPECT_EQ(w.shareMode(), 3u);
    EXPECT_EQ(w.openFlags(), 0x60000080u);
}

TEST(DriverWrappers, ZebFirstRevisionBlockHoldsWideFieldsAndTheDirection) {
    ZebDriverWrapperRev1 w;
    std::uint8_t buffer[3];
    w.init(kColourQuery, buffer);
    // Value 1, length 3, the address and index 2 take four bytes each; then come request 17, its
    // type 0xC1 and a two-byte direction, 1 for a transfer from the device. That makes 20 bytes.
    EXPECT_EQ(block(w), join(join({1, 0, 0, 0, 3, 0, 0, 0}, addressBytes(buffer, 4)),
                             {2, 0, 0, 0, 17, 0xC1, 1, 0}));
    EXPECT_EQ(w.controlCode(), 0x80002064u);
    EXPECT_EQ(w.openFlags(), 0x40000000u);
}

TEST(DriverWrappers, ZebSecondRevisionBlocksAreTheDriversSendRequestForms) {
    std::uint8_t buffer[3];
    ZebDriverWrapperRev2 w32;
    w32.init(kColourQuery, buffer);
    // The eight setup bytes stand in USB order, type first. Four address bytes and a four-byte
    // field bring the block to 16; in the native form both are eight bytes wide, which makes 24.
    EXPECT_EQ(block(w32),
              join(join({0xC1, 17, 1, 0, 2, 0, 3, 0}, addressBytes(buffer, 4)), {1, 0, 0, 0}));
    ZebDriverWrapperRev2Native w64;
    w64.init(kColourQuery, buffer);
    EXPECT_EQ(block(w64), join(join({0xC1, 17, 1, 0, 2, 0, 3, 0}, addressBytes(buffer, 8)),
                               {1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(w32.controlCode(), 0x80002080u);
    EXPECT_EQ(w64.controlCode(), 0x80002080u);
}

TEST(DriverWrappers, OutputLengthIsTheRequestLengthOnlyFromTheDevice) {
    std::uint8_t buffer[3];
    std::vector<std::unique_ptr<DriverWrapper>> wrappers;
    wrappers.push_back(std::make_unique<BrunkDriverWrapper>());
    wrappers.push_back(std::make_unique<ZebDriverWrapperRev1>());
    wrappers.push_back(std::make_unique<ZebDriverWrapperRev2>());
    wrappers.push_back(std::make_unique<ZebDriverWrapperRev2Native>());
    for (const auto& w : wrappers) {
        w->init(kColourQuery, buffer);
        EXPECT_EQ(w->outSize(), 3);
        EXPECT_EQ(w->outBuffer(), buffer);
        // The top bit of the request type gives the direction: set in 0xC1, clear in 0x41. The
        // length is still 3, so a zero output size can come only from the direction.
        w->init({0x41, 17, 1, 2, 3}, buffer);
        EXPECT_EQ(w->outSize(), 0) << "host to device";
        EXPECT_EQ(w->outBuffer(), buffer) << "the driver takes the data through the block";
    }
}

TEST(DriverWrappers, AReusedWrapperHoldsOnlyTheLastRequest) {
    ZebDriverWrapperRev1 w;
    std::uint8_t buffer[26];
    w.init({0xC1, 16, 0xFFFF, 0xFFFF, 26}, buffer);
    w.init({0x40, 1, 1, 0, 0}, nullptr);
    // The first request filled value, index, length and address with non-zero bytes. The second
    // sets nearly all of them to zero, so any byte left over from the first would show here.
    EXPECT_EQ(block(w),
              (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x40, 0, 0}));
}

TEST(DriverWrappers, ThisProcessUsesTheBlockItsPointersFit) {
    EXPECT_EQ(makeDriverWrapper(0)->blockBytes(), 12u);
    EXPECT_EQ(makeDriverWrapper(1)->blockBytes(), 20u);
    EXPECT_EQ(makeDriverWrapper(2)->blockBytes(), sizeof(void*) == 8 ? 24u : 16u);
    // A revision number without a driver gives null and no fallback, so a caller has to check the
    // result.
    EXPECT_EQ(makeDriverWrapper(3), nullptr);
}

} // namespace
