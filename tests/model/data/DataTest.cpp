#include "model/data/Data.h"

#include "model/archive/Archive.h"
#include "tests/model/archive/HexBytes.h"
#include "tests/model/data/UnsizedStream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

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

    d.SetAtGrow(6, CComplex(7, 8));
    EXPECT_EQ(d.GetSize(), 7);
    EXPECT_EQ(d[5].re, 0.0);
    EXPECT_EQ(d[6].re, 7.0);
    EXPECT_EQ(d[1].im, 5.0);
    d.SetAtGrow(0, CComplex(-1, -1));
    EXPECT_EQ(d.GetSize(), 7);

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
    EXPECT_EQ(reinterpret_cast<const double*>(d.GetData())[3], 4.0);
}

TEST(Data, CopyReplacesTheTarget) {
    CData target = Ramp(51);
    CData empty;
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
    small.Copy(small);
    EXPECT_EQ(small.GetSize(), 1601);
}

TEST(DataArchive, ExactBytes) {
    CData empty;
    EXPECT_EQ(Store(empty), Hex("00 00"));

    CData two;
    two.Add(CComplex(1.0, -2.0));
    two.Add(CComplex(0.5, 0.0));
    EXPECT_EQ(Store(two), Hex("02 00"
                              " 00 00 00 00 00 00 F0 3F  00 00 00 00 00 00 00 C0"
                              " 00 00 00 00 00 00 E0 3F  00 00 00 00 00 00 00 00"));
}

TEST(DataArchive, CountEscapeAtSixtyFiveThousandFiveHundredThirtyFive) {
    for (int n : {0, 1, 65534, 65535, 70001}) {
        CData d = Ramp(n);
        const auto bytes = Store(d);
        const std::size_t head = n < 65535 ? 2 : 6;
        ASSERT_EQ(bytes.size(), head + 16u * n) << n;
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + head);
        if (n == 65534) {
            EXPECT_EQ(prefix, Hex("FE FF"));
        } else if (n == 65535) {
            EXPECT_EQ(prefix, Hex("FF FF FF FF 00 00"));
        }

        for (bool sized : {true, false}) {
            velloran::test::UnsizedStream unsized(bytes);
            CArchive memory(bytes.data(), bytes.size());
            CArchive stream(unsized, CArchive::load);
            CData back = Ramp(3);
            back.Serialize(sized ? memory : stream);
            ASSERT_EQ(back.GetSize(), n);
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
        for (bool sized : {true, false}) {
            CData d = Ramp(5);
            velloran::test::UnsizedStream unsized(c.bytes);
            CArchive memory(c.bytes.data(), c.bytes.size());
            CArchive stream(unsized, CArchive::load);
            try {
                d.Serialize(sized ? memory : stream);
                ADD_FAILURE() << c.name << " loaded";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, c.cause) << c.name << (sized ? " sized" : " unsized");
            }
            ASSERT_EQ(d.GetSize(), 5) << c.name;
            EXPECT_EQ(d[4].re, 4.25) << c.name;
        }
    }
}

} // namespace
