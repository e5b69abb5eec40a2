// The arch Define Measurement sheet's rules as tables: the band table, which page opens, what
// counts as a change, the pages' checks, and OK and Cancel against the recording analyzer.

#include "tests/methods/arch/channel/TestArchHost.h"

#include "instruments/core/ModuleClassIds.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/sheet/ArchBandTable.h"
#include "methods/arch/sheet/ArchSetupSheet.h"
#include "platform/operator/ScriptedOperator.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace velloran::arch;
using velloran::instruments::FakeMeas;

// The bounds of GetBandEntry are checked along with the texts. An index below the range, such as
// -3, gives entry 0, and one above it, such as 99, gives an entry with no text and all zeros, so a
// caller can read the result without checking its index first. Entries 14 and 15 are real rows of
// the table that happen to be empty.
TEST(ArchBandTable, SixteenEntriesWithTheirTextsAndTwoEmptyOnes) {
    ASSERT_EQ(BandTable().size(), 16u);
    const struct {
        int index;
        const char* text;
        double lower, upper, inner, outer, height, width;
    } rows[] = {
        {0, " 7.0 mm\t  Coax\t 0.0-18.0 GHz", 0, 1.8e10, 0.00304, 0.007, 0, 0},
        {1, " 3.5 mm\t  Coax\t 0.0-34.0 GHz", 0, 3.4e10, 0.00152, 0.0035, 0, 0},
        {6, " X Band\t  W/G\t8.20-12.4 GHz", 8.2e9, 1.24e10, 0, 0, 0.01016, 0.02285},
        {11, " U Band\t  W/G\t40.0-60.0 GHz", 4e10, 6e10, 0, 0, 0.002388, 0.00478},
        {13, " W Band\t  W/G\t75.0-110.0 GHz", 7.5e10, 1.1e11, 0, 0, 0.00127, 0.00254},
        {14, "", 0, 0, 0, 0, 0, 0},
        {15, "", 0, 0, 0, 0, 0, 0},
        {-3, " 7.0 mm\t  Coax\t 0.0-18.0 GHz", 0, 1.8e10, 0.00304, 0.007, 0, 0},
        {99, "", 0, 0, 0, 0, 0, 0},
    };
    // The numbers are compared exactly, not within a tolerance, so a table entry must hold the
    // same value as the literal in the row above. Coax rows leave the waveguide sizes at 0 and
    // waveguide rows leave the coax diameters at 0.
    for (const auto& r : rows) {
        const BandEntry& e = GetBandEntry(r.index);
        EXPECT_STREQ(e.text, r.text) << r.index;
        EXPECT_EQ(e.lowerFrequency, r.lower) << r.index;
        EXPECT_EQ(e.upperFrequency, r.upper) << r.index;
        EXPECT_EQ(e.coaxInner, r.inner) << r.index;
        EXPECT_EQ(e.coaxOuter, r.outer) << r.index;
        EXPECT_EQ(e.waveguideHeight, r.height) << r.index;
        EXPECT_EQ(e.waveguideWidth, r.width) << r.index;
    }
    // A new channel's coax values are entry 0 in millimetres.
    const CArch fresh;
    // The table holds metres and the channel millimetres: 0.00304 becomes 3.04. The multiplication
    // can round, hence the comparison for nearly equal doubles.
    EXPECT_DOUBLE_EQ(fresh.m_conductorInnerDiameter, GetBandEntry(0).coaxInner * 1000);
    EXPECT_DOUBLE_EQ(fresh.m_conductorOuterDiameter, GetBandEntry(0).coaxOuter * 1000);
    EXPECT_EQ(fresh.m_waveguideWidth, GetBandEntry(0).waveguideHeight * 1000);
}

// An argument of -1 opens the page the last sheet closed on, taken as it is; any other argument is
// a page number that does not count the ports page, so it moves up by one when there are more than
// two ports. A result past the last page falls back to 0. With 4 ports, argument 1 gives 2, while
// argument 2 gives 3, past the last index 2, hence 0.
TEST(ArchSheetRules, TheStartPage) {
    const struct {
        int argument, last, ports, expected;
    } cases[] = {
        {-1, 2, 2, 0}, // a new channel on a two-port analyzer: past the sweep, the band table
        {-1, 1, 2, 1}, // closed on the sweep page: the sweep page
        {-1, -1, 2, 0}, {-1, 2, 4, 2}, {0, 2, 2, 0}, {1, 0, 2, 1},
        {1, 0, 4, 2},  // plus one for the ports page
        {2, 0, 4, 0},  // past the last page
        {5, 0, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchSetupSheet::StartPage(c.argument, c.last, c.ports), c.expected)
            << c.argument << " " << c.last << " " << c.ports;
}

// Frequencies are compared as physical values, not as the typed number and unit: 6 GHz entered as
// 6000 MHz is the same stop. A start 400 Hz away still counts as equal and one 600 Hz away does
// not. The other settings count as soon as they differ.
TEST(ArchSheetRules, WhatCountsAsAChangeOfTheSweep) {
    ArchSheetValues v;
    v.startValue = 2.0;
    v.startUnit = "GHz";
    v.stopValue = 6.0;
    v.stopUnit = "GHz";
    v.numPoints = 201;
    const struct {
        const char* name;
        std::function<void(ArchSweepPage&)> edit;
        bool changed;
    } cases[] = {
        {"nothing", [](ArchSweepPage&) {}, false},
        {"start 400 Hz", [](ArchSweepPage& p) { p.startValue = 2.0000004; }, false},
        {"start 600 Hz", [](ArchSweepPage& p) { p.startValue = 2.0000006; }, true},
        {"stop in other units", [](ArchSweepPage& p) {
             // Both fields must be edited together, since 6000 with the unit left at GHz would be
             // a different frequency.
             p.stopValue = 6000.0;
             p.stopUnit = "MHz";
         }, false},
        {"points", [](ArchSweepPage& p) { p.numPoints = 202; }, true},
        {"sweep type", [](ArchSweepPage& p) { p.sweepType = 1; }, true},
        {"IF bandwidth", [](ArchSweepPage& p) { p.ifBandwidth = 1000; }, true},
        {"power", [](ArchSweepPage& p) { p.sourcePower = -5; }, true},
        {"averaging", [](ArchSweepPage& p) { p.averageCount = 4; }, true},
    };
    // Each case gets a page built anew from the same values, so an edit never carries over into
    // the next case.
    for (const auto& c : cases) {
        ArchSweepPage page(v);
        c.edit(page);
        EXPECT_EQ(page.Changed(), c.changed) << c.name;
    }
}

// CheckLeave returns the message that keeps the operator on the page, or nothing when the page may
// be left.
TEST(ArchSheetRules, LeavingTheSweepAndPortsPages) {
    ArchSheetValues v;
    ArchSweepPage page(v);
    page.startValue = 3;
    page.startUnit = "GHz";
    page.stopValue = 2;
    page.stopUnit = "GHz";
    ASSERT_TRUE(page.CheckLeave().has_value());
    EXPECT_EQ(page.CheckLeave()->text, "The start frequency must be less than the stop frequency.");
    EXPECT_EQ(page.CheckLeave()->caption, "Setup");
    page.stopValue = 3; // equal passes
    EXPECT_FALSE(page.CheckLeave().has_value());
    // Start and stop are both 3 GHz by now, so the frequency check passes and the message can only
    // come from the number of points.
    page.numPoints = 0;
    EXPECT_EQ(page.CheckLeave()->text, "The number of points must be greater than zero.");
    EXPECT_EQ(ArchPortsPage(2, 2).CheckLeave()->text, "The two ports cannot be the same.");
    EXPECT_FALSE(ArchPortsPage(1, 3).CheckLeave().has_value());

    // Choosing a log sweep with holder type 2 does two things: it returns the message and it sets
    // the page's sweep type to 0. With holder type 0 it returns nothing and the type becomes 1.
    page.holderType = 2;
    const auto refused = page.OnLogSweep();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, "'Log sweep' is not allowed with a freespace sample holder.  The "
                             "setup is being changed to 'Linear sweep'.");
    EXPECT_EQ(refused->caption, "Free Space Calibration");
    EXPECT_EQ(page.sweepType, 0);
    page.holderType = 0;
    EXPECT_FALSE(page.OnLogSweep().has_value());
    EXPECT_EQ(page.sweepType, 1);
}

TEST(ArchSheetRules, TheBandTablePageRefillsAndHidesItsOtherBoxes) {
    ArchLookupPage page;
    page.OnSetActive();
    ASSERT_EQ(page.list.size(), 16u);
    EXPECT_EQ(page.list[2], " S Band\t  W/G\t2.60-3.95 GHz");
    EXPECT_EQ(page.list[15], "");
    EXPECT_TRUE(page.setStartStop);
    EXPECT_FALSE(page.setCutoff);
    EXPECT_FALSE(page.setAirGap);
    EXPECT_FALSE(page.cutoffAndAirGapVisible);
    ArchSheetValues v;
    ArchSweepPage sweep(v);
    // Apply writes straight into the sweep page and picks a unit for each value: 0 stays in Hz,
    // while 1.8e10 Hz is shown as 18 GHz.
    page.Apply(0, sweep); // the coax entries start at 0 Hz
    EXPECT_EQ(sweep.startValue, 0.0);
    EXPECT_EQ(sweep.startUnit, "Hz");
    EXPECT_EQ(sweep.stopValue, 18.0);
    EXPECT_EQ(sweep.stopUnit, "GHz");
    page.Apply(-1, sweep);
    EXPECT_EQ(sweep.stopValue, 18.0);
}

// A runner that plays the operator on the sheet's pages, then presses OK or Cancel.
struct ScriptedSheet : ArchSheetRunner {
    // Run notes the start page before the script can touch the sheet, then returns the preset
    // result. Without a script it acts as an operator who presses the button and edits nothing.
    std::function<void(ArchSetupSheet&)> script;
    int result = kSheetOk;
    int shownPage = -1;
    int Run(ArchSetupSheet& sheet) override {
        shownPage = sheet.startPage;
        if (script)
            script(sheet);
        return result;
    }
};

class ArchSheet : public ::testing::Test {
protected:
    // The fake's readings and the channel's own sweep are set to the same 2 to 6 GHz with 201
    // points. The calibration is marked valid so that a test can see it cleared, and the calls are
    // wiped last so that counts start with the sheet.
    void SetUp() override {
        fake->setNumber("ReadStartFrequency", 2e9);
        fake->setNumber("ReadStopFrequency", 6e9);
        fake->setNumber("ReadNumPoints", 201);
        host.instrument = fake.get();
        arch.SetDocument(&host);
        arch.SetInstrument(fake.get());
        arch.SetStartFrequency(2e9);
        arch.SetStopFrequency(6e9);
        arch.m_numPoints = 201;
        arch.BuildFrequencyList();
        arch.m_archCalibrated = true;
        fake->clearCalls();
    }
    // Members are destroyed in reverse order, so the channel goes before the host and the fake
    // whose plain pointers it was given. Keep them declared ahead of it.
    velloran::com::ComPtr<FakeMeas> fake = FakeMeas::create();
    TestArchHost host;
    CArch arch;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
    ScriptedSheet runner;
};

// The average count is cut to a whole number, not rounded: 8.7 becomes 8. This one change is
// enough to send the whole setup once and to drop the calibration.
TEST_F(ArchSheet, OnlyTheAveragingChangedResendsAndClearsTheCalibration) {
    runner.script = [](ArchSetupSheet& s) {
        s.sweep.averageCount = 8.7;
        s.activePage = s.SweepPageIndex();
    };
    ShowSetupSheet(arch, -1, runner);
    EXPECT_EQ(arch.m_averageCount, 8);
    EXPECT_FALSE(arch.m_archCalibrated);
    EXPECT_EQ(fake->count("Setup_inst"), 1);
    EXPECT_EQ(fake->count("SetAverageCount"), 1);
    EXPECT_EQ(host.clearedSlots, 1);
    EXPECT_EQ(arch.m_lastSetupPage, 1);
    EXPECT_EQ(arch.m_setupFlag, 1);
    // Closed on the sweep page, the next sheet opens there.
    ScriptedSheet again;
    again.result = kSheetCancel;
    ShowSetupSheet(arch, -1, again);
    EXPECT_EQ(again.shownPage, 1);
}

TEST_F(ArchSheet, OfflineAChangedSweepIsTakenWithoutAWord) {
    // The instrument is removed from both the host and the channel. The fixture still holds the
    // fake, so its call list can be read at the end to show that nothing reached it.
    host.instrument = nullptr;
    arch.DetachInstrument();
    runner.script = [](ArchSetupSheet& s) {
        s.sweep.numPoints = 101;
        s.activePage = s.SweepPageIndex();
    };
    ShowSetupSheet(arch, -1, runner);
    EXPECT_TRUE(op.Messages().empty());
    EXPECT_EQ(arch.m_numPoints, 101);
    EXPECT_EQ(arch.m_frequencies.GetSize(), 101);
    EXPECT_FALSE(arch.m_archCalibrated);
    EXPECT_EQ(host.clearedSlots, 1);
    EXPECT_EQ(host.viewUpdates, 1);
    EXPECT_FALSE(arch.HasStatusDialog());
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(ArchSheet, AStartMovedBy400HzIsNoChange) {
    runner.script = [](ArchSetupSheet& s) { s.sweep.startValue = 2.0000004; };
    ShowSetupSheet(arch, 0, runner);
    EXPECT_TRUE(arch.m_archCalibrated);
    EXPECT_EQ(fake->count("Setup_inst"), 0);
    EXPECT_EQ(arch.m_frequencies.GetSize(), 201);
}

TEST_F(ArchSheet, TheXBandAppliedWithoutVisitingTheSweepPage) {
    runner.script = [this](ArchSetupSheet& s) {
        s.lookup.OnSetActive();
        // Apply fills the sweep page's values although that page is never opened, and OK takes
        // them from there. The band sets only start and stop, so the 201 points stay and the
        // frequency list is rebuilt from 8.2 GHz.
        s.lookup.Apply(6, s.sweep);
        s.activePage = 0;
        // The analyzer takes the sweep it is sent.
        fake->setNumber("ReadStartFrequency", 8.2e9);
        fake->setNumber("ReadStopFrequency", 12.4e9);
    };
    ShowSetupSheet(arch, -1, runner);
    EXPECT_DOUBLE_EQ(arch.StartHz(), 8.2e9);
    EXPECT_DOUBLE_EQ(arch.StopHz(), 12.4e9);
    EXPECT_FALSE(arch.m_archCalibrated);
    EXPECT_EQ(fake->count("Setup_inst"), 1);
    EXPECT_EQ(arch.m_frequencies.GetSize(), 201);
    EXPECT_DOUBLE_EQ(arch.m_frequencies[0], 8.2e9);
}

// Without a ports page the operator could not correct ports 3 and 1, so OK sets them to 1 and 2.
// With four ports the page exists, and its indexes count from zero: 2 and 3 mean ports 3 and 4.
TEST_F(ArchSheet, PortsOfALoadedSetupOnATwoPortAnalyzerBecomeOneAndTwo) {
    arch.m_port1 = 3;
    arch.m_port2 = 1;
    bool portsPage = true;
    runner.script = [&portsPage](ArchSetupSheet& s) { portsPage = s.hasPortsPage; };
    ShowSetupSheet(arch, -1, runner);
    EXPECT_FALSE(portsPage);
    EXPECT_EQ(arch.m_port1, 1);
    EXPECT_EQ(arch.m_port2, 2);

    host.ports = 4;
    runner.script = [](ArchSetupSheet& s) {
        EXPECT_TRUE(s.hasPortsPage);
        EXPECT_EQ(s.PageCount(), 3);
        s.ports.index1 = 2;
        s.ports.index2 = 3;
    };
    // Clearing here makes the count below cover the second sheet alone.
    fake->clearCalls();
    ShowSetupSheet(arch, -1, runner);
    EXPECT_EQ(arch.m_port1, 3);
    EXPECT_EQ(arch.m_port2, 4);
    EXPECT_EQ(fake->count("Setup_inst"), 1);
}

// These values must pass through the sheet unaltered, to the last bit, over three rounds of OK
// with no edits. A conversion that rounded on the way in or out would show here.
TEST_F(ArchSheet, CarriedValuesSurviveAnyNumberOfOks) {
    arch.m_model = 5;
    arch.m_holderType = 1;
    arch.m_holderLength = 0.0127;
    arch.m_cutoffUnit = "MHz";
    arch.m_gapCorrectionOn = 1;
    arch.m_sampleOuterDiameter = 6.98;
    arch.m_waveguideWidth = 22.86;
    arch.m_verifyEstimate = 1;
    for (int i = 0; i < 3; ++i)
        ShowSetupSheet(arch, -1, runner);
    EXPECT_EQ(arch.m_model, 5);
    EXPECT_EQ(arch.m_holderType, 1);
    EXPECT_EQ(arch.m_holderLength, 0.0127);
    EXPECT_EQ(arch.m_cutoffUnit, "MHz");
    EXPECT_EQ(arch.m_gapCorrectionOn, 1);
    EXPECT_EQ(arch.m_sampleOuterDiameter, 6.98);
    EXPECT_EQ(arch.m_waveguideWidth, 22.86);
    EXPECT_EQ(arch.m_verifyEstimate, 1);
    EXPECT_TRUE(arch.m_archCalibrated);
}

TEST_F(ArchSheet, CancelChangesNothing) {
    runner.result = kSheetCancel;
    runner.script = [](ArchSetupSheet& s) {
        s.sweep.numPoints = 11;
        s.activePage = 1;
    };
    ShowSetupSheet(arch, -1, runner);
    EXPECT_EQ(arch.m_numPoints, 201);
    // The script moved to page 1, but only OK stores the page; 2 is the value a new channel starts
    // with.
    EXPECT_EQ(arch.m_lastSetupPage, 2);
    EXPECT_TRUE(arch.m_archCalibrated);
    EXPECT_TRUE(fake->calls().size() <= 1u); // HasListMode only
}

// Building the sheet is enough to decide this; no runner is needed. The refused sheet turns only
// its own page's sweep type to 0: the channel keeps 1, which is why the second sheet, built from
// the same channel, can show the log sweep again.
TEST_F(ArchSheet, TheModuleDecidesLogSweepAndTheIfbwControls) {
    arch.m_sweepType = 1;
    fake->setResult("HasListMode", 1);
    ArchSetupSheet refused(arch, -1);
    EXPECT_FALSE(refused.values.logSweepAllowed);
    EXPECT_EQ(refused.sweep.sweepType, 0);
    refused.sweep.OnSetActive();
    EXPECT_FALSE(refused.sweep.logSweepEnabled);
    EXPECT_FALSE(refused.sweep.ifbwPowerVisible);
    fake->setResult("HasListMode", 0);
    host.clsid = std::string(velloran::instruments::kModule6EClsid);
    ArchSetupSheet allowed(arch, -1);
    EXPECT_EQ(allowed.sweep.sweepType, 1);
    allowed.sweep.OnSetActive();
    EXPECT_TRUE(allowed.sweep.logSweepEnabled);
    EXPECT_TRUE(allowed.sweep.ifbwPowerVisible);
}

} // namespace
