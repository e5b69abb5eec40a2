// The two GRL calibrations around the channel's computation: their wizards, the start
// page under automation, the final question, and what Cancel and a refusal leave.

#include "tests/setup/line/calibration/SequenceFixture.h"

#include <sstream>

namespace velloran::calibration::testing {
namespace {

// Gives both GRL calibrations a 10 mm holder and a sweep of kPoints. The base fixture starts at
// length 0, so a length that is not zero lets the refusal test tell a kept holder length from a
// cleared one.
class GrlCal : public Sequence {
protected:
    GrlCal() {
        line.holder.holderLength = 10.0;
        line.sweep.numPoints = kPoints;
    }
};

TEST_F(GrlCal, FromACalSetTheChosenCalSetIsCopiedAndTheFixtureCalibrated) {
    // The call record is emptied once the wizard's pages are done, so front() and back() below are
    // the first and last calls of the computation, not of the pages.
    AcceptAndClear();
    ops.AnswerMessage(op::kAnswerYes);
    ASSERT_TRUE(PerformGrlFromCalSet(line, calSetHost, runner, false));
    EXPECT_EQ(runner.captions, Names{"Freespace Calibration"});
    using namespace wiz::testing;
    EXPECT_EQ(runner.pageKinds[0], (std::vector<size_t>{kCalSetPage, kTimeDomainPage, kPlatePage,
                                                        kEmptyPage, kSavePage}));
    // An attended run opens on page 0, the choice of the cal set.
    EXPECT_EQ(runner.startPages, std::vector<int>{0});
    const CalibrationTerms& c = line.calibration;
    EXPECT_TRUE(c.grlCalDone);
    EXPECT_TRUE(c.calibratedAtFixture);
    EXPECT_TRUE(c.gatedCalArmed);
    // The values from here to the search stop are the defaults of OperatorChoices: shape index 1
    // becomes GATE_WIDE, and the texts "2" and "6" become 2.0 and 6.0. Changing those defaults
    // breaks these checks.
    EXPECT_EQ(c.calSetName, "Horn fixture");
    EXPECT_EQ(c.gateShape, GATE_WIDE);
    EXPECT_DOUBLE_EQ(c.tdSearchStart, 2.0);
    EXPECT_DOUBLE_EQ(c.tdSearchStop, 6.0);
    // The raw standards are kept; the working ones are gated.
    ExpectAll(line.standards.keptPlate.s11, 11, false, "kept plate S11");
    ExpectAll(line.standards.keptEmpty.s21, 21, false, "kept empty S21");
    // The gated trace differs from the raw one only by 0.5j, so the imaginary part shows which of
    // the two a standard holds.
    ExpectAll(line.standards.plate.s11, 11, true, "plate S11");
    EXPECT_EQ(meas->callNames().front(), "SetCalSetKind");
    EXPECT_EQ(meas->callNames().back(), "Continous");
    // A successful run puts up one message, the yes/no question whose answer sets gatedCalArmed.
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].caption, "Gated resp/isol");
    EXPECT_EQ(ops.Messages()[0].style, static_cast<unsigned>(op::kYesNo));
}

TEST_F(GrlCal, AnsweringNoLeavesTheGatedCorrectionAvailableButOff) {
    AcceptAndClear();
    ops.AnswerMessage(op::kAnswerNo);
    ASSERT_TRUE(PerformGrlFromCalSet(line, calSetHost, runner, false));
    // The answer decides only whether the gated correction is armed; the calibration itself stands
    // either way.
    EXPECT_TRUE(line.calibration.calibratedAtFixture);
    EXPECT_FALSE(line.calibration.gatedCalArmed);
}

TEST_F(GrlCal, UnderAutomationWithATwoPortCalibrationOnTheCalSetPageIsSkipped) {
    struct Case {
        bool unattended;
        int twoPortOn;
        int start;
    };
    // Page 0 is skipped only when the run is unattended and TwoPortOn returns 0. A result of 1
    // brings the page back, and an attended run starts there without asking the analyzer.
    for (const Case& c : {Case{true, 0, 1}, Case{true, 1, 0}, Case{false, 0, 0}}) {
        // A new runner for each case keeps startPages down to the one entry compared below; the
        // cancel script is enough because the start page is recorded before any script runs.
        runner = wiz::testing::ScriptedRunner{};
        runner.ThenCancel();
        meas->clearCalls();
        meas->setResult("TwoPortOn", c.twoPortOn);
        EXPECT_FALSE(PerformGrlFromCalSet(line, calSetHost, runner, c.unattended));
        EXPECT_EQ(runner.startPages, std::vector<int>{c.start});
        EXPECT_EQ(meas->count("TwoPortOn"), c.unattended ? 1 : 0);
    }
}

TEST_F(GrlCal, CancelResendsTheSetUpAndTurnsTheGateOff) {
    runner.ThenCancel();
    // Differs from both the fixture's 1.0 and the script's "1", so finding 0.5 at the end shows
    // that this value was kept.
    line.calibration.gateSpan = 0.5;
    EXPECT_FALSE(PerformGrlFromCalSet(line, calSetHost, runner, false));
    EXPECT_EQ(meas->callNames().back(), "GateOff");
    EXPECT_FALSE(line.calibration.grlCalDone);
    EXPECT_DOUBLE_EQ(line.calibration.gateSpan, 0.5);
    EXPECT_EQ(line.calibration.calSetName, "Before");
}

TEST_F(GrlCal, ARefusedComputationKeepsEverythingTheWizardChanged) {
    AcceptAndClear();
    // A result other than 0 stands for a refusal. It is set before the sequence starts, yet the
    // run gets past the wizard and fails in the computation.
    meas->setResult("UploadTwoPortCal", 1);
    // Chosen to differ from what the script types (span 1, search start 2). If the wizard's
    // entries were left in place, the checks below would find those numbers instead of 0.5 and
    // -7.0.
    line.calibration.gateSpan = 0.5;
    line.calibration.tdSearchStart = -7.0;
    EXPECT_FALSE(PerformGrlFromCalSet(line, calSetHost, runner, false));
    const CalibrationTerms& c = line.calibration;
    EXPECT_FALSE(c.grlCalDone);
    EXPECT_FALSE(c.calibratedAtFixture);
    EXPECT_EQ(c.calSetName, "Before");
    EXPECT_DOUBLE_EQ(c.gateSpan, 0.5);
    EXPECT_DOUBLE_EQ(c.tdSearchStart, -7.0);
    EXPECT_DOUBLE_EQ(line.holder.holderLength, 10.0);
    // Nothing was kept before this run, so a size of 0 means that the raw standards measured in
    // the wizard were not left in the channel either.
    EXPECT_EQ(line.standards.keptPlate.s11.GetSize(), 0);
    EXPECT_EQ(line.statusDialog, nullptr);
    ASSERT_EQ(ops.Messages().size(), 1u); // the computation's own, no question
    EXPECT_NE(ops.Messages()[0].caption, "Gated resp/isol");
}

TEST_F(GrlCal, AnUnsupportedAnalyzerShowsNoPage) {
    // Both calibrations make this call before they show a page, so refusing it ends each of them
    // early; the two messages below are the total for the two runs.
    meas->setResult("SetCalSetKind", 1);
    EXPECT_FALSE(PerformGrlFromCalSet(line, calSetHost, runner, false));
    EXPECT_FALSE(PerformOneTierGrl(line, runner));
    EXPECT_TRUE(runner.captions.empty());
    EXPECT_EQ(ops.Messages().size(), 2u);
}

TEST_F(GrlCal, OneTierStartsFromAnIdealCalSetAndGatesFromTheTestSet) {
    wiz::testing::OperatorChoices choice;
    choice.testSetStart = "0.5";
    runner.ThenAccept(choice);
    ops.AnswerMessage(op::kAnswerYes);
    ASSERT_TRUE(PerformOneTierGrl(line, runner));
    // The record is not cleared in this test, so it begins with the calls made ahead of the
    // wizard.
    const Names names = meas->callNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(Names(names.begin(), names.begin() + 4),
              (Names{"SetCalSetKind", "SetCalSetKind", "SaveCalSet", "ReadNumPoints"}));
    // Index 1 is the second SetCalSetKind call, the one directly before the ideal cal set is
    // saved.
    EXPECT_EQ(Args("SetCalSetKind")[1], "121");
    EXPECT_EQ(Args("SaveCalSet")[0], "perfect");
    using namespace wiz::testing;
    EXPECT_EQ(runner.pageKinds[0],
              (std::vector<size_t>{kTimeDomainPage, kPlatePage, kEmptyPage, kSavePage}));
    EXPECT_DOUBLE_EQ(line.calibration.testSetStart, 0.5);
    // After the two gates that look for the plate's echo: from the test set's end (0.5 ns)
    // to the plate's reflection (3 ns).
    const Names gates = Args("SetGate");
    // Entries 2 and 3 are read below, so a shorter list has to stop the test here.
    ASSERT_GE(gates.size(), 4u);
    const double ts = 0.5e-9;
    for (int k = 2; k < 4; ++k) {
        // Args joins the arguments of one call with spaces; the stream takes centre and span from
        // the front and leaves the shape unread.
        std::istringstream in(gates[static_cast<size_t>(k)]);
        double centre = 0.0;
        double span = 0.0;
        in >> centre >> span;
        // From 0.5 ns to 3 ns the centre is 1.75e-9 s and the span 2.5e-9 s. The tolerance has to
        // be far below 1e-9, or any value of this size would pass.
        EXPECT_NEAR(centre, (ts + kPeak) / 2.0, 1e-21);
        EXPECT_NEAR(span, kPeak - ts, 1e-21);
    }
    EXPECT_TRUE(line.calibration.grlCalDone);
}

TEST_F(GrlCal, OneTierDownloadsNoIdealTransmissionTerms) {
    runner.ThenAccept();
    ops.AnswerMessage(op::kAnswerYes);
    ASSERT_TRUE(PerformOneTierGrl(line, runner));
    // Neither run clears the record after its wizard, so both counts cover pages and computation.
    // The record is emptied between them, and the run from a cal set must show exactly one
    // download more.
    const int oneTier = meas->count("DownloadTwoPortCal");
    meas->clearCalls();
    runner.ThenAccept();
    ops.AnswerMessage(op::kAnswerYes);
    ASSERT_TRUE(PerformGrlFromCalSet(line, calSetHost, runner, false));
    EXPECT_EQ(meas->count("DownloadTwoPortCal"), oneTier + 1);
}

TEST_F(GrlCal, AnIdealCalSetTheAnalyzerDidNotStoreEndsBeforeTheWizard) {
    // The results are used up in order: the first SetCalSetKind succeeds and the second, which
    // belongs to the ideal cal set, is refused. That separates this end from the unsupported
    // analyzer, where the first call already fails.
    meas->queueResults("SetCalSetKind", {0, 1});
    EXPECT_FALSE(PerformOneTierGrl(line, runner));
    EXPECT_TRUE(runner.captions.empty());
    EXPECT_EQ(ops.Messages().size(), 1u);
}

} // namespace
} // namespace velloran::calibration::testing
