// The gated response/isolation calibration: what it sends after the wizard, what it keeps
// and what a refusal leaves behind.

#include "tests/setup/line/calibration/SequenceFixture.h"

namespace velloran::calibration::testing {
namespace {

// The whole call sequence after the wizard. Four peak searches serve eight gates: the plate is
// searched in S11 and S22, the empty holder in S21 and S12, and each peak is then used again for
// the other standard.
Names GatingSteps() {
    Names n{"ReadNumPoints"};
    Append(n, kPlateUpload);
    // The search range is sent once, before the first search, and stays in force for the other
    // three.
    Append(n, {"SetS11", "SetTimeDomainRange", "FindTimeDomainPeak", "SetGate", "GateOn", "RetMeas",
               "SetS22", "FindTimeDomainPeak", "SetGate", "GateOn", "RetMeas"});
    Append(n, kEmptyUpload);
    // The empty holder's S11 and S22 have no search of their own; they are gated about the peaks
    // found on the plate.
    Append(n, {"SetS21", "FindTimeDomainPeak", "SetGate", "GateOn", "RetMeas", "SetS12",
               "FindTimeDomainPeak", "SetGate", "GateOn", "RetMeas", "SetS11", "SetGate", "GateOn",
               "RetMeas", "SetS22", "SetGate", "GateOn", "RetMeas"});
    // The plate is uploaded a second time because its S21 and S12 need the empty holder's peaks,
    // which are known only after the searches above.
    Append(n, kPlateUpload);
    Append(n, {"SetS21", "SetGate", "GateOn", "RetMeas", "SetS12", "SetGate", "GateOn", "RetMeas",
               "GateOff", "SetS11", "Continous"});
    return n;
}

using GatedCal = Sequence;

// The choices typed here are traced to three places: the calls sent, the stored terms and the
// closing message.
TEST_F(GatedCal, TheStandardsAreReplacedByTheirGatedVersions) {
    wiz::testing::OperatorChoices choice;
    choice.searchStart = "-3"; // the search window is not kept
    choice.gateSpan = "0.25";
    choice.shapeIndex = 1;
    choice.plateThickness = "6.5";
    AcceptAndClear(choice);
    ASSERT_TRUE(PerformGatedResponseIsolationCal(line, calSetHost, runner));
    EXPECT_EQ(meas->callNames(), GatingSteps());
    EXPECT_EQ(runner.captions, Names{"Gated Calibration"});
    using wiz::testing::PageKind;
    EXPECT_EQ(runner.pageKinds[0],
              (std::vector<size_t>{wiz::testing::kTimeDomainPage, wiz::testing::kPlatePage,
                                   wiz::testing::kEmptyPage}));
    EXPECT_EQ(calSetHost.checks, std::vector<bool>{false});
    const auto range = meas->calls();
    for (const auto& call : range) {
        if (call.op == "SetTimeDomainRange") {
            // Times are typed in nanoseconds and sent in seconds, so -3 arrives as -3e-9.
            EXPECT_NEAR(std::stod(call.args[0]), -3e-9, 1e-21);
            EXPECT_NEAR(std::stod(call.args[1]), 6e-9, 1e-21);
        }
    }
    EXPECT_EQ(meas->count("SetTimeDomainRange"), 1);
    // Reflection gates about the plate's peaks, transmission gates about the empty's.
    EXPECT_EQ(Args("SetGate"), Names(8, "3e-09 2.5e-10 1"));
    for (const char* s : kParameters) {
        const int p = ParameterNumber(s);
        const TwoPortData& plate = line.standards.plate;
        const TwoPortData& empty = line.standards.empty;
        const CData* pa[] = {&plate.s11, &plate.s21, &plate.s12, &plate.s22};
        const CData* ea[] = {&empty.s11, &empty.s21, &empty.s12, &empty.s22};
        // Turns the parameter number into the position used in both arrays above: 11, 21, 12, 22.
        const int k = p == 11 ? 0 : p == 21 ? 1 : p == 12 ? 2 : 3;
        ExpectAll(*pa[k], p, true, s);
        ExpectAll(*ea[k], p, true, s);
    }
    const CalibrationTerms& c = line.calibration;
    EXPECT_TRUE(c.calibratedAtFixture);
    EXPECT_TRUE(c.gatedCalArmed);
    EXPECT_EQ(c.gateShape, GATE_WIDE);
    EXPECT_DOUBLE_EQ(c.gateSpan, 0.25);
    EXPECT_DOUBLE_EQ(c.tdSearchStart, 2.0);
    EXPECT_DOUBLE_EQ(c.peakTimeS12, kPeak);
    // The plate thickness typed in the wizard is stored as the holder length.
    EXPECT_DOUBLE_EQ(line.holder.holderLength, 6.5);
    EXPECT_EQ(line.statusDialog, nullptr);
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].caption, "Gated resp/isol");
    EXPECT_EQ(ops.Messages()[0].text,
              "A gated response isolation cal will be applied to your next measurement?  You "
              "can select/unselect this option from the Measure|Free-space calibration menu.");
}

// The stored window of 4 to 9 must not reach the page, which fills in its own values when it
// becomes active.
TEST_F(GatedCal, TheSearchAlwaysStartsAtMinusOneToOneNanosecond) {
    line.calibration.tdSearchStart = 4.0;
    line.calibration.tdSearchStop = 9.0;
    // This runs in place of the operator while the sheet is open. It activates the page, reads its
    // fields and cancels, so the calibration returns false.
    runner.Then([](wiz::CalibrationSheet& sheet) {
        auto* td = std::get<wiz::CTimeDomainParameters*>(sheet.pages[0]);
        td->OnSetActive();
        EXPECT_EQ(td->edits.searchStart, "  -1");
        EXPECT_EQ(td->edits.searchStop, "   1");
        EXPECT_EQ(td->edits.shapeIndex, 3);
        return wiz::kSheetCancel;
    });
    EXPECT_FALSE(PerformGatedResponseIsolationCal(line, calSetHost, runner));
    // Shows that the sheet was really opened, and with it that the checks inside the callback ran.
    EXPECT_EQ(runner.captions.size(), 1u);
}

// The order is analyzer support, then the calibration set check, then the wizard. A refusal at the
// first stage leaves the second untouched, hence the empty list of checks.
TEST_F(GatedCal, AnUnsupportedAnalyzerOrAFailedCheckShowsNoPage) {
    meas->setResult("SetCalSetKind", 1);
    EXPECT_FALSE(PerformGatedResponseIsolationCal(line, calSetHost, runner));
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "This menu item is not supported by your analyzer/card.");
    EXPECT_EQ(ops.Messages()[0].caption, "Lumex");
    EXPECT_TRUE(calSetHost.checks.empty());

    // The analyzer accepts again, so this time the failed check alone stops the calibration. No
    // caption was recorded in either run.
    meas->setResult("SetCalSetKind", 0);
    calSetHost.checkPasses = false;
    EXPECT_FALSE(PerformGatedResponseIsolationCal(line, calSetHost, runner));
    EXPECT_TRUE(runner.captions.empty());
}

// Cancelling leaves the flags and the gate span of 0.75 as they were, and no gate is sent to the
// analyzer.
TEST_F(GatedCal, CancelKeepsTheCalibrationAndItsFlags) {
    runner.ThenCancel();
    line.calibration.gateSpan = 0.75;
    EXPECT_FALSE(PerformGatedResponseIsolationCal(line, calSetHost, runner));
    EXPECT_FALSE(line.calibration.calibratedAtFixture);
    EXPECT_FALSE(line.calibration.gatedCalArmed);
    EXPECT_DOUBLE_EQ(line.calibration.gateSpan, 0.75);
    EXPECT_EQ(meas->count("SetGate"), 0);
}

// A refusal at any step after the wizard: the previous standards, values and flags stay, the
// gate goes off, the status window closes and the operator is told.
TEST_F(GatedCal, ARefusalKeepsThePreviousGatedCalibration) {
    // The refused requests range from the first one to the last. At "Continous" all gated data has
    // already been read, so the new standards and values may be stored only once that request has
    // succeeded too.
    for (const char* refused : {"ReadNumPoints", "DownloadData", "FindTimeDomainPeak", "SetGate",
                                "RetMeas", "Continous"}) {
        SCOPED_TRACE(refused);
        line.standards = CalStandards{};
        line.standards.plate.s11.SetSize(1);
        // One recognisable point in the plate and none in the empty standard: a replaced value and
        // a newly filled array would both show.
        line.standards.plate.s11[0] = CComplex(9.0, 9.0);
        const CalStandards before = line.standards;
        line.calibration.calibratedAtFixture = true;
        line.calibration.gatedCalArmed = false;
        line.calibration.gateSpan = 0.75;
        line.holder.holderLength = 1.0;
        // The refusal is switched on only when the wizard is accepted, so requests made before
        // that succeed. Clearing the calls there leaves only the later ones in the list.
        runner.ThenAccept({}, [this, refused] {
            meas->clearCalls();
            meas->setResult(refused, 1);
        });
        // Messages pile up over the loop, so each pass counts from here.
        const size_t messages = ops.Messages().size();
        EXPECT_FALSE(PerformGatedResponseIsolationCal(line, calSetHost, runner));
        meas->setResult(refused, 0);
        // A completed calibration sets both flags. Starting from true and false shows that a
        // refusal neither clears the first nor sets the second.
        EXPECT_TRUE(line.calibration.calibratedAtFixture);
        EXPECT_FALSE(line.calibration.gatedCalArmed);
        EXPECT_DOUBLE_EQ(line.calibration.gateSpan, 0.75);
        EXPECT_DOUBLE_EQ(line.holder.holderLength, 1.0);
        ASSERT_EQ(line.standards.plate.s11.GetSize(), 1);
        EXPECT_DOUBLE_EQ(line.standards.plate.s11[0].re, 9.0);
        EXPECT_EQ(line.standards.empty.s11.GetSize(), 0);
        EXPECT_EQ(line.statusDialog, nullptr);
        // The gate is switched off last in every case, even when ReadNumPoints was refused before
        // any gate was set.
        EXPECT_EQ(meas->callNames().back(), "GateOff");
        ASSERT_EQ(ops.Messages().size(), messages + 1);
        EXPECT_EQ(ops.Messages().back().text,
                  "The calibration was not completed: the analyzer did not carry out a request. "
                  "The previous calibration is kept.");
    }
}

} // namespace
} // namespace velloran::calibration::testing
