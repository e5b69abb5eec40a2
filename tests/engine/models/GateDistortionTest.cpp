// Which points of a gated reading the gate distorts, on a sweep of 201 points from 2 to 18 GHz
// (steps of 80 MHz): the counts follow from the gate's span, the band and the step alone.

#include "engine/models/GateDistortion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace gate_distortion {
namespace models = velloran::engine;

constexpr int kPoints = 201;
constexpr double kStart = 2e9, kStep = 80e6; // Hz

CFreqList Sweep(bool descending) {
    CFreqList f;
    for (int i = 0; i < kPoints; ++i)
        f.Add(kStart + kStep * (descending ? kPoints - 1 - i : i));
    return f;
}

// A reading of constant size but at dip (negative: none), where it is a tenth of it.
CData Reading(int dip) {
    CData r;
    for (int i = 0; i < kPoints; ++i)
        r.Add(i == dip ? CComplex(0.05, 0.0) : CComplex(0.3, 0.4));
    return r;
}

int Count(const std::vector<bool>& marked) {
    int n = 0;
    for (bool m : marked)
        n += m ? 1 : 0;
    return n;
}

// Points within width / span of either edge: ceil(width / span / step) at each.
int EdgePoints(double width, double spanNs) {
    return 2 * static_cast<int>(std::ceil(width / (spanNs * 1e-9) / kStep));
}

TEST(GateDistortion, MarksByTheGatesSpanAndTheTransformWindow) {
    struct Case {
        double spanNs, width;
        int dip;
        int marked;
    };
    const Case cases[] = {
        // Twice the period (2 / 80 MHz = 25 ns) or more: every response passes whole.
        {26.0, models::kEdgeWidthTimesSpan, 100, 0},
        {40.0, models::kMaterialEdgeWidthTimesSpan, 100, 0},
        // Narrower than the window's main lobe (4.31 / 16 GHz = 0.269 ns): every point.
        {0.2, models::kEdgeWidthTimesSpan, -1, kPoints},
        {0.26, models::kMaterialEdgeWidthTimesSpan, -1, kPoints},
        // Between: the edges, and a dip of a sixth of its neighbourhood.
        {1.1, models::kEdgeWidthTimesSpan, -1, EdgePoints(models::kEdgeWidthTimesSpan, 1.1)},
        {1.1, models::kMaterialEdgeWidthTimesSpan, -1,
         EdgePoints(models::kMaterialEdgeWidthTimesSpan, 1.1)},
        {1.1, models::kEdgeWidthTimesSpan, 100, EdgePoints(models::kEdgeWidthTimesSpan, 1.1) + 1},
        {2.0, models::kMaterialEdgeWidthTimesSpan, 100,
         EdgePoints(models::kMaterialEdgeWidthTimesSpan, 2.0) + 1},
    };
    for (const Case& c : cases) {
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::to_string(c.spanNs) + " ns, width " + std::to_string(c.width) +
                         (descending ? ", descending" : ""));
            const int dip = c.dip < 0 || !descending ? c.dip : kPoints - 1 - c.dip;
            const std::vector<bool> marked =
                models::GateDistortedPoints(Reading(dip), Sweep(descending), c.spanNs, c.width);
            ASSERT_EQ(marked.size(), static_cast<std::size_t>(kPoints));
            EXPECT_EQ(Count(marked), c.marked);
            if (c.dip >= 0 && c.marked > 0) {
                EXPECT_TRUE(marked[static_cast<std::size_t>(dip)]);
            }
        }
    }
}

} // namespace gate_distortion
