// The band table: its rows, its cutoffs against c/(2w), and the texts of the two lists.

#include "setup/line/sheet/BandTable.h"

#include "setup/line/sheet/LookUpTablePage.h"
#include "tests/platform/text/DecimalCommaLocale.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// In metres per second, so a width in metres gives a cutoff in hertz.
constexpr double c = 299792458.0;

TEST(BandTable, RowsInOrder) {
    InitBandTable();
    // Asserted before the rows are read: an index past the end gives the last row, so a short
    // table would show up as repeated names and not as a failed access.
    ASSERT_EQ(GetBandCount(), 31);
    // The 31 rows less the two coaxial ones at the top.
    EXPECT_EQ(GetWaveguideCount(), 29);
    const char* names[31] = {"7.0 mm",
                             "3.5 mm",
                             "S",
                             "G",
                             "C",
                             "J",
                             "X",
                             "P",
                             "K",
                             "R",
                             "Q",
                             "U",
                             "V",
                             "E",
                             "W",
                             "F",
                             "D",
                             "G",
                             "WR-4.3",
                             "WR-3.4",
                             "WM-710 (WR-2.8)",
                             "WM-570 (WR-2.2)",
                             "WM-470 (WR-1.9)",
                             "WM-380 (WR-1.5)",
                             "WM-310 (WR-1.2)",
                             "WM-250 (WR-1.0)",
                             "WM-200 (WR-0.8)",
                             "WM-164 (WR-0.65)",
                             "WM-130 (WR-0.51)",
                             "WM-106 (WR-0.43)",
                             "WM-86 (WR-0.34)"};
    for (int i = 0; i < 31; ++i) {
        const BandEntry row = GetBandEntry(i);
        EXPECT_EQ(row.GetName(), names[i]) << i;
        EXPECT_EQ(row.GetType(), i < 2 ? "Coax" : "W/G") << i;
        EXPECT_LT(row.GetLowerFrequency(), row.GetUpperFrequency()) << i;
    }
    const BandEntry coax = GetBandEntry(0);
    // Lengths are in metres and frequencies in hertz. Exact equality is meant: the row must hold
    // these very numbers.
    EXPECT_EQ(coax.GetInnerDiameter(), 0.00304);
    EXPECT_EQ(coax.GetOuterDiameter(), 0.007);
    EXPECT_EQ(coax.GetUpperFrequency(), 18e9);
    EXPECT_EQ(coax.GetCutoffFrequency(), 0.0);
    const BandEntry x = GetBandEntry(6);
    EXPECT_EQ(x.GetLowerFrequency(), 8.2e9);
    EXPECT_EQ(x.GetUpperFrequency(), 12.4e9);
    EXPECT_EQ(x.GetHeight(), 0.01016);
    EXPECT_EQ(x.GetWidth(), 0.02285);
    // The two "G" rows differ.
    EXPECT_NE(GetBandEntry(3).GetLowerFrequency(), GetBandEntry(17).GetLowerFrequency());
    // Out-of-range indexes give the first or the last row.
    EXPECT_EQ(GetBandEntry(-4).GetName(), "7.0 mm");
    EXPECT_EQ(GetBandEntry(31).GetName(), "WM-86 (WR-0.34)");
    BandEntry empty;
    EXPECT_EQ(empty.GetWidth(), 0.0);
    EXPECT_EQ(empty.GetName(), "");
}

TEST(BandTable, CutoffIsHalfAWavelengthAcrossTheBroadSide) {
    for (int i = 0; i < GetBandCount(); ++i) {
        const BandEntry row = GetBandEntry(i);
        // The formula below applies to waveguides; coaxial rows carry 0 as their cutoff.
        if (!row.IsWaveguide()) {
            EXPECT_EQ(row.GetCutoffFrequency(), 0.0);
            continue;
        }
        // The guide's lowest mode: the broad side is half a free-space wavelength at cutoff.
        const double fc = c / (2.0 * row.GetWidth());
        // The tolerance is relative and just a few rounding steps of a double wide, so the table's
        // value and this formula may differ by the order of their operations but not by more.
        EXPECT_NEAR(row.GetCutoffFrequency(), fc, fc * 1e-15) << row.GetName();
        EXPECT_NEAR(c / row.GetCutoffFrequency() / 2.0, row.GetWidth(), row.GetWidth() * 1e-15);
        // Each band operates above its cutoff and below the next mode (twice the cutoff, a
        // little beyond for the wider-band legacy rows).
        EXPECT_GT(row.GetLowerFrequency(), fc) << row.GetName();
        EXPECT_LT(row.GetUpperFrequency(), 2.2 * fc) << row.GetName();
    }
    // The X row worked out: 299792458 / (2 * 0.02285) is 6.56001e9 Hz, or 6.56001 GHz. The
    // tolerance amounts to 5 kHz.
    EXPECT_NEAR(GetBandEntry(6).GetCutoffFrequency() / 1e9, 6.56001, 5e-6);
}

TEST(BandTable, ListTexts) {
    // Of these three rows the one-letter name gets " Band" after it, while "7.0 mm" and "WR-4.3"
    // are shown as they stand.
    EXPECT_EQ(BandListName(GetBandEntry(0)), "7.0 mm");
    EXPECT_EQ(BandListName(GetBandEntry(2)), "S Band");
    EXPECT_EQ(BandListName(GetBandEntry(18)), "WR-4.3");
    // The short range text gives GHz with two decimals, so 18e9 becomes 18.00.
    EXPECT_EQ(BandListRange(GetBandEntry(0)), "0.00 - 18.00");
    EXPECT_EQ(BandListRange(GetBandEntry(2)), "2.60 - 3.95");
    // The columns are name, width in mm, cutoff in GHz and range in GHz, the numbers with three
    // decimals: 0.02285 m gives 22.850 and 6.56001 GHz gives 6.560.
    EXPECT_EQ(WaveguideListTexts(GetBandEntry(6)),
              (std::vector<std::string>{"X", "22.850", "6.560", "8.200 - 12.400"}));
    BandEntry first;
    // Counts waveguides alone, so 0 is table row 2 and 28 is row 30. Unlike GetBandEntry it does
    // not fall back to the last row: 29 returns false.
    ASSERT_TRUE(GetWaveguideBand(0, first));
    EXPECT_EQ(first.GetName(), "S");
    BandEntry last;
    ASSERT_TRUE(GetWaveguideBand(28, last));
    EXPECT_EQ(last.GetName(), "WM-86 (WR-0.34)");
    EXPECT_FALSE(GetWaveguideBand(29, last));
}

TEST(BandTable, ListTextsIgnoreTheProcessLocale) {
    velloran::testing::DecimalCommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no locale with a decimal comma here";
    }
    // Formatting that followed the locale would give 2,60 and 3,95.
    EXPECT_EQ(BandListRange(GetBandEntry(2)), "2.60 - 3.95");
    EXPECT_EQ(WaveguideListTexts(GetBandEntry(6))[1], "22.850");
}

TEST(WaveguideChooser, OkNeedsASelection) {
    CWgLookUpDlg chooser;
    // Index -1 stands for no selection. The result holds a message when the choice is refused and
    // is empty when it is accepted.
    const auto refused = chooser.Accept(-1, true, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, "Please select a waveguide!");
    EXPECT_EQ(refused->caption, "Error");
    // The index counts guides from S, so 4 is table row 6. The two flags come back as
    // UseFrequencyRange and UseWidth, in that order.
    EXPECT_FALSE(chooser.Accept(4, false, true)); // the fifth guide: "X"
    EXPECT_FALSE(chooser.UseFrequencyRange());
    EXPECT_TRUE(chooser.UseWidth());
    BandEntry row;
    chooser.GetSelectedBand(row);
    EXPECT_EQ(row.GetName(), "X");
    EXPECT_EQ(row.GetWidth(), 0.02285);
}

} // namespace
