/*
 * Pins down how a result slot is stored in an archive and read back. A slot filled with known
 * values is serialised to bytes, which are compared with a stream written field by field, or
 * altered and loaded into a second slot. That slot starts with another caption id, so its label
 * shows whether the load took effect. The offsets used to alter a record follow the field order
 * spelt out in the stored-order test, so a change of layout has to be made in both places.
 */
#include "chart/results/MyTrace.h"

#include "model/archive/Archive.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

CMyTrace FilledSlot() {
    CMyTrace t(CMyTrace::kMemory2CaptionId);
    t.lineMode = true;
    t.lineWidth = 3;
    t.lineStyle = 2;
    t.color = 0x00FF8040;
    // Gives each byte a different non-zero value, starting at 1, so that a shifted or shortened
    // font block can't compare equal.
    for (std::size_t i = 0; i < t.logFont.size(); ++i) {
        t.logFont[i] = static_cast<std::uint8_t>(i + 1);
    }
    CData e, u;
    CFreqList f;
    e.Add(CComplex(2.5, 0.05));
    e.Add(CComplex(2.49, 0.051));
    u.Add(CComplex(1.0, 0.0));
    u.Add(CComplex(1.01, 0.002));
    f.Add(1e9);
    f.Add(2e9);
    t.StoreResult(e, u, f);
    return t;
}

// The slot is not const because the same Serialize also loads, when its archive is opened on data
// and a size. Flush comes before the return so that bytes the archive still holds reach the
// vector.
std::vector<std::uint8_t> Store(CMyTrace& t) {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    t.Serialize(ar);
    ar.Flush();
    return bytes;
}

} // namespace

TEST(MyTrace, SlotsAreNamedByTheirCaptionIds) {
    EXPECT_EQ(CMyTrace(61448).label, "< Data");
    EXPECT_EQ(CMyTrace(61449).label, "< Memory 1");
    EXPECT_EQ(CMyTrace(61450).label, "< Memory 2");
    EXPECT_EQ(CMyTrace(61451).label, "< Memory 3");
    EXPECT_EQ(CMyTrace(5).label, "");
    const CMyTrace t(61448);
    EXPECT_EQ(t.lineWidth, 1);
    EXPECT_EQ(t.lineStyle, 0);
    EXPECT_EQ(t.color, 0u);
    EXPECT_FALSE(t.lineMode);
    EXPECT_FALSE(t.IsFilled());
    EXPECT_EQ(t.eArray.GetSize(), 0);
}

TEST(MyTrace, StoredFieldsComeInTheirOrder) {
    CMyTrace t = FilledSlot();
    EXPECT_TRUE(t.IsFilled());
    // The second argument picks the array: false reads e, true reads u.
    EXPECT_EQ(t.GetReal(1, false), 2.49);
    EXPECT_EQ(t.GetImag(1, false), 0.051);
    EXPECT_EQ(t.GetReal(1, true), 1.01);
    EXPECT_EQ(t.GetImag(1, true), 0.002);
    EXPECT_EQ(t.GetReal(2, true), 0.0); // beyond the array

    std::vector<std::uint8_t> expected;
    {
        CArchive ar(expected);
        ar.WriteInt32(1); // line mode
        ar.WriteInt32(0); // second flag
        ar.WriteInt32(3);
        ar.WriteInt32(2);
        ar.WriteInt32(0x00FF8040);
        ar.WriteBlock(t.logFont.data(), 60);
        ar.WriteInt32(1); // shown
        ar.WriteInt32(1); // data
        ar.WriteString("< Memory 2");
        // The count is in complex points, not doubles: 2 here, followed by four doubles, each real
        // part before its imaginary part.
        ar.WriteCount(2);
        const double e[] = {2.5, 0.05, 2.49, 0.051};
        ar.WriteBlock(e, sizeof e);
        ar.WriteCount(2);
        const double u[] = {1.0, 0.0, 1.01, 0.002};
        ar.WriteBlock(u, sizeof u);
        ar.WriteCount(2);
        const double f[] = {1e9, 2e9};
        ar.WriteBlock(f, sizeof f);
        ar.Flush();
    }
    EXPECT_EQ(Store(t), expected);
}

TEST(MyTrace, ReadBackRulesForFlagsAndLabel) {
    CMyTrace source = FilledSlot();
    std::vector<std::uint8_t> bytes = Store(source);
    // Flags stored as 2 count as not set.
    bytes[0] = 2;
    // Five 4-byte integers and the 60-byte font put this flag at byte 80. Integers are stored low
    // byte first, so changing one byte turns the stored 1 into 2, while the data flag at byte 84
    // stays 1.
    const std::size_t shownAt = 5 * 4 + 60;
    bytes[shownAt] = 2;
    CMyTrace back(CMyTrace::kDataCaptionId);
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_FALSE(back.lineMode);
    EXPECT_FALSE(back.shown);
    EXPECT_TRUE(back.hasData);
    EXPECT_EQ(back.label, "< Memory 2");
    EXPECT_EQ(back.lineWidth, 3);
    EXPECT_EQ(back.color, 0x00FF8040u);
    EXPECT_EQ(back.logFont, source.logFont);
    ASSERT_EQ(back.uArray.GetSize(), 2);
    EXPECT_EQ(back.uArray[1].re, 1.01);
    ASSERT_EQ(back.frequencies.GetSize(), 2);
    EXPECT_EQ(back.frequencies[1], 2e9);

    // The page title as label keeps the slot's own label.
    CMyTrace titled = FilledSlot();
    titled.label = CMyTrace::kPageTitle;
    const std::vector<std::uint8_t> titledBytes = Store(titled);
    CMyTrace mine(CMyTrace::kMemory3CaptionId);
    CArchive in2(titledBytes.data(), titledBytes.size());
    mine.Serialize(in2);
    EXPECT_EQ(mine.label, "< Memory 3");
    EXPECT_TRUE(mine.IsFilled());
}

TEST(MyTrace, ShortRecordFailsAndLeavesTheSlotAsItWas) {
    CMyTrace source = FilledSlot();
    std::vector<std::uint8_t> bytes = Store(source);
    // Eight bytes are one double, so the count still promises two frequencies while only one
    // follows. The fields before it can be read, so the unchanged label, width and array show that
    // a failed load keeps none of them.
    bytes.resize(bytes.size() - 8); // the last frequency is cut off
    CMyTrace slot(CMyTrace::kDataCaptionId);
    CArchive in(bytes.data(), bytes.size());
    EXPECT_THROW(slot.Serialize(in), CArchiveException);
    EXPECT_EQ(slot.label, "< Data");
    EXPECT_FALSE(slot.IsFilled());
    EXPECT_EQ(slot.eArray.GetSize(), 0);
    EXPECT_EQ(slot.lineWidth, 1);
}

TEST(MyTrace, CountsBeyondTheStreamFailAndLeaveTheSlotAsItWas) {
    CMyTrace source = FilledSlot();
    std::vector<std::uint8_t> bytes = Store(source);
    // The e array's count sits right after the label; promise far more points than follow.
    const std::size_t countAt = 5 * 4 + 60 + 2 * 4 + 1 + source.label.size();
    // Confirms the offset before the bytes are altered; a changed layout stops the test here.
    ASSERT_EQ(bytes[countAt], 2);
    // Read low byte first this is 0xFEFF, or 65279 points of 16 bytes each, about a megabyte.
    bytes[countAt] = 0xFF;
    bytes[countAt + 1] = 0xFE;
    CMyTrace slot(CMyTrace::kDataCaptionId);
    CArchive in(bytes.data(), bytes.size());
    EXPECT_THROW(slot.Serialize(in), CArchiveException);
    EXPECT_EQ(slot.label, "< Data");
    EXPECT_EQ(slot.eArray.GetSize(), 0);
}
