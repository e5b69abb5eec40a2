/*
 * Turns measured label heights into vertical placements and scroll positions. Both layouts return
 * one entry per label, and those outside the visible window stay unplaced. The firstVisible and
 * visibleCount they report are the kind of values the scroll functions take, so the caller carries
 * the scroll state.
 */
#include "chart/view/geometry/LabelColumn.h"

#include <algorithm>

LabelColumnResult LayoutBaseColumn(const std::vector<int>& heights, int areaTop, int areaBottom,
                                   int firstVisible) {
    LabelColumnResult r;
    r.firstVisible = firstVisible;
    r.labels.resize(heights.size());
    int y = areaTop;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (static_cast<int>(i) >= firstVisible && y < areaBottom) {
            r.labels[i] = {true, y, heights[i]};
            ++r.visibleCount;
            y += heights[i];
        }
    }
    return r;
}

LabelColumnResult LayoutActiveColumn(const std::vector<int>& heights, int areaTop, int areaBottom,
                                     int gap, int activeIndex, int firstVisible) {
    LabelColumnResult r;
    const int n = static_cast<int>(heights.size());
    r.labels.resize(heights.size());
    if (n == 0) {
        r.firstVisible = 0;
        return r;
    }
    const int room = areaBottom - areaTop;
    int first = std::clamp(firstVisible, 0, n - 1);
    int active = (activeIndex >= 0 && activeIndex < n) ? activeIndex : first;
    // A window that starts below the active label would hide it.
    first = std::min(first, active);
    // The active label is counted without a gap, so k labels use k - 1 gaps.
    int used = heights[active];
    // With heights of 20, gap 5, room 70 and label 4 active, labels 3 and 2 bring the total to 70;
    // label 1 no longer fits, so first becomes 2.
    for (int i = active - 1; i >= first; --i) {
        if (used + heights[i] + gap <= room) {
            used += heights[i] + gap;
        } else {
            first = i + 1;
            break;
        }
    }
    int last = active;
    for (int i = active + 1; i < n; ++i) {
        if (used + heights[i] + gap > room)
            break;
        used += heights[i] + gap;
        last = i;
    }
    // Room left after the last label pulls earlier ones back in, so the column does not end half
    // empty.
    for (int i = first - 1; i >= 0; --i) {
        if (used + heights[i] + gap > room)
            break;
        used += heights[i] + gap;
        first = i;
    }
    int y = areaTop;
    for (int i = first; i <= last; ++i) {
        const int h = std::max(0, std::min(heights[i], areaBottom - y));
        r.labels[i] = {true, y, h};
        y += heights[i] + gap;
    }
    r.firstVisible = first;
    r.visibleCount = last - first + 1;
    return r;
}

int ScrollUp(int firstVisible, int step) {
    return std::max(0, firstVisible - step);
}

int ScrollDown(int firstVisible, int step, int labelCount, int visibleCount) {
    // With 20 labels and 6 visible the start stops at 14, so a step of 5 from 12 gives 14.
    return std::min(std::max(0, labelCount - visibleCount), firstVisible + step);
}
