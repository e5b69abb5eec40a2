// The multiple-measurement series: its file names, the time texts, each run's file written
// whole by the document on the UI thread, Stop during the pause within a second, and a failed
// run that ends the series and is named.

#include "methods/probe/document/MultipleMeasurements.h"

#include "tests/platform/registry/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(MultipleMeasurements, NamesAndTimes) {
    struct Case {
        const char* path;
        int i;
        const char* want;
    };
    // The run number goes in front of the extension, or at the end if there is none. The dot in
    // "/data.d/run" belongs to a folder and must not be taken for an extension.
    for (const Case& c :
         {Case{"/data/run.prn", 1, "/data/run1.prn"}, Case{"/data/run.prn", 12, "/data/run12.prn"},
          Case{"/data.d/run", 3, "/data.d/run3"}, Case{"run", 2, "run2"}})
        EXPECT_EQ(vovur::RunFileName(c.path, c.i), c.want);
    // (201 x 0.05 + 60) x 10 = 700 s.
    EXPECT_EQ(vovur::TotalRequired(201, 60, 10), 700);
    EXPECT_EQ(vovur::TimeSpanText(700), "0 Days : 00 Hrs : 11 Mins : 40 Secs");
    // 90061 = 86400 + 3600 + 60 + 1, so each unit appears once and a wrong divisor shows.
    EXPECT_EQ(vovur::TimeSpanText(90061), "1 Days : 01 Hrs : 01 Mins : 01 Secs");
    // With false the day part is left out: 3725 = 1 x 3600 + 2 x 60 + 5.
    EXPECT_EQ(vovur::TimeSpanText(3725, false), "01 Hrs : 02 Mins : 05 Secs");
}

// The UI thread of the test: ticks every 100 ms until the series ends or the time is up.
template <class Until>
void TickUntil(vovur::MultipleMeasurements& run, Until until,
               std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Tick comes first in the condition, so the series advances before until is asked, and a false
    // return ends the loop at once. The 0.1 passed matches the 100 ms slept; the deadline keeps a
    // series that hangs from blocking the test.
    while (run.Tick(0.1) && !until() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
}

TEST(MultipleMeasurements, EveryRunWritesItsWholeFileOnTheUiThread) {
    TempDir dir;
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<std::string> memories;
    int measured = 0;
    bool offThread = false;
    vovur::MultipleMeasurements run(vovur::MultipleMeasurements::Steps{
        [&] {
            // The flag latches: one call on another thread keeps it true, whatever thread later
            // calls come from.
            offThread = offThread || std::this_thread::get_id() != ui;
            ++measured;
            return true;
        },
        [&](const std::string& path) {
            offThread = offThread || std::this_thread::get_id() != ui;
            std::ofstream(path) << "frequency\te'\te''\r\n1\t2\t3\r\n";
            return true;
        },
        [&](const std::string& name) { memories.push_back(name); }});
    ASSERT_TRUE(run.Start(3, 0, (dir.path() / "run.prn").string(), true, 1));
    // The refused second Start must leave the running series alone, which the counts of three
    // below confirm.
    EXPECT_FALSE(run.Start(1, 0, "", false, 1)); // one series at a time
    TickUntil(run, [] { return false; });
    EXPECT_FALSE(run.Active());
    EXPECT_FALSE(offThread);
    EXPECT_EQ(measured, 3);
    EXPECT_EQ(run.Completed(), 3);
    EXPECT_EQ(run.Failed(), 0);
    EXPECT_EQ(memories, (std::vector<std::string>{"Mem1", "Mem2", "Mem3"}));
    for (int i = 1; i <= 3; ++i) {
        // The files are read back after the series has ended, so a missing or cut one shows up
        // with its run number.
        std::ifstream in(dir.path() / ("run" + std::to_string(i) + ".prn"));
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text, "frequency\te'\te''\r\n1\t2\t3\r\n") << i;
    }
}

TEST(MultipleMeasurements, StopDuringThePauseEndsWithinASecond) {
    int measured = 0;
    vovur::MultipleMeasurements run(vovur::MultipleMeasurements::Steps{
        [&] { return ++measured > 0; }, [](const std::string&) { return true; },
        [](const std::string&) {}});
    ASSERT_TRUE(run.Start(5, 30, "", false, 150));
    TickUntil(
        run, [&] { return run.Waiting(); }, 2s);
    // Without this check a series that never reached its pause would make the timing below
    // meaningless.
    ASSERT_TRUE(run.Waiting());
    const auto stopped = std::chrono::steady_clock::now();
    run.Stop();
    // Stop is followed by more ticks because the series ends through Tick, whose false return
    // leaves the loop.
    TickUntil(
        run, [] { return false; }, 3s);
    EXPECT_FALSE(run.Active());
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);
    // The count is still zero although the pause was reached, so the pause comes before the first
    // measurement too.
    EXPECT_EQ(measured, 0); // no measurement after Stop
    EXPECT_EQ(run.Completed(), 0);
}

TEST(MultipleMeasurements, AFailedRunEndsTheSeriesAndIsNamed) {
    int measured = 0;
    std::vector<std::string> files;
    vovur::MultipleMeasurements run(
        vovur::MultipleMeasurements::Steps{[&] { return ++measured != 2; },
                                           [&](const std::string& path) {
                                               files.push_back(path);
                                               return true;
                                           },
                                           [](const std::string&) {}});
    // The save step just records the path it is given, so the relative name creates no file in the
    // working folder.
    ASSERT_TRUE(run.Start(4, 0, "m.prn", false, 1));
    TickUntil(run, [] { return false; });
    // Failed gives the number of the run that failed, not a count: run 2 fails, run 1 is the one
    // completed, and runs 3 and 4 are not measured. Run 2 gets no file either.
    EXPECT_EQ(run.Failed(), 2);
    EXPECT_EQ(run.Completed(), 1);
    EXPECT_EQ(measured, 2);
    EXPECT_EQ(files, std::vector<std::string>{"m1.prn"});
}

TEST(MultipleMeasurements, GoingAwayWhileRunningStopsAndWaits) {
    std::atomic<int> measured{0};
    {
        // The inner block destroys the series 200 ms after Start, inside its pause and without a
        // single Tick. The steps refer to measured, so it is declared outside and outlives them.
        vovur::MultipleMeasurements run(vovur::MultipleMeasurements::Steps{
            [&] { return ++measured > 0; }, [](const std::string&) { return true; },
            [](const std::string&) {}});
        ASSERT_TRUE(run.Start(3, 20, "", false, 60));
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(measured, 0);
}

} // namespace
