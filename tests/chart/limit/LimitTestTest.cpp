// The limit test over a trace's points, as a table of cases with bounds worked by hand.
#include "chart/limit/LimitTestMgr.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The largest finite double marks a side without a limit: +kBig in the upper bounds and -kBig in
// the lower ones.
constexpr double kBig = std::numeric_limits<double>::max();
constexpr int kCh = 3;
constexpr int kLogM = 9;

LimitLine Line(const char* type, std::vector<LimitPoint> points, int format = kLogM) {
    LimitLine l;
    l.type = type;
    l.format = format;
    l.points = std::move(points);
    return l;
}

// The lines, x and y are inputs; the remaining fields are the expected outputs. x holds the
// stimuli and y the measured values, paired by index.
struct Case {
    const char* why;
    std::vector<LimitLine> lines;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> upper;
    std::vector<double> lower;
    // One entry per stimulus: 0 passed, 1 failed, 2 not tested.
    std::vector<int> points;
    // First and last index of each unbroken stretch of failing points, both inclusive, so a lone
    // failure at 9 is {9, 9}.
    std::vector<std::pair<int, int>> runs;
    // Uses the same codes for the whole trace: one failing point makes it 1, even if other points
    // stay untested.
    int result;
};

TEST(LimitTest, RunTestCases) {
    // Most cases use the segment from a to b, which gives 15 at 1.5e9. In the first case 15
    // therefore passes and 15.0001 fails, 25 fails against 20, and 1000 at 2.5e9 passes because
    // the line has ended. Indices 2 and 3 fail, giving the run {2, 3}.
    const LimitPoint a{1e9, 10, true}, b{2e9, 20, true};
    // In the case with three lines, 1.5e9 has upper candidates 15 and 12, so 12 applies, and the
    // MIN line from 0 to 4 gives 2. The value -1 is below 2 and fails; 11 over 10 and 3 under 4
    // fail on either side of it, so the run is {0, 2}. Bounds are worked out for every stimulus,
    // even those without a value, as the last case shows.
    const std::vector<Case> cases{
        {"connected MAX: linear between, nothing after the last point",
         {Line("MAX", {a, b})},
         {1e9, 1.5e9, 1.5e9, 2e9, 2.5e9},
         {10, 15, 15.0001, 25, 1000},
         {10, 15, 15, 20, kBig},
         {-kBig, -kBig, -kBig, -kBig, -kBig},
         {0, 0, 1, 1, 0},
         {{2, 3}},
         1},
        {"unconnected first point: bounds only at the points themselves",
         {Line("MAX", {{1e9, 10, false}, b})},
         {1e9, 1.5e9, 2e9},
         {10, 99, 20},
         {10, kBig, 20},
         {-kBig, -kBig, -kBig},
         {0, 0, 0},
         {},
         0},
        {"MIN line: values below fail, equal passes",
         {Line("MIN", {a, b})},
         {1e9, 1.5e9, 2e9},
         {10, 14.9, 21},
         {kBig, kBig, kBig},
         {10, 15, 20},
         {0, 1, 0},
         {{1, 1}},
         1},
        {"a step: the later point of a shared stimulus bounds it",
         {Line("MAX", {{1e9, 10, true}, {2e9, 10, true}, {2e9, 30, true}, {3e9, 30, true}})},
         {1.5e9, 2e9, 2.5e9},
         {10, 25, 30},
         {10, 30, 30},
         {-kBig, -kBig, -kBig},
         {0, 0, 0},
         {},
         0},
        {"two MAX lines: the lower bound wins; MAX and MIN bound both sides",
         {Line("MAX", {a, b}), Line("MAX", {{1e9, 12, true}, {2e9, 12, true}}),
          Line("MIN", {{1e9, 0, true}, {2e9, 4, true}})},
         {1e9, 1.5e9, 2e9},
         {11, -1, 3},
         {10, 12, 12},
         {0, 2, 4},
         {1, 1, 1},
         {{0, 2}},
         1},
        {"a type containing MIN anywhere is a lower bound",
         {Line("XMINX", {a, b})},
         {1.5e9},
         {14},
         {kBig},
         {15},
         {1},
         {{0, 0}},
         1},
        {"all points outside the line's stimuli: every point passes",
         {Line("MAX", {a, b})},
         {0.5e9, 3e9},
         {1e6, 1e6},
         {kBig, kBig},
         {-kBig, -kBig},
         {0, 0},
         {},
         0},
        {"a single point bounds exactly its own stimulus",
         {Line("MAX", {{2e9, 5, true}})},
         {1e9, 2e9, 3e9},
         {9, 9, 9},
         {kBig, 5, kBig},
         {-kBig, -kBig, -kBig},
         {0, 1, 0},
         {{1, 1}},
         1},
        {"failing runs 3-5 and 9",
         {Line("MAX", {{0, 0, true}, {10, 0, true}})},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0, 0, 0, 1, 1, 1, 0, 0, 0, 1},
         std::vector<double>(10, 0.0),
         std::vector<double>(10, -kBig),
         {0, 0, 0, 1, 1, 1, 0, 0, 0, 1},
         {{3, 5}, {9, 9}},
         1},
        {"not a number passes",
         {Line("MAX", {a, b})},
         {1.5e9},
         {std::nan("")},
         {15},
         {-kBig},
         {0},
         {},
         0},
        {"more values than stimuli: the common count only",
         {Line("MAX", {a, b})},
         {1e9, 2e9},
         {10, 30, 1e9, 1e9},
         {10, 20},
         {-kBig, -kBig},
         {0, 1},
         {{1, 1}},
         1},
        {"more stimuli than values: the rest stays untested",
         {Line("MAX", {a, b})},
         {1e9, 1.5e9, 2e9},
         {99},
         {10, 15, 20},
         {-kBig, -kBig, -kBig},
         {1, 2, 2},
         {{0, 0}},
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        CLimitTestMgr mgr;
        // Turned off before the setters so that the switch and the lines are stored under kCh
        // itself and not under -200.
        mgr.SetAllChannels(false);
        mgr.SetTestOn(kCh, true);
        mgr.SetLines(kCh, k.lines);
        LimitTestResult out;
        out.failRuns = {{7, 7}}; // outputs are overwritten, never appended to
        mgr.RunTest(kCh, kLogM, k.x, k.y, out);
        // The doubles are compared for exact equality, so a new case needs stimuli whose
        // interpolated bounds come out without rounding.
        EXPECT_EQ(out.upperBounds, k.upper);
        EXPECT_EQ(out.lowerBounds, k.lower);
        EXPECT_EQ(out.pointResults, k.points);
        EXPECT_EQ(out.failRuns, k.runs);
        EXPECT_EQ(out.result, k.result);
        // A second run over the same data gives the same outcome.
        LimitTestResult again;
        // This result object starts empty while the first held a stale run, so equal outcomes also
        // show that earlier contents have no influence.
        mgr.RunTest(kCh, kLogM, k.x, k.y, again);
        EXPECT_EQ(again.pointResults, out.pointResults);
        EXPECT_EQ(again.failRuns, out.failRuns);
    }
}

TEST(LimitTest, NotTestedWhenOffOrWithoutLinesOfTheFormat) {
    CLimitTestMgr mgr;
    mgr.SetAllChannels(false);
    // A flat upper limit of 0 against values of 5: the data fails whenever it is tested, so a 2
    // below can only mean that the test was skipped.
    mgr.SetLines(kCh, {Line("MAX", {{1e9, 0, true}, {2e9, 0, true}})});
    const std::vector<double> x{1e9, 2e9}, y{5, 5};
    LimitTestResult out;
    mgr.RunTest(kCh, kLogM, x, y, out); // switch off
    EXPECT_EQ(out.result, 2);
    // A skipped test still fills its outputs to the length of the stimuli, with 2 for each point
    // and open bounds on both sides.
    EXPECT_EQ(out.pointResults, (std::vector<int>{2, 2}));
    EXPECT_EQ(out.upperBounds, (std::vector<double>{kBig, kBig}));
    EXPECT_EQ(out.lowerBounds, (std::vector<double>{-kBig, -kBig}));
    EXPECT_TRUE(out.failRuns.empty());
    mgr.SetTestOn(kCh, true);
    // The switch is on now, but the channel's only line has format 9, so no line is left to test
    // against.
    mgr.RunTest(kCh, 10, x, y, out); // no line in "LinM"
    EXPECT_EQ(out.result, 2);
    EXPECT_EQ(out.pointResults, (std::vector<int>{2, 2}));
    mgr.RunTest(kCh, kLogM, x, y, out);
    // The same data fails once both switch and format match, which confirms that the earlier
    // results came from the conditions and not from the values.
    EXPECT_EQ(out.result, 1);
    // Nothing was set for this channel, and all-channels is off, so the lines of kCh do not apply.
    // The failure left in the reused result must also be overwritten.
    mgr.RunTest(kCh + 1, kLogM, x, y, out); // another channel
    EXPECT_EQ(out.result, 2);
}

TEST(LimitTest, CombinedResults) {
    // In each of these pairs the higher code wins: a failure outranks a pass, and an untested part
    // outranks both, so 1 with 2 gives 2.
    EXPECT_EQ(CombineLimitResults(0, 0), 0);
    EXPECT_EQ(CombineLimitResults(0, 1), 1);
    EXPECT_EQ(CombineLimitResults(1, 2), 2);
    EXPECT_EQ(CombineLimitResults(2, 0), 2);
}

} // namespace
