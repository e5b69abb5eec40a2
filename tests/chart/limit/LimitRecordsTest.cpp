// Stored forms of limit points, lines and settings against records written by hand.
#include "chart/limit/LimitTestMgr.h"
#include "model/archive/ArchiveException.h"
#include "tests/chart/support/RecordBytes.h"

#include <gtest/gtest.h>

namespace {

// The expected bytes for the object built by Settings(), so the two must be changed together. Keys
// within each map are written in ascending order.
RecordBytes SettingsRecord() {
    RecordBytes r;
    r.I32(1).I32(0);    // schema, all-channels flag
    r.I32(2);           // lines map: two keys
    r.I32(-200).I32(0); //   -200 without lines
    r.I32(3).I32(1);    //   channel 3, one line
    // A line is its own schema, type text, format and point count. Each point then follows with
    // its own schema, stimulus, response and connect byte.
    r.I32(1).S("MIN").I32(9).I32(2);
    r.I32(1).D(1e9).D(-3.5).B(1);
    r.I32(1).D(2e9).D(-4.5).B(0);
    r.I32(1).I32(3).B(1);             // test-on
    r.I32(2).I32(1).B(0).I32(3).B(1); // line-on
    return r;
}

CLimitTestMgr Settings() {
    CLimitTestMgr mgr;
    // Must come first: while all-channels is on, the setters store under -200 whatever channel
    // they are given.
    mgr.SetAllChannels(false);
    LimitLine l;
    l.type = "MIN";
    l.format = 9;
    l.points = {{1e9, -3.5, true}, {2e9, -4.5, false}};
    // An empty list still makes a key, which gives the record its -200 entry with a count of zero.
    mgr.SetLines(CLimitTestMgr::kAllChannels, {});
    mgr.SetLines(3, {l});
    mgr.SetTestOn(3, true);
    mgr.SetLineOn(1, false);
    mgr.SetLineOn(3, true);
    return mgr;
}

TEST(LimitRecords, SettingsRecordIsByteExactAndRoundTrips) {
    CLimitTestMgr mgr = Settings();
    // Comparing with handwritten bytes catches a mistake made alike in storing and loading, which
    // a round trip alone would hide.
    EXPECT_EQ(Store(mgr), SettingsRecord().b);
    CLimitTestMgr back;
    Load(back, SettingsRecord().b);
    EXPECT_FALSE(back.GetAllChannels());
    EXPECT_EQ(back.GetLineMap(), mgr.GetLineMap());
    EXPECT_EQ(Store(back), SettingsRecord().b);
}

TEST(LimitRecords, LoadingKeepsTheFirstOfTwoSwitchEntriesAndReadsAnyNonZeroByte) {
    RecordBytes r;
    r.I32(1).I32(0).I32(0);
    // Channel 4 appears twice, first with 7 and then with 0. It reads as on only if 7 counts as
    // true and the second entry is dropped.
    r.I32(2).I32(4).B(7).I32(4).B(0);
    r.I32(0);
    CLimitTestMgr mgr;
    Load(mgr, r.b);
    EXPECT_FALSE(mgr.GetAllChannels());
    EXPECT_TRUE(mgr.IsTestOn(4));
}

TEST(LimitRecords, PointAndLineRecords) {
    LimitPoint p{2.5e9, 1.25, false};
    EXPECT_EQ(Store(p), RecordBytes().I32(1).D(2.5e9).D(1.25).B(0).b);
    LimitLine l;
    l.points = {p};
    l.format = 16;
    // The type was never set, so the default "MAX" is written. The second pair of ones is the
    // point count and the point's own schema.
    EXPECT_EQ(Store(l),
              RecordBytes().I32(1).S("MAX").I32(16).I32(1).I32(1).D(2.5e9).D(1.25).B(0).b);
}

TEST(LimitRecords, DamagedRecordsRaiseTheArchiveErrorAndChangeNothing) {
    // Each record is well formed up to its one defect. The last ends after the test-on count, so
    // the line-on count is missing.
    const std::vector<std::pair<const char*, RecordBytes>> cases{
        {"settings schema 2", RecordBytes().I32(2).I32(0).I32(0).I32(0).I32(0)},
        {"line schema 2", RecordBytes().I32(1).I32(0).I32(1).I32(3).I32(1).I32(2).S("MAX")},
        {"point schema 0",
         RecordBytes().I32(1).I32(0).I32(1).I32(3).I32(1).I32(1).S("MAX").I32(9).I32(1).I32(0)},
        {"negative key count", RecordBytes().I32(1).I32(0).I32(-1)},
        {"line count beyond the stream", RecordBytes().I32(1).I32(0).I32(1).I32(3).I32(100000)},
        {"point count beyond the stream",
         RecordBytes().I32(1).I32(0).I32(1).I32(3).I32(1).I32(1).S("MAX").I32(9).I32(1 << 30)},
        {"switch count beyond the stream", RecordBytes().I32(1).I32(0).I32(0).I32(1 << 28)},
        {"cut short", RecordBytes().I32(1).I32(0).I32(0).I32(0)},
    };
    for (const auto& [what, r] : cases) {
        SCOPED_TRACE(what);
        // Every case starts from filled settings, so comparing the stored bytes afterwards would
        // reveal a partly applied load.
        CLimitTestMgr mgr = Settings();
        EXPECT_THROW(Load(mgr, r.b), CArchiveException);
        EXPECT_EQ(Store(mgr), SettingsRecord().b);
    }
    LimitPoint p{1, 2, true};
    // The values after the bad schema are complete, so a load that assigned before checking would
    // leave the stimulus at 5.
    EXPECT_THROW(Load(p, RecordBytes().I32(2).D(5).D(5).B(0).b), CArchiveException);
    EXPECT_EQ(p.stimulus, 1);
}

} // namespace
