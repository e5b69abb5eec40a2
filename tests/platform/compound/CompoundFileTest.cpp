#include "platform/compound/CompoundFile.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// A file whose stream has its second and third sector swapped, the chain mended: the same
// stream, no longer in one run.
void MakeScattered(const std::string& contents, std::string& file) {
    file = writeSingleStream("Contents", contents);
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
}

// A stream whose sectors are out of order in the file reads the same through a copy.
TEST(CompoundFile, ViewOfAScatteredStreamIsACopyOfTheSameBytes) {
    const std::string contents = Pattern(20000);
    std::string file;
    ASSERT_NO_FATAL_FAILURE(MakeScattered(contents, file));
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

// A sink holding the file in memory as it is written, gaps as zeros; it refuses every write
// from refuseAt bytes written on.
class MemorySink final : public FileSink {
public:
    explicit MemorySink(std::size_t refuseAt = std::string::npos) : refuseAt_(refuseAt) {}
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
        if (written_ + size > refuseAt_)
            return false;
        written_ += size;
        if (bytes.size() < offset + size)
            bytes.resize(offset + size, '\0');
        std::memcpy(&bytes[offset], data, size);
        largest = std::max(largest, size);
        return true;
    }
    std::string bytes;
    std::size_t largest = 0; // the largest single write
private:
    std::size_t refuseAt_;
    std::size_t written_ = 0;
};

// The stream's bytes handed over in pieces of 1 to 1 MB, as the setup files' writer does.
void Produce(const std::string& contents, const StreamWrite& write) {
    const std::size_t pieces[] = {1, 7, 4096, 100000, std::size_t{1} << 20};
    std::size_t done = 0;
    for (std::size_t k = 0; done < contents.size(); ++k) {
        const std::size_t n = std::min(pieces[k % 5], contents.size() - done);
        write(contents.data() + done, n);
        done += n;
    }
}

// Written as it is made, the file is the one made in memory, byte for byte, at every size;
// the stream's large pieces reach the sink as they are.
TEST(CompoundFile, AFileWrittenAsItIsMadeIsTheFileMadeInMemory) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                             std::size_t{4097}, std::size_t{70000}, std::size_t{9000000}}) {
        SCOPED_TRACE(size);
        const std::string contents = Pattern(size);
        MemorySink sink;
        writeSingleStream("Contents", [&](const StreamWrite& w) { Produce(contents, w); }, sink);
        const std::string inMemory = writeSingleStream("Contents", contents);
        ASSERT_EQ(sink.bytes.size(), inMemory.size());
        EXPECT_TRUE(sink.bytes == inMemory);
        if (size == 9000000) {
            EXPECT_GE(sink.largest, std::size_t{1} << 20);
        }
    }
}

// A sink that refuses a write ends the writing: the write that was being made throws, and
// nothing more is asked of the producer.
TEST(CompoundFile, ASinkThatRefusesEndsTheWriting) {
    for (std::size_t refuseAt : {std::size_t{0}, std::size_t{600}, std::size_t{70000}}) {
        SCOPED_TRACE(refuseAt);
        MemorySink sink(refuseAt);
        std::size_t made = 0;
        const std::string piece(65536, 'p');
        EXPECT_THROW(writeSingleStream("Contents",
                                       [&](const StreamWrite& write) {
                                           for (int i = 0; i < 100; ++i, ++made)
                                               write(piece.data(), piece.size());
                                       },
                                       sink),
                     std::runtime_error);
        EXPECT_LT(made, 100u);
    }
}

// Everything a reader gives, read through the file in pieces of `piece` bytes.
std::string ReadAll(RootStreamReader& reader, std::size_t piece) {
    std::string out;
    std::vector<char> buffer(piece);
    EXPECT_EQ(reader.remaining(), reader.size());
    while (const std::size_t n = reader.read(buffer.data(), buffer.size())) {
        out.append(buffer.data(), n);
        EXPECT_EQ(reader.remaining(), reader.size() - out.size());
    }
    return out;
}

// Read from the file in pieces, in one run or scattered, the stream is the one written.
TEST(CompoundFile, AReaderOfTheFileGivesTheStreamInPieces) {
    for (std::size_t size : {std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                             std::size_t{70000}, std::size_t{9000000}}) {
        const std::string contents = Pattern(size);
        std::istringstream file(writeSingleStream("Contents", contents));
        for (std::size_t piece : {std::size_t{3}, std::size_t{4096}, std::size_t{1} << 20}) {
            SCOPED_TRACE(::testing::Message() << "size " << size << ", piece " << piece);
            RootStreamReader reader(file, "Contents");
            ASSERT_EQ(reader.error(), "");
            ASSERT_EQ(reader.size(), size);
            EXPECT_TRUE(ReadAll(reader, piece) == contents);
        }
    }
    const std::string contents = Pattern(20000);
    std::string scattered;
    ASSERT_NO_FATAL_FAILURE(MakeScattered(contents, scattered));
    std::istringstream file(scattered);
    RootStreamReader reader(file, "Contents");
    ASSERT_EQ(reader.error(), "");
    EXPECT_TRUE(ReadAll(reader, 1000) == contents);
}

// The reader refuses exactly what the view refuses, with the same error, before it gives a
// byte: cut files, damaged tables and entries, a chain leading out of the file, no stream.
TEST(CompoundFile, AReaderRefusesWhatTheViewRefuses) {
    const std::string good = writeSingleStream("Contents", Pattern(20000));
    std::vector<std::pair<std::string, std::string>> files = {
        {"empty", ""},
        {"bare", "QRVLumexE7.0106"},
        {"no stream", writeSingleStream("Other", "abc")},
        {"small stream", writeSingleStream("Contents", "abc")},
        {"empty stream", writeSingleStream("Contents", "")},
    };
    for (std::size_t cut : {std::size_t{8}, std::size_t{100}, std::size_t{511}, std::size_t{512},
                            std::size_t{1536}, std::size_t{4096}, good.size() / 2,
                            good.size() - 1})
        files.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
    std::string tables = good;
    for (std::size_t i = 0x4C; i < 0x200; ++i)
        tables[i] = '\xFF';
    files.emplace_back("allocation tables", tables);
    // The stream's entry: size beyond the file, first sector beyond the file.
    const std::size_t entry = 512 * (Le32(good, 0x30) + 1) + 128;
    std::string longer = good;
    PutLe32(longer, entry + 0x78, 0x7FFFFFFF);
    files.emplace_back("size beyond the file", longer);
    std::string outside = good;
    PutLe32(outside, entry + 0x74, 0x00FFFFFF);
    files.emplace_back("first sector beyond the file", outside);
    // The stream's chain leading to a sector past the file's end.
    const std::size_t fat = 512 * (Le32(good, 0x4C) + 1);
    const std::uint32_t s0 = Le32(good, entry + 0x74);
    std::string chain = good;
    PutLe32(chain, fat + 4 * (s0 + 5), 100);
    files.emplace_back("chain out of the file", chain);

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const StreamView view = viewRootStream(bytes, "Contents");
        std::istringstream file(bytes);
        RootStreamReader reader(file, "Contents");
        EXPECT_EQ(reader.error(), view.error);
        if (view.bytes) {
            EXPECT_TRUE(ReadAll(reader, 777) == std::string(*view.bytes));
        } else {
            EXPECT_EQ(reader.size(), 0u);
            char c;
            EXPECT_THROW(reader.read(&c, 1), std::runtime_error);
        }
    }
}

} // namespace
