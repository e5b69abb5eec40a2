// Apply and OK: the pages back into the channel, and which changes set the analyzer up again.
// A change that needs the analyzer drops the gated calibration and rebuilds the frequency
// list; that is what these tests watch on a channel without an analyzer.

#include "engine/line/Line.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/sheet/LineSetup.h"
#include "setup/line/sheet/LineSetupTransfer.h"
#include "tests/engine/TestLineHost.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

using P = SheetPage;

// The channel starts with 1 to 2 GHz, 11 points, a sample thickness of 2.0 and a holder length of
// 10.0. Tests bind a sheet to it, edit the pages, apply, and read the channel back, so expected
// values that a test does not set itself come from here.
class Apply : public ::testing::Test {
protected:
    void SetUp() override {
        line.SetHost(&host);
        line.SetChannelNumber(2);
        line.sweep.startFrequency = 1.0;
        line.sweep.startUnit = "GHz";
        line.sweep.stopFrequency = 2.0;
        line.sweep.stopUnit = "GHz";
        line.sweep.numPoints = 11;
        line.holder.sampleThickness = 2.0;
        line.holder.holderLength = 10.0;
    }
    // Binds a fresh sheet, lets the change act on it, applies, and tells whether the analyzer
    // would have been set up again.
    bool SetsUpAgain(const std::function<void(CLineSetup&)>& change) {
        CLineSetup sheet;
        sheet.SetLine(&line);
        // The marks are preset so that a new set-up can be seen: it clears gatedCalArmed and fills
        // the emptied frequency list. Without the preset an untouched channel could look like one
        // set up again.
        line.calibration.gatedCalArmed = true;
        line.calibration.calibratedAtFixture = true;
        line.sweep.frequencyList.RemoveAll();
        change(sheet);
        EXPECT_TRUE(sheet.OnApplyNow());
        EXPECT_FALSE(sheet.settings.instrumentSettingsChanged); // read and cleared
        const bool again = !line.calibration.gatedCalArmed;
        // The two effects must come together: still armed with an empty list, or disarmed with a
        // filled one. A half-done set-up fails here.
        EXPECT_EQ(again, line.sweep.frequencyList.GetSize() > 0);
        return again;
    }

    // use refers to op and line holds the address of host, so each is declared after what it
    // points to and destroyed before it.
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
    TestLineHost host;
    CLine line;
};

TEST_F(Apply, WhichChangesSetTheAnalyzerUpAgain) {
    struct Case {
        const char* name;
        std::function<void(CLineSetup&)> change;
        bool again;
    } cases[] = {
        {"nothing", [](CLineSetup&) {}, false},
        {"model", [](CLineSetup& s) { s.ClickModel(2); }, false},
        {"order", [](CLineSetup& s) { s.modelPage.orderChoice = 3; }, false},
        {"thickness", [](CLineSetup& s) { s.holderPage.thickness = 3.0; }, false},
        {"points", [](CLineSetup& s) { s.sweepPage.numPoints = 21; }, true},
        {"start", [](CLineSetup& s) { s.sweepPage.startValue = 1.5; }, true},
        {"stop", [](CLineSetup& s) { s.sweepPage.stopValue = 3.0; }, true},
        {"start unit", [](CLineSetup& s) { s.sweepPage.startUnit = "MHz"; }, true},
        {"stop unit",
         [](CLineSetup& s) {
             // The value changes with the unit: 2 MHz would lie below the 1 GHz start and be
             // refused, while 5000 MHz is 5 GHz.
             s.sweepPage.stopValue = 5000.0;
             s.sweepPage.stopUnit = "MHz";
         },
         true},
        {"sweep type", [](CLineSetup& s) { s.sweepPage.sweepType = 1; }, true},
        {"IF bandwidth", [](CLineSetup& s) { s.sweepPage.ifBandwidth = 1000.0; }, true},
        {"power", [](CLineSetup& s) { s.sweepPage.sourcePower = -5.0; }, true},
        {"average", [](CLineSetup& s) { s.sweepPage.averageCount = 4; }, true},
        {"ports", [](CLineSetup& s) { s.portsPage.secondPort = 2; }, true},
        {"gate span", [](CLineSetup& s) { s.gatingPage.gateSpan = 100.0; }, true},
        {"gate shape", [](CLineSetup& s) { s.gatingPage.shapeText = "Wide"; }, true},
        // The on flag counts only with a corrugated guide; elsewhere it is applied as 0.
        {"gate on, coax", [](CLineSetup& s) { s.gatingPage.gatingOn = 1; }, false},
        {"waveguide unit",
         [](CLineSetup& s) {
             s.ClickHolderKind(P::Holder, 1);
             s.holderPage.cutoffValue = 1.0;
             s.waveguidePage.lengthUnit = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp once per test, so it is called again to bring back the starting
        // values. Fields it does not assign, such as the average count, are not put back by it, so
        // a new case must choose a value that differs from what earlier cases applied.
        SetUp();
        EXPECT_EQ(SetsUpAgain(c.change), c.again);
    }
}

TEST_F(Apply, GatingOnTakenOnlyWithACorrugatedGuide) {
    line.holder.holderType = 3;
    EXPECT_TRUE(SetsUpAgain([](CLineSetup& s) { s.gatingPage.gatingOn = 1; }));
    EXPECT_EQ(line.corrections.gatingOn, 1);
    line.holder.holderType = 0;
    line.corrections.gatingOn = 1; // a channel that holds it on applies it as 0
    // The sheet is not edited, yet the stored 1 becoming 0 is itself a difference, and that sets
    // the analyzer up again.
    EXPECT_TRUE(SetsUpAgain([](CLineSetup&) {}));
    EXPECT_EQ(line.corrections.gatingOn, 0);
}

TEST_F(Apply, ValuesReachTheChannelFromThePageInUse) {
    CLineSetup sheet;
    sheet.SetLine(&line);
    EXPECT_EQ(sheet.Title(), "Measurement Description - Channel 2");
    // Model 5 takes its thickness and holder length from the thickness page, so 4.5 must arrive
    // and not the 9.9 of the holder page. The de-embedding values are still read from the holder
    // page and the air gap values from the coaxial page.
    sheet.ClickModel(5);
    sheet.thicknessPage.thickness = 4.5;
    sheet.thicknessPage.holderLength = 7.0;
    sheet.thicknessPage.showWhen = true;
    sheet.holderPage.thickness = 9.9; // not the model's page
    sheet.holderPage.deembed = true;
    sheet.holderPage.port1Thickness = 1.25;
    sheet.coaxPage.correctionOn = true;
    sheet.coaxPage.conductorInner = 3.0;
    sheet.SetActivePage(P::Thickness);
    ASSERT_TRUE(sheet.OnApplyNow());
    EXPECT_EQ(line.options.model, 5);
    EXPECT_EQ(line.holder.sampleThickness, 4.5);
    EXPECT_EQ(line.holder.holderLength, 7.0);
    EXPECT_EQ(line.options.showSetupOnMeasure, 1);
    EXPECT_EQ(line.corrections.deembed, 1);
    EXPECT_EQ(line.holder.port1Thickness, 1.25);
    EXPECT_EQ(line.corrections.airGapCorrection, 1);
    EXPECT_EQ(line.holder.conductorInnerDiameter, 3.0);
    // The page in front is remembered by its position. IndexOf supplies it because positions
    // depend on which pages the sheet has.
    EXPECT_EQ(line.lastSetupPage, sheet.IndexOf(P::Thickness));
    // The holder length changed: the gated calibration no longer fits.
    EXPECT_FALSE(line.calibration.gatedCalArmed);
    EXPECT_FALSE(sheet.IsApplyEnabled());
}

TEST_F(Apply, StackValuesFromTheStackPage) {
    CLineSetup sheet;
    sheet.SetLine(&line);
    // Model 6 uses the stack page, whose thickness of 0 replaces the 2.0 from SetUp.
    sheet.ClickModel(6);
    sheet.stackPage.stack.backingThickness = 1.5;
    sheet.stackPage.stack.dielectricEpsReal = 2.2;
    sheet.stackPage.thickness = 0.0; // the stack page accepts it
    sheet.SetActivePage(P::Stack);
    ASSERT_TRUE(sheet.OnApplyNow());
    EXPECT_EQ(line.holder.backingThickness, 1.5);
    EXPECT_EQ(line.holder.dielectricEpsReal, 2.2);
    EXPECT_EQ(line.holder.sampleThickness, 0.0);
}

TEST_F(Apply, FreeSpaceTurnsTheAirGapCorrectionOff) {
    line.corrections.airGapCorrection = 1;
    line.holder.holderType = 2;
    // Asks for the correction to be on, and the channel must still end with 0 for holder type 2.
    // Whether the analyzer is set up again does not matter here, so the result is dropped.
    SetsUpAgain([](CLineSetup& s) { s.waveguidePage.correctionOn = true; });
    EXPECT_EQ(line.corrections.airGapCorrection, 0);
}

TEST_F(Apply, TwoPortAnalyzerWritesPortsOneAndTwo) {
    line.sweep.port1 = 3;
    line.sweep.port2 = 4;
    // Set before the sheet is bound, as the port count decides whether there is a ports page. With
    // two ports the stored 3 and 4 are replaced by 1 and 2.
    host.ports = 2;
    CLineSetup sheet;
    sheet.SetLine(&line);
    EXPECT_FALSE(sheet.HasPage(P::Ports));
    ASSERT_TRUE(sheet.OnApplyNow());
    EXPECT_EQ(line.sweep.port1, 1);
    EXPECT_EQ(line.sweep.port2, 2);
}

TEST_F(Apply, FourPortAnalyzerOffersThePorts) {
    line.sweep.port1 = 1;
    // Port 6 lies beyond the four ports the host reports below, so applying must bring it down to
    // 4, while port 1 stays.
    line.sweep.port2 = 6;
    host.ports = 4;
    CLineSetup sheet;
    sheet.SetLine(&line);
    ASSERT_TRUE(sheet.HasPage(P::Ports));
    EXPECT_EQ(sheet.IndexOf(P::Ports), 1);
    sheet.portsPage.Initialise();
    sheet.SetActivePage(P::Ports);
    ASSERT_TRUE(sheet.OnApplyNow());
    EXPECT_EQ(line.sweep.port1, 1);
    EXPECT_EQ(line.sweep.port2, 4);
}

TEST_F(Apply, RefusedPageAppliesNothing) {
    // OK and Apply run the check of the page in front first: 0 points never reach the
    // channel (or its analyzer).
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Apply");
        CLineSetup sheet;
        sheet.SetLine(&line);
        sheet.sweepPage.numPoints = 0;
        sheet.SetModified(P::Sweep);
        // Queued before the check runs, because the refusal shows a message that needs an answer.
        // The Unscripted check after the loop shows that nothing else was asked.
        op.AnswerMessage(velloran::op::kAnswerOk);
        EXPECT_FALSE(ok ? sheet.OnOkButton() : sheet.OnApplyNow());
        EXPECT_EQ(line.sweep.numPoints, 11);
        EXPECT_TRUE(sheet.IsApplyEnabled());
        ASSERT_FALSE(op.Messages().empty());
        EXPECT_EQ(op.Messages().back().text, "The number of points must be greater than zero.");
        EXPECT_EQ(op.Messages().back().caption, "Setup");
        // Once corrected, the same sheet applies.
        sheet.sweepPage.numPoints = 31;
        EXPECT_TRUE(ok ? sheet.OnOkButton() : sheet.OnApplyNow());
        EXPECT_EQ(line.sweep.numPoints, 31);
        // Back to 11, or the second pass would fail its check that the refused page left the
        // channel alone.
        line.sweep.numPoints = 11;
    }
    EXPECT_TRUE(op.Unscripted().empty());
}

TEST_F(Apply, StopBelowStartIsRefused) {
    CLineSetup sheet;
    sheet.SetLine(&line);
    // 500 is the larger number, but 500 MHz is 0.5 GHz and lies below the 1 GHz start, so the
    // check has to take the units into account.
    sheet.sweepPage.stopValue = 500.0;
    sheet.sweepPage.stopUnit = "MHz";
    op.AnswerMessage(velloran::op::kAnswerOk);
    EXPECT_FALSE(sheet.OnOkButton());
    EXPECT_EQ(line.sweep.stopUnit, "GHz");
    EXPECT_EQ(op.Messages().back().text,
              "The start frequency must be less than the stop frequency.");
}

TEST_F(Apply, UnboundSheetIgnoresCollectAndRefresh) {
    CLineSetup sheet;
    sheet.sweepPage.numPoints = 99;
    sheet.CollectSettings();
    // 51 is the count an unbound sheet starts with; the page's 99 was not collected. The refresh
    // then leaves that 99 alone, having no channel to read.
    EXPECT_EQ(sheet.settings.sweep.numPoints, 51);
    sheet.RefreshFrequencySettings();
    EXPECT_EQ(sheet.sweepPage.numPoints, 99);
    sheet.SetLine(nullptr);
    EXPECT_EQ(sheet.GetLine(), nullptr);
}

TEST_F(Apply, RefreshFromTheChannelCountsAsASweepChange) {
    CLineSetup sheet;
    sheet.SetLine(&line);
    line.sweep.numPoints = 201; // the analyzer ended up with another count
    int refreshed = 0;
    sheet.onSweepRefreshed = [&] { ++refreshed; };
    sheet.RefreshFrequencySettings();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(sheet.sweepPage.numPoints, 201);
    // The refresh updates the page but not the settings. Applying then finds 201 against 11,
    // counts it as a change and builds a list of 201 frequencies.
    EXPECT_EQ(sheet.settings.sweep.numPoints, 11);
    line.calibration.gatedCalArmed = true;
    ASSERT_TRUE(sheet.OnApplyNow());
    EXPECT_FALSE(line.calibration.gatedCalArmed);
    EXPECT_EQ(line.sweep.frequencyList.GetSize(), 201);
}

TEST_F(Apply, CopyInRules) {
    // Set before SetLine, which copies the channel into the pages.
    line.options.forwardOnly = 1;
    line.options.model = 1;
    line.sweep.sweepType = 1;
    line.sweep.startUnit = "MHz";
    CLineSetup sheet;
    sheet.SetLine(&line);
    // No analyzer: list mode, IF bandwidth and power are offered.
    EXPECT_TRUE(sheet.sweepPage.logSweepAllowed);
    EXPECT_TRUE(sheet.sweepPage.ifbwPowerSupported);
    EXPECT_EQ(sheet.sweepPage.sweepType, 1);
    EXPECT_TRUE(sheet.modelPage.precisionUnavailable);
    EXPECT_EQ(sheet.sweepPage.startUnit, "MHz");
    // Copying the channel in does not count as an edit.
    EXPECT_FALSE(sheet.IsApplyEnabled());
}

TEST(IfbwAndPower, ByModule) {
    TestLineHost host;
    CLine line;
    line.SetHost(&host);
    // Three modules are supported even with an empty id text. For the one ending in 5D the model
    // in the id decides: T4417W and T4428W are not supported, T4410A is. The last module is not
    // supported.
    struct Case {
        const char* clsid;
        const char* id;
        bool supported;
    } cases[] = {
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}", "", true},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}", "", true},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}", "", true},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", "Corvane,T4417W,1", false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", "Corvane,T4428W,1", false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", "Corvane,T4410A,1", true},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}", "", false},
    };
    for (const Case& c : cases) {
        host.clsid = c.clsid;
        std::snprintf(line.analyzer.instrumentId, sizeof line.analyzer.instrumentId, "%s", c.id);
        EXPECT_EQ(line.SupportsIfbwAndPower(), c.supported) << c.clsid << " " << c.id;
    }
}

} // namespace
