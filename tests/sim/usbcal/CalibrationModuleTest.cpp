// The simulated calibration module through kusbtmc, driven with hand-made send-request blocks.
#include "driver/Kusbtmc.h"
#include "platform/kernel/UserFile.h"
#include "sim/usbcal/ModuleRack.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace velloran;
using Identity = sim::CalibrationModule::Identity;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Plugs one module into a rack of its own and opens its link through the driver, as a user process
// would. A failed step is recorded as a test failure but does not stop the constructor.
struct Opened {
    explicit Opened(Identity id) {
        m = rack.plug(std::move(id));
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(kernel::UserFile::open(rack.kernel(), rack.link(m), file),
                  kernel::STATUS_SUCCESS);
    }
    // The driver's native 24-byte block: fields, the pointer at 8, the direction at 16.
    bool request(std::uint8_t type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                 std::uint16_t length, void* data) {
        std::vector<std::byte> block(24);
        // Writes the low n bytes of v at offset at, lowest byte first: put(2, 0x1234, 2) stores
        // 0x34 at 2 and 0x12 at 3.
        const auto put = [&](std::size_t at, std::uint64_t v, int n) {
            for (int i = 0; i < n; ++i)
                block[at + static_cast<std::size_t>(i)] = static_cast<std::byte>(v >> (8 * i));
        };
        put(0, type, 1);
        put(1, request, 1);
        put(2, value, 2);
        put(4, index, 2);
        put(6, length, 2);
        put(8, reinterpret_cast<std::uintptr_t>(data), 8);
        put(16, type & 0x80 ? 1 : 0, 1);
        const bool in = type & 0x80;
        // Bit 0x80 of the type marks a transfer towards the host. Only then does the driver get
        // data as its output buffer; otherwise the span is empty, so outgoing requests may pass a
        // null pointer.
        const std::span<std::byte> out(static_cast<std::byte*>(data), in ? length : 0);
        return kernel::ntSuccess(file->control(driver::USBTMC_SEND_REQUEST, block, out).status);
    }
    // Declared first and so destroyed last: the file closes while the rack's kernel still exists.
    sim::ModuleRack rack;
    sim::CalibrationModule* m = nullptr;
    std::unique_ptr<kernel::UserFile> file;
};

Identity level(int n) {
    Identity id;
    id.level = n;
    return id;
}

TEST(SimulatedCalibrationModule, HoldsItsIdentityInMemory) {
    Identity id;
    id.model = "VX1,Kit";
    id.serial = "S42";
    // The address is itself kept in memory: bytes 440 to 443 hold 34 12 00 00, and the state
    // 0xA55A lies at 0x1234 as 5A A5, low byte first in both.
    id.defaultStateAt = 0x1234;
    id.defaultState = 0xA55A;
    Opened o(id);
    EXPECT_EQ(o.m->memory(240, 8), (Bytes{'V', 'X', '1', ',', 'K', 'i', 't', 0}));
    EXPECT_EQ(o.m->memory(100, 4), (Bytes{'S', '4', '2', 0}));
    EXPECT_EQ(o.m->memory(440, 4), (Bytes{0x34, 0x12, 0, 0}));
    EXPECT_EQ(o.m->memory(0x1234, 2), (Bytes{0x5A, 0xA5}));
    EXPECT_EQ(o.m->memory(0x40000, 4), Bytes(4, 0xFF)) << "the rest is erased flash";
}

TEST(SimulatedCalibrationModule, ReadsFromTheAddressPointerOnBulkIn) {
    Opened o(level(2));
    o.m->setMemory(0x12340, {1, 2, 3, 4, 5, 6});
    // Request 4 sets the address pointer, the high half in value and the low half in index: 0x0001
    // and 0x2340 make 0x12340.
    ASSERT_TRUE(o.request(0x41, 4, 0x0001, 0x2340, 0, nullptr));
    EXPECT_EQ(o.m->addressPointer(), 0x12340u);
    // Request 2 only announces how many bytes the next bulk read is to deliver, so each read needs
    // its own request first.
    ASSERT_TRUE(o.request(0x41, 2, 4, 0, 0, nullptr));
    std::vector<std::byte> got(4);
    EXPECT_EQ(o.file->read(got).information, 4u);
    // No new address is set here: the two bytes are 5 and 6 only if the first read moved the
    // pointer on by four.
    ASSERT_TRUE(o.request(0x41, 2, 2, 0, 0, nullptr));
    std::vector<std::byte> rest(2);
    EXPECT_EQ(o.file->read(rest).information, 2u);
    EXPECT_EQ(static_cast<int>(got[0]), 1);
    EXPECT_EQ(static_cast<int>(rest[1]), 6) << "the pointer moved on";
}

TEST(SimulatedCalibrationModule, WritesTakeTheAnnouncedBytesAndEraseSetsASector) {
    Opened o(level(2));
    ASSERT_TRUE(o.request(0x41, 4, 0, 0x5000, 0, nullptr));
    // Request 3 announces three bytes, yet four are written below; the fourth must leave the
    // erased 0xFF at 0x5003 as it was.
    ASSERT_TRUE(o.request(0x41, 3, 3, 0, 0, nullptr));
    const std::vector<std::byte> data{std::byte{9}, std::byte{8}, std::byte{7}, std::byte{6}};
    EXPECT_EQ(o.file->write(data).status, kernel::STATUS_SUCCESS);
    EXPECT_EQ(o.m->memory(0x5000, 4), (Bytes{9, 8, 7, 0xFF})) << "one byte more than announced";
    // Zeros first, so that the erase has something visible to change. Request 5 takes a sector
    // number, not an address: sector 6 of 4096 bytes starts at 0x6000.
    o.m->setMemory(0x6000, Bytes(8, 0));
    ASSERT_TRUE(o.request(0x41, 5, 6, 0, 0, nullptr));
    EXPECT_EQ(o.m->memory(0x6000, 4096), Bytes(4096, 0xFF));
    EXPECT_EQ(o.m->memory(0x5000, 1), Bytes{9}) << "sector 5 kept";
}

TEST(SimulatedCalibrationModule, AnswersOnlyTheRequestsAndTypesOfItsLevel) {
    struct Case {
        int level;
        std::uint8_t type, request;
        std::uint16_t value, index, length;
        bool answered;
    };
    // The levels differ in recipient as well as in requests: request 4 is answered at level 1 only
    // with type 0x40 and at level 2 only with 0x41. Request 48 is refused at level 2 and answered
    // at level 3.
    for (const Case c : {Case{1, 0x40, 4, 0, 0, 0, true}, Case{1, 0x41, 4, 0, 0, 0, false},
                         Case{1, 0xC1, 16, 0, 0, 26, false}, Case{2, 0x40, 4, 0, 0, 0, false},
                         Case{2, 0x41, 4, 0, 0, 0, true}, Case{2, 0xC1, 16, 0, 0, 26, true},
                         Case{2, 0xC1, 48, 0, 1, 4, false}, Case{3, 0xC1, 48, 0, 1, 4, true},
                         Case{3, 0xC1, 49, 1, 0, 1, true}, Case{3, 0xC1, 17, 3, 0, 3, false}}) {
        // A fresh module for each case, so that a refused request cannot affect the next one.
        Opened o(level(c.level));
        std::vector<std::uint8_t> buffer(32);
        EXPECT_EQ(o.request(c.type, c.request, c.value, c.index, c.length, buffer.data()),
                  c.answered)
            << "level " << c.level << " type " << int(c.type) << " request " << int(c.request);
    }
}

TEST(SimulatedCalibrationModule, SensorsAreSentBigEndian) {
    Opened o(level(3));
    // Both words go out highest byte first, 0x41C80000 as 41 C8 00 00, the reverse of the byte
    // order used in the module's memory.
    o.m->setClimate(0x41C80000, 0x42480000);
    std::uint8_t b[8] = {};
    ASSERT_TRUE(o.request(0xC1, 18, 0, 0, 8, b));
    EXPECT_EQ(Bytes(b, b + 8), (Bytes{0x41, 0xC8, 0, 0, 0x42, 0x48, 0, 0}));
}

} // namespace
