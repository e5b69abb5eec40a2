// The font dialog's lists and its "Default" button.

#include "chart/viewmenu/FontDialogRules.h"

#include <gtest/gtest.h>

namespace {

using namespace chartmenu;

// Seven names go in and three come out. The two that start with "@" and the empty one are dropped.
// "arial" and "Arial" merge into the capitalised spelling although the lower-case one comes first
// in the input. The result is sorted, which puts "Arial" ahead of "Arial Black".
TEST(FontDialogRules, FaceListDropsVerticalVariantsAndRepeats) {
    const std::vector<std::string> faces =
        FaceList({"Arial Black", "@Arial", "DejaVu Sans", "arial", "Arial", "@DejaVu Sans", ""});
    EXPECT_EQ(faces, (std::vector<std::string>{"Arial", "Arial Black", "DejaVu Sans"}));
    // "Arial" is found as itself, not as the longer face that begins with it.
    EXPECT_EQ(FindEntryBeginning(faces, "Arial"), 0);
    // The search ignores case and accepts a beginning, and it answers -1 when no entry matches.
    EXPECT_EQ(FindEntryBeginning(faces, "dejavu"), 2);
    EXPECT_EQ(FindEntryBeginning(faces, "Times"), -1);
}

TEST(FontDialogRules, SizesByWholePoints) {
    EXPECT_EQ(SizeEntries().size(), 16u);
    EXPECT_EQ(SizeEntries().front(), "8");
    EXPECT_EQ(SizeEntries().back(), "72");
    struct Case {
        int height;
        const char* text;
        int entry;
    };
    // Heights are tenths of a point and the text drops the remainder: 115 becomes "11", not "12",
    // so it finds the same entry 3 as 110.
    const Case cases[] = {{240, "24", 10}, {110, "11", 3}, {115, "11", 3}, {360, "36", 13}};
    for (const Case& c : cases) {
        ChartFontRecord r;
        r.height = c.height;
        EXPECT_EQ(SizeTextOf(r), c.text);
        EXPECT_EQ(FindEntryBeginning(SizeEntries(), SizeTextOf(r)), c.entry) << c.height;
    }
    ChartFontRecord r;
    SetSizeFromText(r, "36");
    EXPECT_EQ(r.height, 360);
    // Text that is not a number must leave the height at the 360 set just before.
    SetSizeFromText(r, "big");
    EXPECT_EQ(r.height, 360);
}

TEST(FontDialogRules, DefaultRestoresFaceAndSizeOfEveryTargetOnly) {
    CFontMgr fonts;
    // The tables hold pointers into the font manager, so restoring through them changes the
    // manager's own fonts. The limit indicator font is in neither table, which is why its height
    // of 100 has to survive.
    FontTable current{{"Title", fonts.GetTitleFont()}, {"Grid", fonts.GetGridFont()}};
    FontTable defaults{{"Title", fonts.GetDefaultTitleFont()},
                       {"Grid", fonts.GetDefaultGridFont()}};
    fonts.GetTitleFont()->height = 360;
    fonts.GetTitleFont()->faceName = "DejaVu Serif";
    fonts.GetTitleFont()->italic = true;
    fonts.GetGridFont()->height = 90;
    fonts.GetLimitIndicatorFont()->height = 100;
    RestoreDefaults(current, defaults);
    EXPECT_EQ(fonts.GetTitleFont()->height, 240);
    EXPECT_EQ(fonts.GetTitleFont()->faceName, "Arial");
    EXPECT_TRUE(fonts.GetTitleFont()->italic); // the other fields stay
    EXPECT_EQ(fonts.GetGridFont()->height, 110);
    EXPECT_EQ(fonts.GetLimitIndicatorFont()->height, 100);
}

} // namespace
