#include "platform/compound/CompoundFile.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace velloran::compound;

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

// Sizes on both sides of the mini-stream cut-off (4096) and the sector size (512), and one
// that needs more than one sector-allocation sector.
TEST(CompoundFile, StreamRoundTripsAtEverySize) {
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{4095},
          std::size_t{4096}, std::size_t{4097}, std::size_t{70000}, std::size_t{9000000}}) {
        SCOPED_TRACE(size);
        const std::string contents = Pattern(size);
        const std::string file = writeSingleStream("Contents", contents);
        ASSERT_TRUE(isCompoundFile(file));
        const StreamRead read = readRootStream(file, "Contents");
        ASSERT_TRUE(read.bytes.has_value()) << read.error;
        EXPECT_TRUE(*read.bytes == contents);
    }
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Whether the view's bytes lie inside file's own memory.
bool Inside(const StreamView& view, const std::string& file) {
    const auto at = reinterpret_cast<std::uintptr_t>(view.bytes->data());
    const auto begin = reinterpret_cast<std::uintptr_t>(file.data());
    return at >= begin && at + view.bytes->size() <= begin + file.size();
}

// The view gives the stream's bytes at every size: from inside the file where the sectors
// follow each other, from its own copy for the mini-stream below 4096 bytes.
TEST(CompoundFile, ViewGivesTheStreamWithoutACopyWhereItLiesInOneRun) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                             std::size_t{70000}, std::size_t{9000000}}) {
        SCOPED_TRACE(size);
        const std::string contents = Pattern(size);
        const std::string file = writeSingleStream("Contents", contents);
        StreamView view = viewRootStream(file, "Contents");
        ASSERT_TRUE(view.bytes.has_value()) << view.error;
        EXPECT_TRUE(*view.bytes == contents);
        if (size >= 4096) {
            EXPECT_TRUE(Inside(view, file));
            EXPECT_EQ(view.held, nullptr);
        } else if (size > 0) {
            EXPECT_NE(view.held, nullptr);
        }
        // Moved, the view still shows the same bytes.
        const StreamView moved = std::move(view);
        EXPECT_TRUE(*moved.bytes == contents);
    }
}

// A stream whose sectors are out of order in the file (two swapped, the chain mended) reads
// the same through a copy.
TEST(CompoundFile, ViewOfAScatteredStreamIsACopyOfTheSameBytes) {
    const std::string contents = Pattern(20000);
    std::string file = writeSingleStream("Contents", contents);
    // Version 3 layout: 512-byte sectors, sector n at 512 * (n + 1); the first FAT sector is
    // named at 0x4C, the directory's first sector at 0x30; the stream's entry is the second
    // directory entry (128 bytes each), its first sector at offset 0x74 of the entry.
    ASSERT_EQ(Le32(file, 0x1E) & 0xFFFF, 9u);
    const auto sector = [](std::uint32_t n) { return std::size_t{512} * (n + 1); };
    const std::size_t fat = sector(Le32(file, 0x4C));
    const std::size_t entry = sector(Le32(file, 0x30)) + 128;
    const std::uint32_t s0 = Le32(file, entry + 0x74);
    for (std::uint32_t k = 0; k < 4; ++k)
        ASSERT_EQ(Le32(file, fat + 4 * (s0 + k)), s0 + k + 1) << "chain not in one run";
    // Swap the second and the third sector and lead the chain s0, s0 + 2, s0 + 1, s0 + 3.
    std::string second = file.substr(sector(s0 + 1), 512);
    std::memmove(&file[sector(s0 + 1)], &file[sector(s0 + 2)], 512);
    std::memcpy(&file[sector(s0 + 2)], second.data(), 512);
    PutLe32(file, fat + 4 * s0, s0 + 2);
    PutLe32(file, fat + 4 * (s0 + 2), s0 + 1);
    PutLe32(file, fat + 4 * (s0 + 1), s0 + 3);

    const StreamView view = viewRootStream(file, "Contents");
    ASSERT_TRUE(view.bytes.has_value()) << view.error;
    EXPECT_FALSE(Inside(view, file));
    EXPECT_NE(view.held, nullptr);
    EXPECT_TRUE(*view.bytes == contents);
}

TEST(CompoundFile, SignatureIsTheEightBytesOfTheFormat) {
    const std::string file = writeSingleStream("Contents", "abc");
    EXPECT_EQ(file.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_FALSE(isCompoundFile("QRVLumexE7.0106"));
    EXPECT_FALSE(isCompoundFile(std::string("\xD0\xCF\x11", 3)));
}

TEST(CompoundFile, MissingStreamIsReportedNotThrown) {
    const std::string file = writeSingleStream("Other", "abc");
    const StreamRead read = readRootStream(file, "Contents");
    EXPECT_FALSE(read.bytes.has_value());
    EXPECT_NE(read.error.find("Contents"), std::string::npos);
}

// A cut file and one with damaged sector chains either fail or give bytes no longer than
// the file; nothing crashes and nothing is allocated beyond the file's size.
TEST(CompoundFile, DamagedFilesFailCleanly) {
    const std::string good = writeSingleStream("Contents", Pattern(20000));
    for (std::size_t cut : {std::size_t{8}, std::size_t{100}, std::size_t{511}, std::size_t{512},
                            std::size_t{1536}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        const StreamRead read = readRootStream(good.substr(0, cut), "Contents");
        if (read.bytes) {
            EXPECT_LE(read.bytes->size(), cut);
        } else {
            EXPECT_FALSE(read.error.empty());
        }
    }
    std::string damaged = good;
    for (std::size_t i = 0x4C; i < 0x200 && i < damaged.size(); ++i)
        damaged[i] = '\xFF'; // the sector-allocation table's sectors
    const StreamRead read = readRootStream(damaged, "Contents");
    if (read.bytes) {
        EXPECT_LE(read.bytes->size(), damaged.size());
    }
}

TEST(CompoundFile, BareBytesAreNoCompoundFile) {
    const StreamRead read = readRootStream("QRVLumexE7.0106", "Contents");
    EXPECT_FALSE(read.bytes.has_value());
}

} // namespace
