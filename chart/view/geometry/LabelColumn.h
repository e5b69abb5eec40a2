#pragma once
// How a label column places its labels top-down in its area, given their measured heights.
// The base column fills from the first visible label on; the trace-name column keeps the
// active trace's label visible and scrolls around it.

#include <vector>

struct LabelPlacement {
    bool placed = false;
    int top = 0;    // window pixels
    int height = 0; // possibly cut at the area's bottom
};

struct LabelColumnResult {
    int firstVisible = 0;
    int visibleCount = 0;
    std::vector<LabelPlacement> labels;
};

// From the first visible label, each label that starts above the area's bottom is placed at
// full height without gaps.
LabelColumnResult LayoutBaseColumn(const std::vector<int>& heights, int areaTop, int areaBottom,
                                   int firstVisible);

// The trace-name rule: the active label always counts; earlier labels down to the first
// visible one, then later ones, then earlier ones again are counted while they fit (each
// with one gap); the counted labels are placed from the top with the gap, cut at the bottom.
// An active index outside the labels behaves as the first visible one.
LabelColumnResult LayoutActiveColumn(const std::vector<int>& heights, int areaTop, int areaBottom,
                                     int gap, int activeIndex, int firstVisible);

// Scroll steps of a base column.
int ScrollUp(int firstVisible, int step);
int ScrollDown(int firstVisible, int step, int labelCount, int visibleCount);
