#include "platform/compound/CompoundFile.h"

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
