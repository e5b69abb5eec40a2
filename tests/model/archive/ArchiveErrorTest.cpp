/*
 * Feeds damaged or exhausted archives to the archive's read calls and checks that each failure
 * surfaces as a CArchiveException with the expected cause. Every row of the case table runs twice:
 * first over a memory block, whose size is known, then over a stream that cannot tell how much is
 * left. CauseOf turns a thrown exception into a plain value, so both runs compare against the same
 * number. Further tests cover calls made in the wrong direction, an output stream that fails, and
 * the text carried by the exception.
 */
#include "model/archive/Archive.h"
#include "tests/model/archive/HexBytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <istream>
#include <streambuf>

namespace {

// A stream that cannot seek, so the archive cannot know how much is left.
class UnseekableBuffer : public std::streambuf {
public:
    // The get area points into the member's own copy, so the bytes live as long as the buffer. No
    // seek function is overridden, and the std::streambuf defaults report failure, which is what
    // makes the stream unseekable.
    explicit UnseekableBuffer(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {
        char* begin = reinterpret_cast<char*>(m_bytes.data());
        setg(begin, begin, begin + m_bytes.size());
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Yields none when the action throws nothing. Other exception types pass through and fail the
// test.
int CauseOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CArchiveException& e) {
        return e.GetCause();
    }
    return CArchiveException::none;
}

struct BadInputCase {
    const char* name;
    const char* bytes;
    std::function<void(CArchive&)> read;
    int cause;
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, RaisesTheArchiveErrorOnKnownAndUnknownStreamSizes) {
    const auto& c = GetParam();
    const auto bytes = Hex(c.bytes);

    CArchive memory(bytes.data(), bytes.size());
    EXPECT_EQ(CauseOf([&] { c.read(memory); }), c.cause) << "memory";

    UnseekableBuffer buffer(bytes);
    std::istream stream(&buffer);
    CArchive unsized(stream);
    ASSERT_FALSE(unsized.RemainingBytes().has_value());
    EXPECT_EQ(CauseOf([&] { c.read(unsized); }), c.cause) << "unseekable";
}

const auto eof = CArchiveException::endOfFile;

// Multi-byte values are little-endian. In string_without_its_end the prefix 0A promises 10
// characters and 3 follow; in wide_string_odd_bytes a count of 2 needs 4 bytes and 3 are there.
INSTANTIATE_TEST_SUITE_P(
    Archive, BadInput,
    ::testing::Values(
        BadInputCase{"int32_short", "01 02 03", [](CArchive& a) { a.ReadInt32(); }, eof},
        BadInputCase{"double_short", "00 00 00 00 00 00 F0", [](CArchive& a) { a.ReadDouble(); },
                     eof},
        BadInputCase{"word_empty", "", [](CArchive& a) { a.ReadWord(); }, eof},
        BadInputCase{"byte_flag_empty", "", [](CArchive& a) { a.ReadByteFlag(); }, eof},
        BadInputCase{"time_marker_without_seconds", "0A 00 00 80 01 02 03",
                     [](CArchive& a) { a.ReadTime(); }, eof},
        BadInputCase{"count_escape_without_count", "FF FF 01", [](CArchive& a) { a.ReadCount(); },
                     eof},
        BadInputCase{"text_block_short", "41 42", [](CArchive& a) { a.ReadTextBlock(200); }, eof},
        BadInputCase{"string_without_its_end", "0A 61 62 63", [](CArchive& a) { a.ReadString(); },
                     eof},
        BadInputCase{"string_prefix_cut", "FF FF", [](CArchive& a) { a.ReadString(); }, eof},
        BadInputCase{"string_of_4g_characters", "FF FF FF FF FF FF FF 61",
                     [](CArchive& a) { a.ReadString(); }, eof},
        BadInputCase{"wide_string_odd_bytes", "FF FE FF 02 61 00 62",
                     [](CArchive& a) { a.ReadString(); }, eof},
        BadInputCase{"wide_string_of_4g_characters", "FF FE FF FF FF FF FF FF FF FF 61 00",
                     [](CArchive& a) { a.ReadString(); }, eof},
        BadInputCase{"wide_marker_twice", "FF FE FF FF FE FF 01 61 00",
                     [](CArchive& a) { a.ReadString(); }, CArchiveException::badCount},
        BadInputCase{"bad_schema", "09 00 00 00",
                     [](CArchive& a) {
                         a.ReadSchema({1, 2});
                     },
                     CArchiveException::badSchema}),
    [](const auto& info) { return std::string(info.param.name); });

// The loading archive holds exactly four bytes, so the last read succeeds only if the refused
// writes left the position alone.
TEST(ArchiveDirection, ReadingAStoringArchiveAndWritingALoadingOneAreRefused) {
    std::vector<std::uint8_t> out;
    CArchive storing(out);
    EXPECT_EQ(CauseOf([&] { storing.ReadInt32(); }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { storing.ReadString(); }), CArchiveException::writeOnly);
    EXPECT_TRUE(out.empty());

    const auto bytes = Hex("00 00 00 00");
    CArchive loading(bytes.data(), bytes.size());
    EXPECT_EQ(CauseOf([&] { loading.WriteInt32(1); }), CArchiveException::readOnly);
    EXPECT_EQ(CauseOf([&] { loading.WriteString("x"); }), CArchiveException::readOnly);
    EXPECT_EQ(CauseOf([&] { loading.WriteCount(3); }), CArchiveException::readOnly);
    EXPECT_EQ(loading.ReadInt32(), 0);
}

TEST(ArchiveDirection, FailingOutputStreamIsReportedNotTakenAsWritten) {
    // A stream built on a null buffer has badbit set from the start, so nothing can be written to
    // it.
    std::ostream broken(nullptr);
    CArchive ar(broken);
    EXPECT_EQ(CauseOf([&] { ar.WriteInt32(5); }), CArchiveException::genericException);
}

TEST(ArchiveErrorText, NamesCauseAndArchive) {
    const CArchiveException e(CArchiveException::endOfFile);
    EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
    EXPECT_NE(std::string(e.what()).find("end of file"), std::string::npos) << e.what();
}

} // namespace
