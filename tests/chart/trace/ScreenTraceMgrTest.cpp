// Ids and display numbers of the traces on screen, and the pen palette.
#include "chart/trace/ScreenTraceMgr.h"

#include "chart/trace/NewTrace.h"
#include "chart/trace/TraceAttribute.h"
#include "model/archive/ArchiveException.h"
#include "tests/chart/support/RecordBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenTraceMgr, IdsAndNumbersTakeTheLowestFreeSlotAboveZero) {
    CScreenTraceMgr mgr;
    // The traces live on the stack, so the manager must refer to them without deleting them.
    CNewTrace a, b, c, d;
    EXPECT_EQ(mgr.Register(&a), 1);
    EXPECT_EQ(mgr.Register(&b), 2);
    EXPECT_EQ(mgr.Register(&c), 3);
    EXPECT_EQ(mgr.Register(nullptr), -1);
    // Unregistering returns the trace and frees both its id and its display number, so d takes 2
    // for each instead of 4.
    EXPECT_EQ(mgr.Unregister(2), &b);
    EXPECT_EQ(mgr.Register(&d), 2);
    EXPECT_EQ(d.GetNumber(), 2);
    EXPECT_EQ(mgr.GetTrace(0), nullptr);
    EXPECT_EQ(mgr.GetTrace(-4), nullptr);
    EXPECT_EQ(mgr.GetTrace(9), nullptr);
    EXPECT_EQ(mgr.Unregister(0), nullptr);
    EXPECT_EQ(mgr.Unregister(99), nullptr);
    EXPECT_EQ(mgr.GetTraceByNumber(3), &c);
}

TEST(ScreenTraceMgr, IterationVisitsIdsInAscendingOrder) {
    CScreenTraceMgr mgr;
    CNewTrace a, b, c;
    mgr.Register(&a);
    mgr.Register(&b);
    mgr.Register(&c);
    mgr.Unregister(2);
    // GetNextTrace returns the id and sets t. It steps over the freed id 2, and at the end returns
    // -1 with t set to null, so a loop may test either.
    mgr.ResetIterator();
    CNewTrace* t = nullptr;
    EXPECT_EQ(mgr.GetNextTrace(t), 1);
    EXPECT_EQ(t, &a);
    EXPECT_EQ(mgr.GetNextTrace(t), 3);
    EXPECT_EQ(t, &c);
    EXPECT_EQ(mgr.GetNextTrace(t), -1);
    EXPECT_EQ(t, nullptr);
    mgr.RemoveAll();
    mgr.ResetIterator();
    EXPECT_EQ(mgr.GetNextTrace(t), -1);
    // RemoveAll frees the ids too: b, which had 2 before, now gets 1.
    EXPECT_EQ(mgr.Register(&b), 1);
}

TEST(Palette, DefaultPaletteHoldsTheSixteenColours) {
    InitDefaultTraceAttributes();
    const int rgb[16][3] = {{128, 0, 0},     {255, 128, 0}, {0, 128, 0},   {0, 0, 255},
                            {0, 128, 255},   {128, 8, 128}, {128, 0, 255}, {64, 0, 0},
                            {128, 64, 0},    {0, 64, 0},    {0, 0, 128},   {128, 128, 0},
                            {128, 128, 128}, {0, 255, 0},   {0, 128, 128}, {128, 128, 255}};
    const CTraceAttributeArray& p = GetDefaultPalette();
    ASSERT_EQ(p.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].paletteIndex, i);
        EXPECT_EQ(ColourRed(p[i].colour), rgb[i][0]);
        EXPECT_EQ(ColourGreen(p[i].colour), rgb[i][1]);
        EXPECT_EQ(ColourBlue(p[i].colour), rgb[i][2]);
        EXPECT_EQ(p[i].width, 0);
        EXPECT_EQ(p[i].style, 0);
        EXPECT_EQ(p[i].useCount, 0);
    }
    // In hex 128 is 80 and 8 is 08, so the green byte stands between equal red and blue bytes.
    EXPECT_EQ(p[5].colour, 0x00800880); // green 8, not 0
}

TEST(Palette, LeastUsedColourLowestIndexFirst) {
    CTraceAttributeArray palette;
    CopyDefaultPalette(palette);
    // Each take raises the use count of its entry, so the next one falls on the lowest index still
    // at zero.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(TakePaletteColour(palette).paletteIndex, i);
    // All sixteen entries now have one use, so the tie goes to index 0. The returned copy already
    // includes the new use, hence 2.
    CTraceAttribute seventeenth = TakePaletteColour(palette);
    EXPECT_EQ(seventeenth.paletteIndex, 0);
    EXPECT_EQ(seventeenth.useCount, 2);
    // Entry 3 drops to zero uses while the others have at least one, so it is the next to be
    // taken.
    ReleasePaletteColour(palette, 3);
    EXPECT_EQ(TakePaletteColour(palette).paletteIndex, 3);
    ReleasePaletteColour(palette, 16); // outside: ignored
    ReleasePaletteColour(palette, -1);
    CTraceAttributeArray empty;
    // An empty palette has no entry to give; the index -1 tells the caller so.
    EXPECT_EQ(TakePaletteColour(empty).paletteIndex, -1);
}

TEST(Palette, ReleaseUseStopsAtZero) {
    CTraceAttribute a(1, 0, 0, 0);
    a.ReleaseUse();
    EXPECT_EQ(a.useCount, 0);
    a.AddUse();
    a.ReleaseUse();
    // One release more than there were uses. A count below zero would make this colour win over
    // unused ones when the least used is chosen.
    a.ReleaseUse();
    EXPECT_EQ(a.useCount, 0);
}

TEST(Palette, SetDefaultPaletteCopiesAtMostSixteen) {
    // The default palette is shared by the whole process, so it is saved here and put back at the
    // end; otherwise later tests would find sixteen equal entries of width 4.
    CTraceAttributeArray saved;
    CopyDefaultPalette(saved);
    CTraceAttributeArray entries(20, CTraceAttribute(9, 4, MakeColour(1, 1, 1), 2));
    SetDefaultPalette(entries);
    EXPECT_EQ(GetDefaultPalette().size(), 16u);
    EXPECT_EQ(GetDefaultPalette()[15].width, 4);
    SetDefaultPalette(saved);
    EXPECT_EQ(GetDefaultPalette()[15].paletteIndex, 15);
}

TEST(Palette, StoredPaletteRecord) {
    CTraceAttributeArray palette;
    CopyDefaultPalette(palette);
    // One use is taken so that the first entry has a count other than zero to store.
    TakePaletteColour(palette);
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        SerializePalette(ar, palette);
        ar.Flush();
    }
    RecordBytes r;
    // The number of entries, then the first entry as six 32-bit values: a leading 1, the colour in
    // fourth place and the use count last. That makes 4 + 24 = 28 bytes, the part compared below.
    r.I32(16).I32(1).I32(0).I32(0).I32(MakeColour(128, 0, 0)).I32(0).I32(1);
    ASSERT_EQ(bytes.size(), 4u + 16u * 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 28), r.b);

    CTraceAttributeArray back;
    CopyDefaultPalette(back);
    {
        CArchive ar(bytes.data(), bytes.size());
        SerializePalette(ar, back);
    }
    EXPECT_EQ(back, palette);

    // More entries than the palette holds, or a damaged entry: the palette stays.
    for (const RecordBytes& bad :
         {RecordBytes().I32(17), RecordBytes().I32(-1),
          RecordBytes().I32(1).I32(2).I32(0).I32(0).I32(0).I32(0).I32(0),
          RecordBytes().I32(2).I32(1).I32(9).I32(9).I32(9).I32(9).I32(9)}) {
        CArchive ar(bad.b.data(), bad.b.size());
        EXPECT_THROW(SerializePalette(ar, back), CArchiveException);
        EXPECT_EQ(back, palette);
    }
}

} // namespace
