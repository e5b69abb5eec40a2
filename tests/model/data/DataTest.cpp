/*
 * Checks a resizable array of complex points: bounds, growth, copying and its archive record,
 * which is a count followed by 16 bytes a point. Store produces a record, and Loader feeds the
 * same bytes back by three routes, so the loading rules are checked on each of them. Targets are
 * filled with other points before a load, which shows that success replaces them and that a failed
 * load leaves them untouched.
 */
#include "model/data/Data.h"

#include "model/archive/Archive.h"
#include "tests/model/archive/HexBytes.h"
#include "tests/model/data/UnsizedStream.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Both parts depend on the index, so a shifted or missing point shows up: point 4 is (4.25, -2).
CData Ramp(int n) {
    CData d;
    d.SetSize(n);
    for (int i = 0; i < n; ++i)
        d[i] = CComplex(i + 0.25, -0.5 * i);
    return d;
}

std::vector<std::uint8_t> Store(CData& d) {
    std::vector<std::uint8_t> out;
    CArchive ar(out);
    d.Serialize(ar);
    return out;
}

// The three ways an array reaches the loader: borrowed from memory, read from a stream that
// knows its size (into one allocation, in one read), read from one that does not (piece by
// piece as the points arrive).
enum class Source { memory, sizedStream, unsizedStream };
constexpr Source kSources[] = {Source::memory, Source::sizedStream, Source::unsizedStream};

const char* Name(Source source) {
    switch (source) {
    case Source::memory:
        return "memory";
    case Source::sizedStream:
        return "sized stream";
    case Source::unsizedStream:
        return "unsized stream";
    }
    return "";
}

// An archive loading bytes from source; it reads from the objects it is given.
struct Loader {
    // The text and the streams are built whatever the source, and the switch picks the one the
    // archive reads. The memory route reads the caller's vector directly, so that vector must
    // outlive the loader.
    Loader(Source source, const std::vector<std::uint8_t>& bytes)
        : text(bytes.begin(), bytes.end()), in(text), unsized(bytes), sized(in) {
        switch (source) {
        case Source::memory:
            ar = std::make_unique<CArchive>(bytes.data(), bytes.size());
            break;
        case Source::sizedStream:
            ar = std::make_unique<CArchive>(sized, CArchive::load);
            break;
        case Source::unsizedStream:
            ar = std::make_unique<CArchive>(unsized, CArchive::load);
            break;
        }
    }
    // Declaration order is initialisation order: in is built from text and sized from in. The
    // archive comes last, so it is destroyed before the streams it may read from.
    std::string text;
    std::istringstream in;
    velloran::test::UnsizedStream unsized;
    velloran::IStreamReadStream sized;
    std::unique_ptr<CArchive> ar;
};

TEST(Data, SizeAccessAndGrowth) {
    CData d;
    EXPECT_EQ(d.GetSize(), 0);
    d.SetSize(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d[i].re, 0.0);
        EXPECT_EQ(d[i].im, 0.0);
    }
    d[1] = CComplex(1, 2);
    d[1].im = 5;
    EXPECT_EQ(d[1].im, 5.0);
    EXPECT_THROW(d[3], std::out_of_range);
    EXPECT_THROW(d[-1], std::out_of_range);
    const CData& cd = d;
    EXPECT_THROW(cd[3], std::out_of_range);

    // Writing at 6 in an array of 3 extends it to 7 and fills 3 to 5 with zeros, while the points
    // already there keep their values.
    d.SetAtGrow(6, CComplex(7, 8));
    EXPECT_EQ(d.GetSize(), 7);
    EXPECT_EQ(d[5].re, 0.0);
    EXPECT_EQ(d[6].re, 7.0);
    EXPECT_EQ(d[1].im, 5.0);
    // An index inside the array just overwrites the point and does not shorten it.
    d.SetAtGrow(0, CComplex(-1, -1));
    EXPECT_EQ(d.GetSize(), 7);

    // The second argument sets the growth step. It survives later calls without it, even
    // SetSize(0), after which the data pointer is null.
    d.SetSize(2, 16);
    EXPECT_EQ(d.GetSize(), 2);
    EXPECT_EQ(d.GetGrowBy(), 16);
    d.SetSize(0);
    EXPECT_EQ(d.GetSize(), 0);
    EXPECT_EQ(d.GetData(), nullptr);
    EXPECT_EQ(d.GetGrowBy(), 16);
    EXPECT_THROW(d.SetSize(-1), std::invalid_argument);
}

TEST(Data, BufferIsContiguousPairsOfDoubles) {
    CData d;
    d.SetSize(3);
    const double raw[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(d.GetData(), raw, sizeof raw);
    EXPECT_EQ(d[2].re, 5.0);
    EXPECT_EQ(d[2].im, 6.0);
    // The fourth double is the imaginary part of the second point.
    EXPECT_EQ(reinterpret_cast<const double*>(d.GetData())[3], 4.0);
}

TEST(Data, CopyReplacesTheTarget) {
    CData target = Ramp(51);
    CData empty;
    // Copying an empty array empties the target; the old 51 points must not remain.
    target.Copy(empty);
    EXPECT_EQ(target.GetSize(), 0);

    const CData source = Ramp(1601);
    CData small = Ramp(51);
    small.Copy(source);
    ASSERT_EQ(small.GetSize(), 1601);
    for (int i = 0; i < 1601; ++i) {
        EXPECT_EQ(small[i].re, i + 0.25);
        EXPECT_EQ(small[i].im, -0.5 * i);
    }
    // A copy that cleared its target before reading the source would lose the points here.
    small.Copy(small);
    EXPECT_EQ(small.GetSize(), 1601);
}

TEST(DataArchive, ExactBytes) {
    CData empty;
    EXPECT_EQ(Store(empty), Hex("00 00"));

    CData two;
    two.Add(CComplex(1.0, -2.0));
    two.Add(CComplex(0.5, 0.0));
    // The count is a 16-bit number, low byte first, then each point has its real part before its
    // imaginary part. 1.0 ends in F0 3F and -2.0 in 00 C0, the high bytes coming last.
    EXPECT_EQ(Store(two), Hex("02 00"
                              " 00 00 00 00 00 00 F0 3F  00 00 00 00 00 00 00 C0"
                              " 00 00 00 00 00 00 E0 3F  00 00 00 00 00 00 00 00"));
}

TEST(DataArchive, CountEscapeAtSixtyFiveThousandFiveHundredThirtyFive) {
    for (int n : {0, 1, 65534, 65535, 70001}) {
        CData d = Ramp(n);
        const auto bytes = Store(d);
        // Counts up to 65534 fit the two-byte form. FF FF marks a longer form, so 65535 cannot use
        // the short one: it is written as the marker plus four bytes, six in total.
        const std::size_t head = n < 65535 ? 2 : 6;
        ASSERT_EQ(bytes.size(), head + 16u * n) << n;
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + head);
        if (n == 65534) {
            EXPECT_EQ(prefix, Hex("FE FF"));
        } else if (n == 65535) {
            EXPECT_EQ(prefix, Hex("FF FF FF FF 00 00"));
        }

        for (Source source : kSources) {
            SCOPED_TRACE(Name(source));
            Loader load(source, bytes);
            // The target starts with three points, so a loader that appended would end up with n +
            // 3.
            CData back = Ramp(3);
            back.Serialize(*load.ar);
            ASSERT_EQ(back.GetSize(), n);
            // A prime step samples about seventy points of the largest array instead of comparing
            // them one by one.
            for (int i = 0; i < n; i += 997) {
                EXPECT_EQ(back[i].re, i + 0.25);
                EXPECT_EQ(back[i].im, -0.5 * i);
            }
        }
    }
}

struct BadRecord {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int cause;
};

TEST(DataArchive, BadRecordsRaiseTheErrorAndLeaveTheArrayAsItWas) {
    const auto point = Hex("00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 C0");
    // A count of 0x7FFFFFFF still fits an int and fails because the points are missing, long
    // before the 34359738352 bytes it promises could be read. 0x80000000 does not fit and is
    // reported as a bad count. In count_cut the marker announces four bytes but two follow.
    const BadRecord cases[] = {
        {"count_promises_more", Concat(Concat(Hex("03 00"), point), point),
         CArchiveException::endOfFile},
        {"half_a_point", Concat(Hex("01 00"), Hex("00 00 00 00 00 00 F0 3F")),
         CArchiveException::endOfFile},
        {"count_cut", Hex("FF FF 10 00"), CArchiveException::endOfFile},
        {"huge_count", Concat(Hex("FF FF FF FF FF 7F"), point), CArchiveException::endOfFile},
        {"count_beyond_int", Concat(Hex("FF FF 00 00 00 80"), point), CArchiveException::badCount},
        {"empty", {}, CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        for (Source source : kSources) {
            CData d = Ramp(5);
            Loader load(source, c.bytes);
            try {
                d.Serialize(*load.ar);
                ADD_FAILURE() << c.name << " loaded";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, c.cause) << c.name << ", " << Name(source);
            }
            // The size and the last point of the original ramp must survive, so a loader may not
            // resize the array before it knows the points have arrived.
            ASSERT_EQ(d.GetSize(), 5) << c.name;
            EXPECT_EQ(d[4].re, 4.25) << c.name;
        }
    }
}

// Values that arithmetic would change or merge (NaNs with payloads, both zeros, subnormals,
// infinities) load bit for bit, whichever way the points arrive.
TEST(DataArchive, PointsLoadBitForBit) {
    const std::uint64_t patterns[] = {
        0x7FF8000000000001, 0xFFF4000000000ABC, 0x8000000000000000, 0x0000000000000000,
        0x0000000000000001, 0x800FFFFFFFFFFFFF, 0x7FF0000000000000, 0xFFF0000000000000,
        0x3FF0000000000001, 0xC3E0000000000000, 0x7FEFFFFFFFFFFFFF, 0x0010000000000000,
    };
    constexpr int kPatterns = sizeof patterns / sizeof patterns[0];
    for (int n : {1, 7, 8193, 20011}) {
        CData d;
        d.SetSize(n);
        for (int i = 0; i < n; ++i) {
            // The index is mixed into bits 20 to 34, inside the mantissa, so repeats of a pattern
            // differ and a misplaced block is noticed. The imaginary parts keep the patterns
            // unchanged.
            const std::uint64_t re = patterns[i % kPatterns] ^ (static_cast<std::uint64_t>(i) << 20);
            const std::uint64_t im = patterns[(i + 5) % kPatterns];
            // Copying the bits avoids passing them through floating-point operations, which may
            // alter a signalling NaN.
            std::memcpy(&d[i].re, &re, sizeof re);
            std::memcpy(&d[i].im, &im, sizeof im);
        }
        const auto bytes = Store(d);
        for (Source source : kSources) {
            SCOPED_TRACE(::testing::Message() << n << " points, " << Name(source));
            Loader load(source, bytes);
            CData back = Ramp(2);
            back.Serialize(*load.ar);
            ASSERT_EQ(back.GetSize(), n);
            // Comparing bytes is necessary because NaN is unequal to itself and the two zeros
            // compare equal.
            EXPECT_EQ(std::memcmp(back.GetData(), d.GetData(), sizeof(CComplex) * n), 0);
        }
    }
}

// A stream that promised more than it gives (a file cut while it is read) ends the load with
// an error: the storage made for the points, not zeroed, never shows, and the array keeps
// its points.
class CutStream final : public velloran::test::UnsizedStream {
public:
    CutStream(std::vector<std::uint8_t> bytes, std::size_t promised)
        : UnsizedStream(std::move(bytes)), m_promised(promised) {}
    // Reports what is left of the promised length, not of the real one, so the loader takes the
    // route for known sizes and runs dry halfway. The promise must not be smaller than the
    // position, as the subtraction is unsigned.
    std::optional<std::uint64_t> Remaining() const override { return m_promised - Position(); }

private:
    std::size_t m_promised;
};

TEST(DataArchive, AStreamCutShortLeavesTheArrayAsItWas) {
    for (int n : {1, 300, 70001}) {
        CData full = Ramp(n);
        std::vector<std::uint8_t> bytes = Store(full);
        const std::size_t promised = bytes.size();
        // Three bytes end inside the count for 70001 points, whose header takes six, and inside
        // the first point for the smaller arrays. The other cuts fall midway and one byte before
        // the end.
        for (std::size_t keep : {std::size_t{3}, promised / 2, promised - 1}) {
            SCOPED_TRACE(::testing::Message() << n << " points, " << keep << " bytes");
            CutStream cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + keep), promised);
            CArchive ar(cut, CArchive::load);
            CData d = Ramp(4);
            try {
                d.Serialize(ar);
                ADD_FAILURE() << "a cut array loaded";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
            }
            ASSERT_EQ(d.GetSize(), 4);
            EXPECT_EQ(d[3].re, 3.25);
            EXPECT_EQ(d[3].im, -1.5);
        }
    }
}

// Growing again where values were (the storage kept from before) gives zeros, as growing
// into new storage does.
TEST(Data, GrowingAgainGivesZerosWhereValuesWere) {
    CData d = Ramp(1000);
    d.SetSize(10);
    // Points 10 to 999 held values before the array shrank, and their storage may still contain
    // them, so growing has to write zeros.
    d.SetSize(1000);
    // This extends the array to 2000 points, and the gap from 1000 to 1998 must be zero as well.
    d.SetAtGrow(1999, CComplex(1, 1));
    for (int i = 10; i < 1999; ++i) {
        ASSERT_EQ(d[i].re, 0.0) << i;
        ASSERT_EQ(d[i].im, 0.0) << i;
    }
    EXPECT_EQ(d[9].re, 9.25);
}

} // namespace
