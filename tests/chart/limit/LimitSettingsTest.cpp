// Per-channel switches and lines, the all-channels entry -200, and rerunning a chart's tests.
#include "chart/limit/LimitTestMgr.h"
#include "chart/limit/LimitTestTarget.h"

#include <gtest/gtest.h>

namespace {

// The response serves as a tag by which the tests tell lines apart, and the type stays at its
// default.
LimitLine Line(int format, double response) {
    LimitLine l;
    l.format = format;
    l.points = {{1e9, response, true}};
    return l;
}

TEST(LimitSettings, AllChannelsIsOnAfterConstructionAndStoresUnderMinus200) {
    CLimitTestMgr mgr;
    EXPECT_TRUE(mgr.GetAllChannels());
    mgr.SetTestOn(2, true);
    mgr.SetLineOn(2, true);
    mgr.SetLines(2, {Line(9, 1), Line(10, 2), Line(9, 3)});
    // Channel 1 reads what was set for channel 2.
    EXPECT_TRUE(mgr.IsTestOn(1));
    EXPECT_TRUE(mgr.IsLineOn(1));
    // Starts with a line of another format to show that GetLines replaces the contents of the
    // vector. Of the stored formats 9, 10 and 9, the first and third are returned, in stored
    // order.
    std::vector<LimitLine> lines{Line(1, 0)};
    mgr.GetLines(1, 9, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points[0].response, 1);
    EXPECT_EQ(lines[1].points[0].response, 3);
    std::map<int, bool> testOn, lineOn;
    std::map<int, std::vector<LimitLine>> all;
    mgr.CopyTo(testOn, lineOn, all);
    EXPECT_TRUE(testOn.at(CLimitTestMgr::kAllChannels));
    // CopyTo hands out the stored lines unfiltered, so the format 10 line is counted here too.
    EXPECT_EQ(all.at(CLimitTestMgr::kAllChannels).size(), 3u);
    EXPECT_EQ(all.count(2), 0u); // nothing was stored under 2 itself
}

TEST(LimitSettings, PerChannelEntriesWhenAllChannelsIsOff) {
    CLimitTestMgr mgr;
    mgr.SetAllChannels(false);
    mgr.SetTestOn(2, true);
    EXPECT_TRUE(mgr.IsTestOn(2));
    EXPECT_FALSE(mgr.IsTestOn(1)); // absent reads as off
    EXPECT_FALSE(mgr.IsLineOn(2));
    std::map<int, bool> testOn, lineOn;
    std::map<int, std::vector<LimitLine>> all;
    mgr.CopyTo(testOn, lineOn, all);
    EXPECT_EQ(testOn.count(1), 1u); // and is created as off by the read
    EXPECT_FALSE(testOn.at(1));
}

TEST(LimitSettings, SwitchingAllChannelsOffCopiesOnlyToHeldKeys) {
    CLimitTestMgr mgr;
    mgr.SetAllChannels(false);
    // Even an off entry makes channel 1 a held key, but only in the test switch map. Channel 5 is
    // likewise held only in the line map, and each map is treated by its own keys.
    mgr.SetTestOn(1, false);
    mgr.SetLines(5, {Line(9, 7)});
    mgr.SetAllChannels(true);
    mgr.SetTestOn(9, true); // stored under -200
    mgr.SetLines(9, {Line(9, 1), Line(9, 2)});
    mgr.SetAllChannels(true); // unchanged: nothing happens
    // The -200 entries now overwrite the held keys: test-on for channel 1 goes from off to on, and
    // channel 5 goes from one line to two. Channel 9 was only written while all-channels was on,
    // so it has no key to receive a copy.
    mgr.SetAllChannels(false);
    std::map<int, bool> testOn, lineOn;
    std::map<int, std::vector<LimitLine>> lines;
    mgr.CopyTo(testOn, lineOn, lines);
    EXPECT_TRUE(testOn.at(1)); // copied from -200
    EXPECT_EQ(testOn.count(5), 0u);
    EXPECT_EQ(testOn.count(9), 0u);
    EXPECT_EQ(lines.at(5).size(), 2u);
    EXPECT_EQ(lines.count(1), 0u);
    // No line switch was ever set, so there was neither a value to copy nor a key to copy it to.
    EXPECT_TRUE(lineOn.empty());
}

// A trace's position is its index in channels. Updates are recorded in call order, so a test can
// check which traces were rerun and in what sequence.
class FakeChart : public ILimitTestTarget {
public:
    std::vector<int> channels;
    std::vector<int> updated;
    int GetLimitTraceCount() const override { return static_cast<int>(channels.size()); }
    int GetLimitTraceChannel(int p) const override { return channels[static_cast<std::size_t>(p)]; }
    void UpdateLimitTrace(int p) override { updated.push_back(p); }
};

TEST(LimitSettings, ApplyToChartRerunsTheChannelsTraces) {
    CLimitTestMgr mgr;
    FakeChart chart;
    // Positions 0 and 2 share channel 1, so a per-channel rerun has to find more than the first
    // match.
    chart.channels = {1, 2, 1, 3};
    mgr.ApplyToChart(chart, 1); // all channels: every trace
    EXPECT_EQ(chart.updated, (std::vector<int>{0, 1, 2, 3}));
    // The fake only appends, so the record is emptied before each further call.
    chart.updated.clear();
    mgr.SetAllChannels(false);
    mgr.ApplyToChart(chart, 1);
    EXPECT_EQ(chart.updated, (std::vector<int>{0, 2}));
    chart.updated.clear();
    // With all-channels still off, this call reruns all four traces, as it takes no channel to
    // filter by.
    mgr.ApplyToAllTraces(chart);
    EXPECT_EQ(chart.updated.size(), 4u);
}

TEST(LimitSettings, VocabularyLists) {
    // Vectors compare by position, so the order of the names is fixed as well as their spelling.
    EXPECT_EQ(BuildLimitLineTypeNames(), (std::vector<std::string>{"MAX", "MIN"}));
    const std::vector<std::string> formats{"e'",     "e''",  "e''/e'", "u'",    "u''",
                                           "u''/u'", "LogM", "LinM",   "Phase", "PhaseU",
                                           "Delay",  "SWR",  "Real",   "Imag"};
    EXPECT_EQ(BuildLimitLineFormatNames(), formats);
    EXPECT_EQ(LimitLine().type, "MAX");
    EXPECT_TRUE(LimitPoint().connect);
}

TEST(LimitSettings, GlobalInstanceIsOne) {
    EXPECT_EQ(GetLimitTestMgr(), GetLimitTestMgr());
}

} // namespace
