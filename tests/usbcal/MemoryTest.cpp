// Module memory: chunks, padding, the block cache and the range checks.
#include "tests/usbcal/UsbcalPeer.h"

using namespace usbcaltest;

namespace {

// Runs the module memory calls against a simulated module and compares three things: the status,
// the traffic the module logged, and the bytes left in its memory or in the caller's buffer. Tests
// that need a module build a Started, which plugs one in, fills its memory with a pattern, starts
// the peer and clears the log last, so the log holds only what the call under test caused. Bulk
// byte counts tell a cached read from one that went to the module.
constexpr int kSetAddress = 4, kReadChunk = 2, kWriteChunk = 3, kErase = 5;

// The memory requests a module received since the log was cleared.
std::vector<Request> memoryRequests(const sim::CalibrationModule& m) {
    // Codes 2 to 5 are the four constants above. Other vendor requests, such as switch state (1),
    // are dropped, and the order of arrival is kept because the tests compare sequences.
    std::vector<Request> out;
    for (const Request& r : vendorRequests(m))
        if (r.request >= 2 && r.request <= 5)
            out.push_back(r);
    return out;
}

// The memory is filled up to 0x40000, the 262144 bytes that ReadModule returns. Clearing the log
// has to come after start(), or start-up traffic would show up in the comparisons.
struct Started {
    explicit Started(Identity id) {
        m = p.plug(std::move(id));
        m->setMemory(0, addressPattern(0, 0x40000));
        p.start();
        m->clearLog();
    }
    UsbcalPeer p;
    // Comes from plug() and is not deleted here; use it only while p is alive.
    sim::CalibrationModule* m;
};

struct ReadCase {
    const char* name;
    Identity id;
    unsigned length, offset;
    // The fields of a request are type, code, value, index and length. Set-address carries the
    // high 16 bits of the address in value and the low 16 in index; a chunk request carries its
    // byte count in value.
    std::vector<Request> requests;
    friend void PrintTo(const ReadCase& c, std::ostream* o) { *o << c.name; }
};

class BlockReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BlockReads, FetchWholeAlignedBlocksOnceAndCopyTheRange) {
    const ReadCase& c = GetParam();
    Started s(c.id);
    // One guard byte on each side of the range: the read starts at buffer[1], so a write too early
    // or too long changes a 0xA5.
    Bytes buffer(c.length + 2, 0xA5);
    EXPECT_EQ(ReadModuleData(buffer.data() + 1, 0, c.length, c.offset), 0);
    EXPECT_EQ(memoryRequests(*s.m), c.requests);
    const Bytes expected = addressPattern(c.offset, c.length);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin() + 1));
    EXPECT_EQ(buffer.front(), 0xA5);
    EXPECT_EQ(buffer.back(), 0xA5) << "nothing written past the range";
    // The same range again comes from the cache: no traffic at all.
    s.m->clearLog();
    Bytes again(c.length);
    EXPECT_EQ(ReadModuleData(again.data(), 0, c.length, c.offset), 0);
    // Looks at the full log, not just codes 2 to 5, so a cached read may send no request of
    // another kind either.
    EXPECT_TRUE(s.m->requests().empty());
    EXPECT_EQ(s.m->bulkInBytes(), 0u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), again.begin()));
}

// Blocks are 1024 bytes on level one and 4096 on levels two and three. Ten bytes from 4090 end at
// 4099: level two fetches blocks 0 and 4096, level one 3072 and 4096. Three bytes from 0x10FFE end
// at 0x11000, so blocks 0x10000 and 0x11000 are fetched, both with a high word of 1.
INSTANTIATE_TEST_SUITE_P(Cases, BlockReads,
                         ::testing::Values(ReadCase{"LevelTwoAcrossABlockEdge",
                                                    levelTwo(),
                                                    10,
                                                    4090,
                                                    {{0x41, kSetAddress, 0, 0, 0},
                                                     {0x41, kReadChunk, 4096, 0, 0},
                                                     {0x41, kSetAddress, 0, 4096, 0},
                                                     {0x41, kReadChunk, 4096, 0, 0}}},
                                           ReadCase{"LevelOneAcrossABlockEdge",
                                                    levelOne(),
                                                    10,
                                                    4090,
                                                    {{0x40, kSetAddress, 0, 3072, 0},
                                                     {0x40, kReadChunk, 1024, 0, 0},
                                                     {0x40, kSetAddress, 0, 4096, 0},
                                                     {0x40, kReadChunk, 1024, 0, 0}}},
                                           ReadCase{"LevelThreeAboveSixtyFourKilobytes",
                                                    levelThree(),
                                                    3,
                                                    0x10FFE,
                                                    {{0x41, kSetAddress, 1, 0x0000, 0},
                                                     {0x41, kReadChunk, 4096, 0, 0},
                                                     {0x41, kSetAddress, 1, 0x1000, 0},
                                                     {0x41, kReadChunk, 4096, 0, 0}}},
                                           ReadCase{"InsideOneBlock",
                                                    levelTwo(),
                                                    100,
                                                    8200,
                                                    {{0x41, kSetAddress, 0, 8192, 0},
                                                     {0x41, kReadChunk, 4096, 0, 0}}}),
                         [](const auto& info) { return info.param.name; });

TEST(ModuleMemory, ReadModuleAndReadModule1KFillTheirSizes) {
    Started s(levelTwo());
    Bytes all(262144 + 1, 0xA5), first(1024 + 1, 0xA5);
    EXPECT_EQ(ReadModule(all.data(), 0, 0), 0);
    // Runs second, when its 1024 bytes are already cached; fetching them again would lift the bulk
    // count above 262144.
    EXPECT_EQ(ReadModule1K(first.data(), 0, 0), 0);
    const Bytes expected = addressPattern(0, 262144);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), all.begin()));
    EXPECT_TRUE(std::equal(first.begin(), first.end() - 1, expected.begin()));
    EXPECT_EQ(all.back(), 0xA5);
    EXPECT_EQ(first.back(), 0xA5);
    EXPECT_EQ(s.m->bulkInBytes(), 262144u) << "the 1 KiB read came from the cache";
}

TEST(ModuleMemory, AReadOfLengthZeroMovesNothing) {
    Started s(levelTwo());
    unsigned char b = 0xA5;
    EXPECT_EQ(ReadModuleData(&b, 0, 0, 100), 0);
    EXPECT_EQ(b, 0xA5);
    EXPECT_TRUE(s.m->requests().empty());
}

struct WriteCase {
    const char* name;
    Identity id;
    unsigned length;
    // In bytes, padding included, as each write request carries them in its value.
    std::vector<int> chunks; // WriteChunk lengths
    friend void PrintTo(const WriteCase& c, std::ostream* o) { *o << c.name; }
};

class ChunkedWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ChunkedWrites, CoverWholeChunksOnLevelTwoAndThree) {
    const WriteCase& c = GetParam();
    Started s(c.id);
    // Not a multiple of 4096, so the chunks are seen to start at the write address itself: 100
    // bytes on level two cover 0x20010 up to 0x21010.
    const std::uint32_t at = 0x20010;
    const Bytes data = addressPattern(0x7000, c.length);
    EXPECT_EQ(WriteModuleData(data.data(), 0, c.length, at), 0);
    std::vector<int> chunks;
    for (const Request& r : memoryRequests(*s.m))
        if (r.request == kWriteChunk)
            chunks.push_back(r.value);
    EXPECT_EQ(chunks, c.chunks);
    int written = 0;
    for (int n : c.chunks)
        written += n;
    EXPECT_EQ(s.m->bulkOutBytes(), static_cast<std::size_t>(written));
    EXPECT_EQ(s.m->memory(at, c.length), data);
    // After the data: 0xFF up to the chunk's end, then what was there before.
    const std::size_t pad = static_cast<std::size_t>(written) - c.length;
    EXPECT_EQ(s.m->memory(at + c.length, pad), Bytes(pad, 0xFF));
    EXPECT_EQ(s.m->memory(at + static_cast<std::size_t>(written), 4),
              addressPattern(at + static_cast<std::size_t>(written), 4));
}

// Levels two and three round up to whole 4096-byte chunks. Level one sends the exact length, split
// at 32768: 40000 becomes 32768 and 7232.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkedWrites,
    ::testing::Values(WriteCase{"LevelTwoHundredBytes", levelTwo(), 100, {4096}},
                      WriteCase{"LevelOneHundredBytes", levelOne(), 100, {100}},
                      WriteCase{"LevelTwoFiveThousand", levelTwo(), 5000, {4096, 4096}},
                      WriteCase{"LevelThreeExactChunk", levelThree(), 4096, {4096}},
                      WriteCase{"LevelOneBeyondOneChunk", levelOne(), 40000, {32768, 7232}}),
    [](const auto& info) { return info.param.name; });

TEST(ModuleMemory, WriteAndEraseEmptyTheCache) {
    Started s(levelTwo());
    Bytes b(16);
    // Fills the cache with the block at 0x9000; without this the later fetch would not show that
    // the write emptied it.
    ASSERT_EQ(ReadModuleData(b.data(), 0, 16, 0x9000), 0);
    const Bytes data(16, 0x3C);
    ASSERT_EQ(WriteModuleData(data.data(), 0, 16, 0x9000), 0);
    s.m->clearLog();
    ASSERT_EQ(ReadModuleData(b.data(), 0, 16, 0x9000), 0);
    EXPECT_EQ(s.m->bulkInBytes(), 4096u) << "read from the module again";
    EXPECT_EQ(b, data);

    // Sector 9 starts at 9 * 4096 = 0x9000, the block just cached again by the read above.
    EXPECT_EQ(EraseSector(9, 0, 0), 0);
    s.m->clearLog();
    ASSERT_EQ(ReadModuleData(b.data(), 0, 16, 0x9000), 0);
    EXPECT_EQ(s.m->bulkInBytes(), 4096u);
    EXPECT_EQ(b, Bytes(16, 0xFF));
}

TEST(ModuleMemory, EraseTakesTheLowEightBitsOfTheSector) {
    Started s(levelTwo());
    // 257 is 0x101, and its low eight bits are 1, so bytes 4096 to 8191 are erased. The checks
    // below also read the four bytes on either side of that sector.
    EXPECT_EQ(EraseSector(257, 0, 0), 0);
    EXPECT_EQ(memoryRequests(*s.m), (std::vector<Request>{{0x41, kErase, 1, 0, 0}}));
    EXPECT_EQ(s.m->memory(4096, 4096), Bytes(4096, 0xFF));
    EXPECT_EQ(s.m->memory(0x2000, 4), addressPattern(0x2000, 4)) << "the next sector is kept";
    EXPECT_EQ(s.m->memory(0x0FFC, 4), addressPattern(0x0FFC, 4)) << "the one before too";
}

TEST(ModuleMemory, ALevelOneEraseUsesTheDeviceRequestType) {
    Started s(levelOne());
    EXPECT_EQ(EraseSector(3, 0, 0), 0);
    // Level one addresses the device (0x40) where level two addresses the interface (0x41); the
    // sector number travels in value in both.
    EXPECT_EQ(memoryRequests(*s.m), (std::vector<Request>{{0x40, kErase, 3, 0, 0}}));
}

TEST(ModuleMemory, EarlyRevisionsPauseAfterAWrite) {
    struct Case {
        std::uint16_t revision;
        bool pauses;
    };
    for (const Case c : {Case{0x0209, true}, Case{0x0210, false}}) {
        Started s(generation(2, c.revision, 2));
        const Bytes data(8, 1);
        // A steady clock, so a change of the system time cannot distort the measured pause.
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(WriteModuleData(data.data(), 0, 8, 0x8000), 0);
        const auto took = std::chrono::steady_clock::now() - t0;
        if (c.pauses) {
            // Only a lower limit is checked, as a busy machine can stretch the time without bound.
            EXPECT_GE(took, std::chrono::microseconds(4000)) << std::hex << c.revision;
        }
    }
}

TEST(ModuleMemory, IsDataInThisBlockLooksForAnyByteOtherThanFF) {
    Bytes block(4096, 0xFF);
    EXPECT_EQ(IsDataInThisBlock(block.data(), 4096), 0);
    EXPECT_EQ(IsDataInThisBlock(block.data(), 0), 0);
    // First, middle and last byte, so a scan that stops early or starts late is noticed.
    for (std::size_t at : {std::size_t{0}, std::size_t{2047}, std::size_t{4095}}) {
        Bytes b = block;
        b[at] = 0xFE;
        EXPECT_EQ(IsDataInThisBlock(b.data(), 4096), 1) << at;
        // A length of at ends just before the changed byte: for 2047 the bytes 0 to 2046 are read,
        // all 0xFF. For 0 nothing is read.
        EXPECT_EQ(IsDataInThisBlock(b.data(), static_cast<unsigned>(at)), 0)
            << "only the bytes given are read";
    }
}

} // namespace
