// The format settings record, value lists with the count escape, and scale ranges.
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/data/FreqList.h"
#include "model/format/Format.h"
#include "model/format/Scale.h"
#include "tests/chart/support/RecordBytes.h"

#include <gtest/gtest.h>

namespace {

// The record opens directly with the first limits; with no schema in front, a change of layout
// could not be recognised when loading.
TEST(FormatRecord, CarriesNoSchemaAndKeepsEveryField) {
    CFormat f;
    f.limits[0] = {1, 2, 3, 4};
    f.limits[1] = {5, 6, 7, 8};
    f.ints = {9, -10};
    f.extraText = "x";
    f.texts = {"a", "bb", "", "dddd"};
    f.units[1] = {"KHz", "Hz"};
    RecordBytes r;
    r.D(1).D(2).D(3).D(4).I32(9).I32(-10).S("x").S("a").S("bb").S("").S("dddd");
    // The first units come after the texts, whereas the second and third groups each hold their
    // limits and units together.
    r.S("MHz").S("GHz");
    r.D(5).D(6).D(7).D(8).S("KHz").S("Hz");
    // The third group was never set, so its defaults are written: 0 to 100 twice, then "MHz" and
    // "GHz".
    r.D(0).D(100).D(0).D(100).S("MHz").S("GHz");
    EXPECT_EQ(Store(f), r.b);
    CFormat back;
    Load(back, r.b);
    EXPECT_EQ(back, f);
}

TEST(FormatRecord, DefaultsAndAShortRecord) {
    const CFormat f;
    for (const auto& u : f.units) {
        EXPECT_EQ(u.first, "MHz");
        EXPECT_EQ(u.second, "GHz");
    }
    for (const auto& l : f.limits) {
        EXPECT_EQ(l.a, 0);
        EXPECT_EQ(l.b, 100);
        EXPECT_EQ(l.c, 0);
        EXPECT_EQ(l.d, 100);
    }
    CFormat kept;
    kept.extraText = "kept";
    // Two doubles and an int32 make 20 bytes, which ends inside the third of the four leading
    // limits. The two complete ones must not reach the object, hence the check that limits[0].a is
    // 0 and not 1.
    EXPECT_THROW(Load(kept, RecordBytes().D(1).D(2).I32(3).b), CArchiveException);
    EXPECT_EQ(kept.extraText, "kept");
    EXPECT_EQ(kept.limits[0].a, 0);
}

TEST(FreqListRecord, CountEscapeAbove0xFFFE) {
    CFreqList small;
    small.Add(1.5);
    small.Add(-2);
    // Small counts go straight into the 16-bit word, without the escape.
    EXPECT_EQ(Store(small), RecordBytes().W(2).D(1.5).D(-2).b);

    CFreqList big;
    big.SetSize(70000);
    for (int i = 0; i < 70000; ++i)
        big[i] = i * 0.5;
    const std::vector<std::uint8_t> bytes = Store(big);
    ASSERT_EQ(bytes.size(), 2u + 4u + 70000u * 8u);
    EXPECT_EQ(RecordBytes().W(0xFFFF).I32(70000).b,
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6));
    CFreqList back;
    Load(back, bytes);
    ASSERT_EQ(back.GetSize(), 70000);
    EXPECT_EQ(back[69999], 69999 * 0.5);

    // A count beyond the stream fails before anything is allocated and keeps the list.
    EXPECT_THROW(Load(small, RecordBytes().W(0xFFFF).I32(100000000).D(1).b), CArchiveException);
    // The list still holds 1.5 and -2 after a count of 100000000 backed by a single value; the
    // copy below relies on that.
    EXPECT_EQ(small.GetSize(), 2);
    CFreqList copy;
    copy.Copy(small);
    EXPECT_EQ(copy[1], -2);
}

TEST(ScaleRanges, UnsetAfterConstructionAndEqualEndsWidened) {
    CScale s;
    EXPECT_GT(s.xMin, s.xMax);
    EXPECT_EQ(s.xMin, 1);
    EXPECT_EQ(s.yMax, -1);
    // An empty range would leave an axis without extent, so equal ends move apart by 1 each: 5 and
    // 5 become 4 and 6. Distinct ends, such as -2 and 3, are kept.
    s.SetXRange(5, 5);
    EXPECT_EQ(s.xMin, 4);
    EXPECT_EQ(s.xMax, 6);
    s.SetYRange(-2, 3);
    EXPECT_EQ(s.yMin, -2);
    EXPECT_EQ(s.yMax, 3);
    // Unlike the format settings, a scale record starts with a schema, here 1, followed by the x
    // range and then the y range.
    EXPECT_EQ(Store(s), RecordBytes().I32(1).D(4).D(6).D(-2).D(3).b);
    CScale t;
    EXPECT_THROW(Load(t, RecordBytes().I32(2).D(4).D(6).D(-2).D(3).b), CArchiveException);
    // The refused record had xMin 4; the 1 shows that the scale is still unset.
    EXPECT_EQ(t.xMin, 1);
}

} // namespace
