// The time-domain page: the shape list, the edits as shown and as read back.

#include "setup/line/calwizard/TimeDomainParameters.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {
namespace wiz = velloran::calwizard;

// Checks the time-domain page's conversions first, then the round trip through its edits.
// OnSetActive writes the page's values into the edits and OnKillActive reads them back, so a test
// sets values, activates, changes edits and leaves, in that order. Gate shapes travel as an index
// into a fixed list and return as a name.
TEST(TimeDomainPage, ShapesAreListedInDecreasingWidthAndNoSelectionIsMinimum) {
    const auto& names = wiz::CTimeDomainParameters::GateShapeNames();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_STREQ(names[0], "Maximun");
    EXPECT_STREQ(names[1], "Wide");
    EXPECT_STREQ(names[2], "Normal");
    EXPECT_STREQ(names[3], "Minimum");
    // The indexes -1 and 4 lie just outside the four entries on either side, and both fall back to
    // the last name.
    EXPECT_EQ(wiz::CTimeDomainParameters::GateShapeAt(-1), "Minimum");
    EXPECT_EQ(wiz::CTimeDomainParameters::GateShapeAt(4), "Minimum");
    EXPECT_EQ(wiz::CTimeDomainParameters::GateShapeAt(1), "Wide");
}

TEST(TimeDomainPage, EditsReadTextThatIsNotANumberAsZero) {
    struct Case {
        const char* text;
        double value;
    };
    // The leading number counts and the rest is ignored, so "3 ns" gives 3; text without a leading
    // number gives 0 and no error.
    const Case cases[] = {{"2.5", 2.5}, {"-1", -1.0},  {"1e1", 10.0}, {"abc", 0.0},
                          {"", 0.0},    {"3 ns", 3.0}, {"  4", 4.0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(wiz::CTimeDomainParameters::ParseTime(c.text), c.value) << c.text;
    }
    // Only the first 200 characters count.
    EXPECT_DOUBLE_EQ(wiz::CTimeDomainParameters::ParseTime(std::string(200, ' ') + "5"), 0.0);
}

TEST(TimeDomainPage, NumbersKeepTheirPointUnderADecimalCommaLocale) {
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // setlocale returns null when the system lacks the German locale and then leaves the current
    // one in force.
    if (set == nullptr) {
        set = std::setlocale(LC_NUMERIC, "C.UTF-8"); // no comma locale here: still checks form
    }
    EXPECT_EQ(wiz::CTimeDomainParameters::FormatTime(0.25), "0.25");
    EXPECT_DOUBLE_EQ(wiz::CTimeDomainParameters::ParseTime("0.25"), 0.25);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(TimeDomainPage, ValuesGoOutAsShownAndComeBackFromTheEdits) {
    wiz::ButtonsOnlySheet sheet;
    wiz::CTimeDomainParameters page(sheet);
    page.searchStart = -1.0;
    page.searchStop = 1.25;
    page.gateSpan = 0.5;
    page.testSetStart = 0.3;
    page.gateShape = "Normal";
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), wiz::kBack | wiz::kNext);
    // The width of 4 pads short numbers on the left: -1 gets two blanks, 0.5 gets one, and 1.25
    // already fills it.
    EXPECT_EQ(page.edits.searchStart, "  -1"); // "%4.10g"
    EXPECT_EQ(page.edits.searchStop, "1.25");
    EXPECT_EQ(page.edits.gateSpan, " 0.5");
    EXPECT_EQ(page.edits.shapeIndex, 2);
    EXPECT_FALSE(page.edits.testSetStartVisible);
    // The hidden edit is left empty; reading it back on leaving would turn 0.3 into 0.
    EXPECT_EQ(page.edits.testSetStart, "");

    // Text that is not a number replaces the old 1.25 with 0 rather than keeping it.
    page.edits.searchStop = "x";
    page.edits.gateSpan = "2";
    page.edits.shapeIndex = 0;
    page.OnKillActive();
    EXPECT_DOUBLE_EQ(page.searchStart, -1.0);
    EXPECT_DOUBLE_EQ(page.searchStop, 0.0);
    EXPECT_DOUBLE_EQ(page.gateSpan, 2.0);
    EXPECT_DOUBLE_EQ(page.testSetStart, 0.3); // hidden: kept
    EXPECT_EQ(page.gateShape, "Maximun");

    // A later activation keeps what the operator typed.
    page.edits.gateSpan = "7";
    // The edits are filled on the first activation; filling them again would replace "7" with the
    // formatted 2.
    page.OnSetActive();
    EXPECT_EQ(page.edits.gateSpan, "7");
}

TEST(TimeDomainPage, TheTestSetStartIsShownForTheOneTierCalibration) {
    wiz::ButtonsOnlySheet sheet;
    wiz::CTimeDomainParameters page(sheet);
    page.showTestSetStart = true;
    page.testSetStart = 0.75;
    page.gateShape = "Square"; // not a shape: nothing selected
    page.OnSetActive();
    EXPECT_TRUE(page.edits.testSetStartVisible);
    EXPECT_EQ(page.edits.testSetStart, "0.75");
    // An unknown name selects nothing, and leaving the page then turns -1 into "Minimum", so
    // "Square" does not survive the round trip.
    EXPECT_EQ(page.edits.shapeIndex, -1);
    page.edits.testSetStart = "1.5";
    page.OnKillActive();
    EXPECT_DOUBLE_EQ(page.testSetStart, 1.5);
    EXPECT_EQ(page.gateShape, "Minimum");
}

} // namespace
