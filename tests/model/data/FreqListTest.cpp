/*
 * Pins down a list of doubles: bounds-checked access, replacement by copying, and the archive
 * record, a count followed by eight bytes per value. Tests that store do so through a CArchive
 * over a byte vector and check those bytes before loading them into a fresh list. A load that
 * fails part way must leave the target untouched.
 */
#include "model/data/FreqList.h"

#include "model/archive/Archive.h"
#include "tests/model/archive/HexBytes.h"
#include "tests/model/data/UnsizedStream.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(FreqList, AccessCopyAndAppend) {
    CFreqList f;
    f.Add(1e9);
    f.Add(2e9);
    EXPECT_EQ(f.GetSize(), 2);
    EXPECT_EQ(f[1], 2e9);
    EXPECT_THROW(f[2], std::out_of_range);
    f.GetData()[0] = 5e8;
    EXPECT_EQ(f[0], 5e8);

    CFreqList g;
    // Starts larger than the source, so Copy has to shrink the list from 10 to 2 and not merely
    // overwrite the first elements.
    g.SetSize(10);
    g.Copy(f);
    ASSERT_EQ(g.GetSize(), 2);
    EXPECT_EQ(g[0], 5e8);
    EXPECT_EQ(g[1], 2e9);
    g.Copy(CFreqList());
    EXPECT_EQ(g.GetSize(), 0);
}

TEST(FreqListArchive, ExactBytesAndRoundTrip) {
    CFreqList f;
    f.Add(1.0);
    f.Add(-2.5);
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        f.Serialize(ar);
    }
    // The count takes 16 bits (02 00); then 1.0 (0x3FF0000000000000) and -2.5 (0xC004000000000000)
    // follow, low byte first.
    EXPECT_EQ(out, Hex("02 00  00 00 00 00 00 00 F0 3F  00 00 00 00 00 00 04 C0"));
    CFreqList back;
    CArchive in(out.data(), out.size());
    back.Serialize(in);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1], -2.5);
}

TEST(FreqListArchive, SeventyThousandValuesUseTheCountEscape) {
    CFreqList f;
    f.SetSize(70000);
    for (int i = 0; i < 70000; ++i)
        f[i] = 1e6 + 1e3 * i;
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        f.Serialize(ar);
    }
    ASSERT_EQ(out.size(), 6u + 8u * 70000);
    // FF FF in the 16-bit count announces a 32-bit one: 70000 is 0x00011170, stored as 70 11 01
    // 00. That makes the 6 bytes ahead of the values.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 6), Hex("FF FF 70 11 01 00"));
    // This stream cannot tell its size, so the loader must manage a large count without comparing
    // it to the bytes remaining.
    velloran::test::UnsizedStream stream(out);
    CArchive in(stream, CArchive::load);
    CFreqList back;
    back.Serialize(in);
    ASSERT_EQ(back.GetSize(), 70000);
    EXPECT_EQ(back[69999], 1e6 + 1e3 * 69999);
}

TEST(FreqListArchive, ShortRecordLeavesTheListAsItWas) {
    // The count promises 3 values (24 bytes), but only the 8 bytes of 1.0 follow.
    const auto bytes = Hex("03 00  00 00 00 00 00 00 F0 3F");
    CFreqList f;
    f.Add(42);
    CArchive in(bytes.data(), bytes.size());
    try {
        f.Serialize(in);
        FAIL() << "short record loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    ASSERT_EQ(f.GetSize(), 1);
    EXPECT_EQ(f[0], 42.0);
}

} // namespace
