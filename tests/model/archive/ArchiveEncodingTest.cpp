/*
 * Pins the byte layout of CArchive: how values look when written, and what reading returns,
 * including for forms no test here writes, such as wide strings and times of one int32. The two
 * parameterized suites write a value into a vector, compare it with hand-written hex and read the
 * same bytes back. The plain tests feed hex straight to a reader, or compare memory archives with
 * stream archives. Writing archives go out of scope before their bytes are examined, and reads
 * follow the order of the writes, because the encoding carries no field names or types.
 */
#include "model/archive/Archive.h"
#include "tests/model/archive/HexBytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace {

// One row of the table below. The write and check functions must mirror each other call for call:
// a check that reads less than was written fails on the position even if its values are right.
struct PrimitiveCase {
    const char* name;
    std::function<void(CArchive&)> write;
    std::string bytes;                    // expected encoding
    std::function<void(CArchive&)> check; // reads back and checks
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PrimitiveCase. Without it a failing case would be printed as a dump of the struct's raw
// bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveEncoding : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveEncoding, WritesExactBytesAndReadsThemBack) {
    const PrimitiveCase& c = GetParam();
    std::vector<std::uint8_t> out;
    {
        // No Flush is called here, so the test also requires that every byte has reached out by
        // the time the archive is destroyed.
        CArchive ar(out);
        c.write(ar);
    }
    // The whole vector is compared, so extra bytes behind the right ones fail as well.
    EXPECT_EQ(out, Hex(c.bytes));

    CArchive in(out.data(), out.size());
    c.check(in);
    // Together these two catch a reader that returns the right value but consumes too few bytes,
    // and they hold position and remaining size to the same count.
    EXPECT_EQ(in.GetPosition(), out.size());
    EXPECT_EQ(in.RemainingBytes(), 0u);
}

// Expected bytes are written out by hand from the little-endian IEEE-754 layouts.
INSTANTIATE_TEST_SUITE_P(
    Archive, PrimitiveEncoding,
    ::testing::Values(
        PrimitiveCase{"int32", [](CArchive& a) { a.WriteInt32(-2); }, "FE FF FF FF",
                      [](CArchive& a) { EXPECT_EQ(a.ReadInt32(), -2); }},
        PrimitiveCase{"int32_min",
                      [](CArchive& a) { a << std::numeric_limits<std::int32_t>::min(); },
                      "00 00 00 80",
                      [](CArchive& a) {
                          // Starts at a value other than the expected one, so an extraction that
                          // stores nothing is noticed.
                          std::int32_t v = 0;
                          a >> v;
                          EXPECT_EQ(v, std::numeric_limits<std::int32_t>::min());
                      }},
        PrimitiveCase{"word", [](CArchive& a) { a.WriteWord(0xABCD); }, "CD AB",
                      [](CArchive& a) { EXPECT_EQ(a.ReadWord(), 0xABCD); }},
        PrimitiveCase{"int16", [](CArchive& a) { a.WriteInt16(-300); }, "D4 FE",
                      [](CArchive& a) { EXPECT_EQ(a.ReadInt16(), -300); }},
        PrimitiveCase{"double_one", [](CArchive& a) { a.WriteDouble(1.0); },
                      "00 00 00 00 00 00 F0 3F",
                      [](CArchive& a) { EXPECT_EQ(a.ReadDouble(), 1.0); }},
        PrimitiveCase{"double_minus_2_5", [](CArchive& a) { a << -2.5; }, "00 00 00 00 00 00 04 C0",
                      [](CArchive& a) {
                          double v = 0;
                          a >> v;
                          EXPECT_EQ(v, -2.5);
                      }},
        PrimitiveCase{"flags",
                      [](CArchive& a) {
                          // The two kinds of flag differ in width: a plain flag takes four bytes
                          // and a byte flag one, which gives the 4 + 4 + 1 + 1 = 10 bytes expected
                          // below.
                          a.WriteFlag(true);
                          a.WriteFlag(false);
                          a.WriteByteFlag(true);
                          a.WriteByteFlag(false);
                      },
                      "01 00 00 00 00 00 00 00 01 00",
                      [](CArchive& a) {
                          EXPECT_TRUE(a.ReadFlag());
                          EXPECT_FALSE(a.ReadFlag());
                          EXPECT_TRUE(a.ReadByteFlag());
                          EXPECT_FALSE(a.ReadByteFlag());
                      }},
        PrimitiveCase{"text_block", [](CArchive& a) { a.WriteTextBlock("AB", 6); },
                      "41 42 00 00 00 00",
                      [](CArchive& a) { EXPECT_EQ(a.ReadTextBlock(6), "AB"); }},
        PrimitiveCase{"text_block_cut_to_keep_terminator",
                      [](CArchive& a) { a.WriteTextBlock("ABCDEF", 4); }, "41 42 43 00",
                      [](CArchive& a) { EXPECT_EQ(a.ReadTextBlock(4), "ABC"); }},
        PrimitiveCase{"byte_block",
                      [](CArchive& a) {
                          // A block has neither count nor terminator, so the reader has to know
                          // its length, and zero bytes inside it are ordinary data.
                          const std::uint8_t raw[] = {0x00, 0xFF, 0x10};
                          a.WriteBlock(raw, sizeof raw);
                      },
                      "00 FF 10",
                      [](CArchive& a) {
                          std::uint8_t raw[3] = {};
                          a.ReadBlock(raw, 3);
                          EXPECT_EQ(std::vector<std::uint8_t>(raw, raw + 3), Hex("00 FF 10"));
                      }},
        PrimitiveCase{"empty_string", [](CArchive& a) { a.WriteString(""); }, "00",
                      [](CArchive& a) { EXPECT_EQ(a.ReadString(), ""); }},
        PrimitiveCase{"string_carries_cp1252_bytes",
                      [](CArchive& a) { a << std::string("\x80\xE9x"); }, "03 80 E9 78",
                      [](CArchive& a) {
                          std::string s;
                          a >> s;
                          EXPECT_EQ(s, "\x80\xE9x");
                      }},
        PrimitiveCase{"time_64", [](CArchive& a) { a.WriteTime(0x123456789); },
                      "0A 00 00 80 89 67 45 23 01 00 00 00",
                      [](CArchive& a) { EXPECT_EQ(a.ReadTime(), 0x123456789); }},
        PrimitiveCase{"time_before_1970", [](CArchive& a) { a.WriteTime(-1); },
                      "0A 00 00 80 FF FF FF FF FF FF FF FF",
                      [](CArchive& a) { EXPECT_EQ(a.ReadTime(), -1); }},
        PrimitiveCase{"count_0", [](CArchive& a) { a.WriteCount(0); }, "00 00",
                      [](CArchive& a) { EXPECT_EQ(a.ReadCount(), 0u); }},
        PrimitiveCase{"count_65534", [](CArchive& a) { a.WriteCount(65534); }, "FE FF",
                      [](CArchive& a) { EXPECT_EQ(a.ReadCount(), 65534u); }},
        PrimitiveCase{"count_65535", [](CArchive& a) { a.WriteCount(65535); }, "FF FF FF FF 00 00",
                      [](CArchive& a) { EXPECT_EQ(a.ReadCount(), 65535u); }},
        PrimitiveCase{"count_70000", [](CArchive& a) { a.WriteCount(70000); }, "FF FF 70 11 01 00",
                      [](CArchive& a) { EXPECT_EQ(a.ReadCount(), 70000u); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A string length and the hex of the length prefix expected for it. The lengths sit on both sides
// of each change of form: one byte up to 254, then FF and a word up to 65533, then FF FF FF and 32
// bits. A word of FFFE is not available as a length, since FF FE FF marks a wide string; that is
// why 65534 already takes the longest form.
struct StringLengthCase {
    std::size_t length;
    std::string prefix;
};

void PrintTo(const StringLengthCase& c, std::ostream* os) {
    *os << c.length << " characters";
}

class StringPrefix : public ::testing::TestWithParam<StringLengthCase> {};

TEST_P(StringPrefix, UsesTheShortestPrefixThatHoldsTheLength) {
    const auto& c = GetParam();
    std::string text(c.length, 'x');
    // Cycling letters instead of one repeated character, so that a lost or displaced character
    // changes the text.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        ar.WriteString(text);
    }
    const auto prefix = Hex(c.prefix);
    // Has to be an ASSERT: the next check forms an iterator prefix.size() bytes into out, which
    // would be invalid if out were shorter.
    ASSERT_EQ(out.size(), prefix.size() + c.length);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + prefix.size()), prefix);

    CArchive in(out.data(), out.size());
    EXPECT_EQ(in.ReadString(), text);
}

INSTANTIATE_TEST_SUITE_P(Archive, StringPrefix,
                         ::testing::Values(StringLengthCase{254, "FE"},
                                           StringLengthCase{255, "FF FF 00"},
                                           StringLengthCase{65533, "FF FD FF"},
                                           StringLengthCase{65534, "FF FF FF FE FF 00 00"},
                                           StringLengthCase{70000, "FF FF FF 70 11 01 00"}),
                         [](const auto& info) { return std::to_string(info.param.length); });

// The 64-bit form starts with the int32 0x8000000A (bytes 0A 00 00 80). Here the first int32 is
// something else, so it is the time itself: 00 CA 9A 3B is 0x3B9ACA00, or 1000000000.
TEST(ArchiveRead, LegacyTimeIsOneInt32AndNothingMoreIsRead) {
    // 1 000 000 000 s, then an int32 7 that must still be there.
    const auto bytes = Hex("00 CA 9A 3B 07 00 00 00");
    CArchive in(bytes.data(), bytes.size());
    EXPECT_EQ(in.ReadTime(), 1000000000);
    EXPECT_EQ(in.GetPosition(), 4u);
    EXPECT_EQ(in.ReadInt32(), 7);

    // All bits set is not the 64-bit marker either; it must be sign-extended to -1, not read as
    // 4294967295.
    const auto negative = Hex("FF FF FF FF");
    CArchive old(negative.data(), negative.size());
    EXPECT_EQ(old.ReadTime(), -1);
}

TEST(ArchiveRead, NonZeroFlagsReadAsTrue) {
    // Three flags: int32 7, int32 0x80000000 and the byte 2. In the second only the top bit is
    // set, so a reader that looked at the low byte alone, or tested for a value above zero, would
    // get it wrong.
    const auto bytes = Hex("07 00 00 00 00 00 00 80 02");
    CArchive in(bytes.data(), bytes.size());
    EXPECT_TRUE(in.ReadFlag());
    EXPECT_TRUE(in.ReadFlag());
    EXPECT_TRUE(in.ReadByteFlag());
}

TEST(ArchiveRead, TextBlockWithoutTerminatorKeepsAllItsBytes) {
    // The first four bytes fill their block with no zero among them, a form WriteTextBlock avoids
    // by cutting the text. In the second block the zero comes first, so the 45 behind it is not
    // part of the text.
    const auto bytes = Hex("41 42 43 44 00 45");
    CArchive in(bytes.data(), bytes.size());
    EXPECT_EQ(in.ReadTextBlock(4), "ABCD");
    EXPECT_EQ(in.ReadTextBlock(2), "");
}

// The length after the marker counts 16-bit units, not characters. In the last row 3 units, D83D
// DE00 007A, give the two characters "?z", because the surrogate pair is replaced as a whole.
TEST(ArchiveRead, WideStringsBecomeWindows1252) {
    struct Case {
        const char* bytes;
        std::string text;
    };
    const Case cases[] = {
        // marker, 3 chars: 'a', U+00E9, U+20AC (euro sign, 0x80 in the code page)
        {"FF FE FF 03 61 00 E9 00 AC 20", "a\xE9\x80"},
        // a character the code page lacks becomes '?'
        {"FF FE FF 02 3A 04 62 00", "?b"},
        {"FF FE FF 00", ""},
        // U+1F600 as a surrogate pair is one character the code page lacks
        {"FF FE FF 03 3D D8 00 DE 7A 00", "?z"},
    };
    for (const auto& c : cases) {
        const auto bytes = Hex(c.bytes);
        CArchive in(bytes.data(), bytes.size());
        EXPECT_EQ(in.ReadString(), c.text) << c.bytes;
        // Shows that the reader consumed two bytes for each unit, even where the resulting text is
        // shorter than the count.
        EXPECT_EQ(in.RemainingBytes(), 0u) << c.bytes;
    }

    // A long wide string: the marker, then the 16-bit length form (300 characters).
    auto bytes = Hex("FF FE FF FF 2C 01");
    // Each ASCII letter as a little-endian 16-bit unit: the letter, then a zero byte. The count 2C
    // 01 above is 0x012C = 300 and must match this loop.
    for (int i = 0; i < 300; ++i) {
        bytes.push_back(static_cast<std::uint8_t>('A' + i % 26));
        bytes.push_back(0);
    }
    CArchive in(bytes.data(), bytes.size());
    const std::string text = in.ReadString();
    // Stops the test before text[299] is indexed in a shorter string.
    ASSERT_EQ(text.size(), 300u);
    EXPECT_EQ(text[0], 'A');
    EXPECT_EQ(text[299], static_cast<char>('A' + 299 % 26));
}

TEST(ArchiveStreams, StdStreamsCarryTheSameBytes) {
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        // A stringstream is both an input and an output stream, so the cast decides whether the
        // archive writes or, further down, reads.
        CArchive ar(static_cast<std::ostream&>(buffer));
        ar.WriteInt32(42);
        ar.WriteString("probe");
        ar.WriteTime(86400);
        ar.Flush();
    }
    std::vector<std::uint8_t> memory;
    {
        CArchive ar(memory);
        ar.WriteInt32(42);
        ar.WriteString("probe");
        ar.WriteTime(86400);
    }
    const std::string written = buffer.str();
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), memory);

    buffer.seekg(0);
    CArchive in(static_cast<std::istream&>(buffer));
    // The size is known for a seekable stream: 4 bytes of int32, 1 + 5 of string and 12 of time
    // make 22.
    EXPECT_EQ(in.RemainingBytes(), memory.size());
    EXPECT_EQ(in.ReadInt32(), 42);
    EXPECT_EQ(in.ReadString(), "probe");
    EXPECT_EQ(in.ReadTime(), 86400);
    EXPECT_EQ(in.RemainingBytes(), 0u);
}

TEST(ArchiveStreams, IstreamRemainingCountsFromWhereTheArchiveStarts) {
    std::istringstream in(std::string("\x01\x02\x03\x04\x05\x06", 6));
    // Two of the six bytes are skipped before the archive exists, so it must report 4 remaining
    // and read 03 04 05 06 as its first int32.
    in.seekg(2);
    CArchive ar(in);
    EXPECT_EQ(ar.RemainingBytes(), 4u);
    EXPECT_EQ(ar.ReadInt32(), 0x06050403);
}

TEST(ArchiveArrays, CountThenElementsAsOneBlock) {
    const std::int32_t values[] = {1, -1};
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        ar.WriteArray(values, 2);
    }
    EXPECT_EQ(out, Hex("02 00 01 00 00 00 FF FF FF FF"));
    CArchive in(out.data(), out.size());
    EXPECT_EQ(in.ReadArray<std::int32_t>(), (std::vector<std::int32_t>{1, -1}));

    // The argument of ReadArray is the largest count accepted. The data holds 2 elements and the
    // limit is 1, so the count itself is refused although all the bytes are there.
    CArchive limited(out.data(), out.size());
    try {
        limited.ReadArray<std::int32_t>(1);
        FAIL() << "count above the limit accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badCount);
    }
    // The count promises 5 elements, or 20 bytes, but only 4 bytes follow. Only the exception type
    // is checked here, not its cause.
    const auto promise = Hex("05 00 01 00 00 00");
    CArchive short_(promise.data(), promise.size());
    EXPECT_THROW(short_.ReadArray<std::int32_t>(), CArchiveException);
}

TEST(ArchiveSchema, AcceptsListedNumbersOnly) {
    const auto bytes = Hex("02 00 00 00 03 00 00 00");
    CArchive in(bytes.data(), bytes.size());
    EXPECT_EQ(in.ReadSchema({1, 2}), 2);
    try {
        // Reads the second int32 of the same archive, which is 3 and not in the list.
        in.ReadSchema({1, 2});
        FAIL() << "schema 3 accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        // The archive was built over memory with no name given, and the exception then carries
        // this text as its file name.
        EXPECT_EQ(e.m_strFileName, "Tamrix Archive Name");
    }
    // CheckSchema is static and applies the same kind of test to a number already in hand, without
    // an archive.
    EXPECT_NO_THROW(CArchive::CheckSchema(1, {1}));
    EXPECT_THROW(CArchive::CheckSchema(0, {1}), CArchiveException);
}

} // namespace

namespace {

// An element of two doubles, to test arrays of structs as well as of plain numbers. Comparison is
// exact, which is right because elements are stored as their bits and nothing is rounded.
struct Pair {
    double re;
    double im;
    bool operator==(const Pair&) const = default;
};

// Arrays read from memory at any alignment and from a stream of known and of unknown size
// give the values written, on both sides of the count form's 0xFFFF cut and of the read
// chunk; what follows the array is read from the right place.
TEST(ArchiveArrays, ElementsReadBackAtEveryAlignmentAndStreamKind) {
    // 0xFFFE is the last count that fits the two-byte form, and 0xFFFF the first to need FF FF and
    // 32 bits. With 0 only the count is written, and the vector's data() may be null.
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4097},
                              std::size_t{0xFFFE}, std::size_t{0xFFFF}, std::size_t{70001}}) {
        std::vector<Pair> pairs(count);
        std::vector<double> doubles(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Values differ from index to index, so elements read from a wrong offset do not
            // compare equal. The + 3 keeps the divisor from being zero.
            pairs[i] = {0.5 + static_cast<double>(i), -1.0 / static_cast<double>(i + 3)};
            doubles[i] = static_cast<double>(i) * 1e-3 - 7.25;
        }
        // Eight skews cover every offset modulo the size of a double. With count 3 and skew 5, the
        // pairs start 1 + 5 + 2 = 8 bytes into shifted, and the doubles at 8 + 48 + 2 = 58, so one
        // pass can meet both an aligned and an unaligned array.
        for (std::size_t skew = 0; skew < 8; ++skew) {
            SCOPED_TRACE(::testing::Message() << "count " << count << ", skew " << skew);
            std::vector<std::uint8_t> bytes;
            {
                CArchive ar(bytes);
                for (std::size_t k = 0; k < skew; ++k)
                    ar.WriteByte(static_cast<std::uint8_t>(0xA0 + k));
                ar.WriteArray(pairs.data(), pairs.size());
                ar.WriteArray(doubles.data(), doubles.size());
                ar.WriteInt32(0x5EC0DE);
            }
            // The archive one byte into a larger buffer, so that the memory reader meets the
            // elements at odd addresses too.
            std::vector<std::uint8_t> shifted{0};
            shifted.insert(shifted.end(), bytes.begin(), bytes.end());
            const std::string text(bytes.begin(), bytes.end());
            std::istringstream seekable(text);
            std::istringstream unseekable(text);
            unseekable.setstate(std::ios::failbit); // tellg answers -1: size unknown
            CArchive fromMemory(shifted.data() + 1, bytes.size());
            CArchive fromStream(seekable);
            // The failbit is still set when the archive takes the stream, and istream::read
            // extracts nothing in that state, so the reads below also require the archive to get
            // past it.
            CArchive fromUnknownSize(unseekable);
            // Guards the setup: if the size were known after all, this archive would only repeat
            // the case of the seekable one.
            ASSERT_FALSE(fromUnknownSize.RemainingBytes().has_value());
            for (CArchive* ar : {&fromMemory, &fromStream, &fromUnknownSize}) {
                for (std::size_t k = 0; k < skew; ++k)
                    ASSERT_EQ(ar->ReadByte(), 0xA0 + k);
                EXPECT_TRUE(ar->ReadArray<Pair>() == pairs);
                EXPECT_TRUE(ar->ReadArray<double>() == doubles);
                EXPECT_EQ(ar->ReadInt32(), 0x5EC0DE);
                // Position counts from where each archive began, so it is the same for all three,
                // even where the stream cannot tell its own position.
                EXPECT_EQ(ar->GetPosition(), bytes.size());
            }
        }
    }
}

// A count that promises more elements than the memory holds is refused before anything
// is consumed, and the bytes behind the count can still be read.
TEST(ArchiveArrays, ShortArrayInMemoryConsumesNothingOfItsElements) {
    // The count 3 needs 12 bytes of elements and only 8 follow.
    const auto bytes = Hex("03 00 01 00 00 00 02 00 00 00");
    CArchive in(bytes.data(), bytes.size());
    EXPECT_THROW(in.ReadArray<std::int32_t>(), CArchiveException);
    // The two bytes are the count, which stays consumed; the archive remains usable after the
    // exception and goes on at the first element.
    EXPECT_EQ(in.GetPosition(), 2u);
    EXPECT_EQ(in.ReadInt32(), 1);
}

} // namespace
