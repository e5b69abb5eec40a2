/*
 * Checks which labels of a trace column are placed, and where, when the column is too short for
 * all of them. LayoutActiveColumn starts from the previous first label and moves the window just
 * far enough to show the active one. LayoutBaseColumn follows no active label and simply starts at
 * the index it is given. ScrollUp and ScrollDown compute a new first index from the current one.
 */
#include "chart/view/geometry/LabelColumn.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Window {
    int first, count;
};

// Reads the window back from the placed flags, so it can be compared with the firstVisible and
// visibleCount the layout reports. With nothing placed, first stays -1.
Window Visible(const LabelColumnResult& r) {
    int first = -1, count = 0;
    for (std::size_t i = 0; i < r.labels.size(); ++i) {
        if (r.labels[i].placed) {
            if (first < 0)
                first = static_cast<int>(i);
            ++count;
        }
    }
    return {first, count};
}

// Eight names of 20 pixels with a gap of 5: five fit in 120 pixels (5 x 20 + 4 x 5).
const std::vector<int> kEight(8, 20);

// The area from 100 to 220 holds five labels, so with eight names the window can start at 3 at
// most. That is why a start of 7 is pulled back to 3, which fills the column.
TEST(LabelColumn, ActiveTraceStaysVisibleWhileTheWindowFollowsIt) {
    struct Case {
        const char* what;
        int active, firstBefore;
        int first, count;
    } const cases[] = {
        {"first active from the top", 0, 0, 0, 5},
        {"fifth still fits", 4, 0, 0, 5},
        {"last active scrolls it to the bottom", 7, 0, 3, 5},
        {"moving up inside the window keeps it", 5, 3, 3, 5},
        {"moving up past the top follows", 2, 3, 2, 5},
        {"back to the top", 0, 2, 0, 5},
        {"a window below the active label is pulled up", 1, 6, 1, 5},
        {"no active trace keeps the window", -1, 2, 2, 5},
        {"a window left beyond the end is filled from above", 7, 7, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LabelColumnResult r =
            LayoutActiveColumn(kEight, 100, 220, 5, c.active, c.firstBefore);
        EXPECT_EQ(r.firstVisible, c.first);
        EXPECT_EQ(r.visibleCount, c.count);
        const Window w = Visible(r);
        EXPECT_EQ(w.first, c.first);
        EXPECT_EQ(w.count, c.count);
        if (c.active >= 0) {
            EXPECT_TRUE(r.labels[c.active].placed);
        }
        // Placed top-down from the area's top with the gap between them.
        EXPECT_EQ(r.labels[c.first].top, 100);
        if (c.count > 1) {
            EXPECT_EQ(r.labels[c.first + 1].top, 125);
        }
    }
}

// The label's 50 pixels are cut to the area's 30; leaving it out would hide the active trace. An
// empty list must give a count of 0.
TEST(LabelColumn, ActiveColumnCutsTheLastLabelAtTheBottom) {
    // A single label taller than the area is still shown, cut to the area.
    const LabelColumnResult tall = LayoutActiveColumn({50}, 0, 30, 5, 0, 0);
    ASSERT_TRUE(tall.labels[0].placed);
    EXPECT_EQ(tall.labels[0].height, 30);
    const LabelColumnResult none = LayoutActiveColumn({}, 0, 30, 5, 0, 0);
    EXPECT_EQ(none.visibleCount, 0);
}

// The list starts at index 1, so label 0 stays unplaced. The last label runs from 50 to 70, past
// the bottom at 55, and unlike in the active column its height is not cut.
TEST(LabelColumn, BaseColumnPlacesEveryLabelThatStartsAboveTheBottom) {
    const LabelColumnResult r = LayoutBaseColumn({20, 20, 20, 20}, 10, 55, 1);
    EXPECT_FALSE(r.labels[0].placed);
    EXPECT_EQ(r.labels[1].top, 10);
    EXPECT_EQ(r.labels[2].top, 30);
    // Starts at 50, above the bottom 55: placed at full height.
    EXPECT_TRUE(r.labels[3].placed);
    EXPECT_EQ(r.labels[3].height, 20);
    EXPECT_EQ(r.visibleCount, 3);
}

// Steps are clamped at both ends: 3 - 5 stops at 0, and 5 + 5 stops at 12 - 4 = 8. When the list
// is shorter than the window, 3 - 4 would be negative and the result is 0.
TEST(LabelColumn, ScrollStepsStayInsideTheList) {
    EXPECT_EQ(ScrollUp(3, 5), 0);
    EXPECT_EQ(ScrollUp(10, 5), 5);
    EXPECT_EQ(ScrollDown(0, 5, 12, 4), 5);
    EXPECT_EQ(ScrollDown(5, 5, 12, 4), 8);
    EXPECT_EQ(ScrollDown(0, 5, 3, 4), 0);
}

} // namespace
