// The "Scale" sheet's pages without a window: unit lists, loading, the checks on leaving a
// page, and the scale applied on OK.

#include "chart/scale/ui/ScalePageRules.h"

#include <gtest/gtest.h>

namespace {

using namespace scaleui;

// The prefixes offered depend on the unit: hertz starts at the plain unit, seconds run from ps to
// Gs, and an axis without a unit gets an empty list.
TEST(ScalePageRules, UnitListsByAxisUnit) {
    EXPECT_EQ(UnitChoices("Hz"), (std::vector<std::string>{"Hz", "kHz", "MHz", "GHz"}));
    EXPECT_EQ(UnitChoices("s"),
              (std::vector<std::string>{"ps", "ns", "us", "ms", "s", "ks", "Ms", "Gs"}));
    EXPECT_TRUE(UnitChoices("").empty());
}

TEST(ScalePageRules, LoadingChoosesAPrefixTheListOffers) {
    // The arguments are minimum, then maximum, and each limit gets its own prefix: 2e6 loads as 2
    // MHz while 3.5e9 loads as 3.5 GHz. The true flag comes back as graphMode 1.
    const AxisPage page = LoadAxisPage(2e6, 3.5e9, true, "Hz");
    EXPECT_DOUBLE_EQ(page.maximum, 3.5);
    EXPECT_EQ(page.maximumUnit, "GHz");
    EXPECT_DOUBLE_EQ(page.minimum, 2.0);
    EXPECT_EQ(page.minimumUnit, "MHz");
    EXPECT_EQ(page.graphMode, 1);
    // Zero hertz would take "pHz", which the list does not have.
    const AxisPage zero = LoadAxisPage(0, 500, false, "Hz");
    EXPECT_EQ(zero.minimumUnit, "Hz");
    EXPECT_DOUBLE_EQ(zero.minimum, 0);
    EXPECT_EQ(zero.maximumUnit, "Hz");
    const AxisPage plain = LoadAxisPage(-3, 7, false, "");
    EXPECT_DOUBLE_EQ(plain.minimum, -3);
    EXPECT_TRUE(plain.minimumUnit.empty());
}

TEST(ScalePageRules, LeavingAPageChecksItsLimits) {
    struct Case {
        const char* name;
        AxisPage page;
        std::string unit;
        Axis axis;
        std::optional<std::string> message;
    };
    // AxisPage lists the maximum and its unit before the minimum and its unit, then the graph
    // mode. Limits are compared after conversion, so 2 GHz against 2000 MHz is 2e9 against 2e9. A
    // minimum of zero or below is refused in the logarithmic mode 1, while mode 0 takes -1.
    const Case cases[] = {
        {"equal in hertz is accepted", {2, "GHz", 2000, "MHz", 0}, "Hz", Axis::X, std::nullopt},
        {"minimum above maximum",
         {1, "GHz", 3, "GHz", 0},
         "Hz",
         Axis::X,
         "XMin >= XMax !  Please set scale again !"},
        {"vertical minimum above maximum",
         {1, "", 3, "", 0},
         "",
         Axis::Y,
         "YMin >= YMax !  Please set scale again !"},
        {"log with minimum 0",
         {1, "GHz", 0, "GHz", 1},
         "Hz",
         Axis::X,
         "XMin is invalid !  Please set scale again !"},
        {"vertical log with a negative minimum",
         {10, "dB", -1, "dB", 1},
         "dB",
         Axis::Y,
         "YMin is invalid !  Please set scale again !"},
        {"linear with minimum -1", {1, "GHz", -1, "GHz", 0}, "Hz", Axis::X, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAxisPage(c.page, c.unit, c.axis), c.message) << c.name;
}

TEST(ScalePageRules, ApplyingConvertsWidensAndTakesPolarYFromTheHorizontalPage) {
    const AxisPage x{2, "GHz", 2000, "MHz", 0};
    const AxisPage y{10, "mU", -20, "mU", 1};
    // Both x limits convert to 2e9, and the equal pair is spread by 1 to each side. The y limits
    // differ, so they are converted without widening.
    const SheetResult r = ApplyPages(x, "Hz", y, "U", 1);
    EXPECT_DOUBLE_EQ(r.scale.xMin, 2e9 - 1);
    EXPECT_DOUBLE_EQ(r.scale.xMax, 2e9 + 1);
    EXPECT_DOUBLE_EQ(r.scale.yMin, -0.02);
    EXPECT_DOUBLE_EQ(r.scale.yMax, 0.01);
    EXPECT_FALSE(r.logX);
    EXPECT_TRUE(r.logY);
    // In formats 13 and 14 the limits of the y page are passed over: y runs from -1.5 to 1.5, as
    // polarX does, not from -0.02 to 0.01.
    for (int format : {13, 14}) {
        const AxisPage polarX{1.5, "", -1.5, "", 0};
        const SheetResult p = ApplyPages(polarX, "", y, "U", format);
        EXPECT_DOUBLE_EQ(p.scale.yMin, -1.5) << format;
        EXPECT_DOUBLE_EQ(p.scale.yMax, 1.5) << format;
    }
}

TEST(ScalePageRules, AnEqualRangeIsWidenedByTheScaleItself) {
    CScale s;
    s.SetXRange(5, 5);
    EXPECT_DOUBLE_EQ(s.xMin, 4);
    EXPECT_DOUBLE_EQ(s.xMax, 6);
}

} // namespace
