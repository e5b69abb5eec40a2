// The two-port transmission response/isolation calibration: the cal set named and created,
// the terms it downloads, the gating of the standards, and every early end.

#include "tests/setup/line/calibration/SequenceFixture.h"

#include <cmath>

namespace velloran::calibration::testing {
namespace {

// Positions of the terms in the twelve arrays of a DownloadTwoPortCal call, from ED11 = 0 to ES22
// = 11; ET21 is array 4. The order is what the checks rely on.
enum Term { ED11, ER11, ES11, EX21, ET21, EL21, EX12, ET12, EL12, ED22, ER22, ES22 };

// Builds the full list of calls expected once the wizard is accepted. With forwardOnly the steps
// that select S22 or S12 for a gated reading drop out, while both uploads still carry all four
// parameters.
Names AfterWizard(bool forwardOnly) {
    Names n{"ReadNumPoints", "ReadStartFrequency", "ReadStopFrequency",  "ReadNumPoints",
            "SaveCalSet",    "CorrectionOff",      "DownloadTwoPortCal", "CorrectionOn"};
    // Every standard gated as the gated measurement reads it: reflections about the plate's
    // peaks, transmissions about 0 s.
    const Names gated{"SetGate", "GateOn", "RetMeas"};
    // Appends one gated reading of the selected parameter to n: select, set the gate, switch it
    // on, fetch the trace.
    const auto read = [&](const char* select) {
        Append(n, {select});
        Append(n, gated);
    };
    Append(n, kPlateUpload);
    // The plate's reflections need a peak search before the gate can be placed. The time range is
    // set once, ahead of the first search, and the S22 search goes on with it.
    Append(n, {"SetS11", "SetTimeDomainRange", "FindTimeDomainPeak"});
    Append(n, gated);
    if (!forwardOnly) {
        Append(n, {"SetS22", "FindTimeDomainPeak"});
        Append(n, gated);
    }
    Append(n, kEmptyUpload);
    // Transmissions are gated about 0 s, so no search comes before them.
    read("SetS21");
    if (!forwardOnly) {
        read("SetS12");
    }
    // The empty fixture's reflections are read without a new search: their gates sit at the
    // plate's peaks, 3e-9 s in these tests. Over the whole list the gates therefore run plate
    // reflections, empty transmissions, empty reflections, plate transmissions.
    read("SetS11");
    if (!forwardOnly) {
        read("SetS22");
    }
    // The plate's traces are sent a second time because the empty fixture's were sent in between,
    // and the plate's transmissions are still to be gated.
    Append(n, kPlateUpload);
    read("SetS21");
    if (!forwardOnly) {
        read("SetS12");
    }
    Append(n, {"GateOff", "GateOff", "SetS21", "Continous"});
    return n;
}

class TransmissionCal : public Sequence {
protected:
    // Queues a default accepting script for every test. Scripts are played oldest first, so a test
    // that wants another wizard has to replace the runner before it queues its own.
    TransmissionCal() { AcceptAndClear(); }

    // The downloaded terms, as the analyzer received them.
    std::vector<std::vector<CComplex>> Downloaded() const {
        // Returns the arrays of the first download in the record, or an empty list if there was
        // none; callers assert the size of 12 before they index.
        for (const auto& c : meas->calls()) {
            if (c.op == "DownloadTwoPortCal") {
                return c.arrays;
            }
        }
        return {};
    }
};

TEST_F(TransmissionCal, IsolationComesFromThePlateAndTrackingFromTheEmptyFixture) {
    ASSERT_TRUE(PerformTransmissionResponseIsolationCal(line, runner));
    EXPECT_EQ(meas->callNames(), AfterWizard(false));
    // One wizard: the cal set's name, then the gate and the standards.
    EXPECT_EQ(runner.captions, Names(1, "Isolation/Response Calibration"));
    // The save page comes first here, so the cal set is named and created before anything is
    // measured.
    EXPECT_EQ(runner.pageKinds[0],
              (std::vector<size_t>{wiz::testing::kSavePage, wiz::testing::kTimeDomainPage,
                                   wiz::testing::kPlatePage, wiz::testing::kEmptyPage}));
    EXPECT_EQ(line.calibration.calSetName, "Horn fixture");
    const auto terms = Downloaded();
    ASSERT_EQ(terms.size(), 12u);
    for (int i = 0; i < kPoints; ++i) {
        // Holder length 0: the response is the empty fixture's as measured.
        const double iso21 = 0.1 * 21 + i / 100.0;
        const double iso12 = 0.1 * 12 + i / 100.0;
        // At point 0 the isolation is 2.1, the plate's raw S21. The empty fixture's raw trace is
        // the same, so the tracking is 2.1 - 2.1 = 0.
        EXPECT_DOUBLE_EQ(terms[EX21][i].re, iso21);
        EXPECT_DOUBLE_EQ(terms[ET21][i].re, 0.0); // same raw trace: thru equals isolation
        EXPECT_DOUBLE_EQ(terms[EX12][i].re, iso12);
        // Terms that this calibration does not measure have ideal values: 1 for reflection
        // tracking, 0 for the others checked here.
        EXPECT_DOUBLE_EQ(terms[ER11][i].re, 1.0);
        EXPECT_DOUBLE_EQ(terms[ER22][i].re, 1.0);
        EXPECT_DOUBLE_EQ(terms[ED11][i].re, 0.0);
        EXPECT_DOUBLE_EQ(terms[EL21][i].re, 0.0);
    }
    // The shape chosen: "Wide"; the reflections about the plate's peak, the rest about 0 s.
    EXPECT_EQ(Args("SetGate"), (Names{"3e-09 1e-09 1", "3e-09 1e-09 1", "0 1e-09 1", "0 1e-09 1",
                                      "3e-09 1e-09 1", "3e-09 1e-09 1", "0 1e-09 1", "0 1e-09 1"}));
    // The terms above have no imaginary part to show, but the standards left in the channel do:
    // they are the gated traces, with 0.5j.
    ExpectAll(line.standards.plate.s21, 21, true, "plate S21");
    ExpectAll(line.standards.empty.s12, 12, true, "empty S12");
    ExpectAll(line.standards.plate.s11, 11, true, "plate S11");
    ExpectAll(line.standards.empty.s22, 22, true, "empty S22");
    // The gated correction is available, applied only when the operator chooses it.
    EXPECT_TRUE(line.calibration.calibratedAtFixture);
    // This sequence asks no question, as the empty message list shows, so nothing arms the gated
    // correction.
    EXPECT_FALSE(line.calibration.gatedCalArmed);
    EXPECT_EQ(line.statusDialog, nullptr);
    EXPECT_TRUE(ops.Messages().empty());
}

TEST_F(TransmissionCal, TheResponseIsMovedByTheHolderLength) {
    line.holder.holderLength = 30.0; // mm
    // The empty fixture differs from the plate, so that the tracking is not zero.
    meas->setHook("MeasRaw", [this] {
        // The plate page uses up the first four raw measurements with the usual traces. From then
        // on S21 and S12 read 1, so the tracking before the turn is 1 - iso, for example 1 - 2.1 =
        // -1.1 at point 0.
        if (meas->count("MeasRaw") > 4) { // the empty page: its raw S21 is 1
            meas->setTrace("S21", std::vector<CComplex>(kPoints, CComplex(1.0, 0.0)));
            meas->setTrace("S12", std::vector<CComplex>(kPoints, CComplex(1.0, 0.0)));
        }
    });
    runner = wiz::testing::ScriptedRunner{};
    AcceptAndClear();
    ASSERT_TRUE(PerformTransmissionResponseIsolationCal(line, runner));
    const auto terms = Downloaded();
    ASSERT_EQ(terms.size(), 12u);
    const double c = line.constants.speedOfLight * line.constants.airVelocityFactor;
    for (int i = 0; i < kPoints; ++i) {
        // Point 5 lies at 10 GHz. With a wave speed near 3e8 m/s the wavelength there is about 30
        // mm, so theta comes to about one full turn; the length enters in metres, 30 mm as 0.030.
        const double f = kStart + (kStop - kStart) * i / (kPoints - 1);
        const double theta = 2.0 * M_PI * f * 0.030 / c;
        const double iso = 0.1 * 21 + i / 100.0;
        // Only what passed the holder turns with it; the isolation leaks past it.
        EXPECT_NEAR(terms[ET21][i].re, (1.0 - iso) * std::cos(theta), 1e-12) << i;
        EXPECT_NEAR(terms[ET21][i].im, (1.0 - iso) * std::sin(theta), 1e-12) << i;
        EXPECT_NEAR(terms[EX21][i].re, iso, 1e-12) << i;
    }
}

TEST_F(TransmissionCal, AForwardOnlyTestSetGatesOnlyTheForwardStandards) {
    // Set on the host here, while the waveguide test uses the line's own option.
    host.forwardOnly = true;
    ASSERT_TRUE(PerformTransmissionResponseIsolationCal(line, runner));
    EXPECT_EQ(meas->callNames(), AfterWizard(true));
}

TEST_F(TransmissionCal, OmittedIsolationGivesTheWholeResponseAsTracking) {
    // The constructor's script would be played first and would measure the isolation, so the
    // runner is replaced before the omitting script is queued.
    runner = wiz::testing::ScriptedRunner{};
    wiz::testing::OperatorChoices omit;
    omit.omitIsolation = true;
    AcceptAndClear(omit);
    ASSERT_TRUE(PerformTransmissionResponseIsolationCal(line, runner));
    const auto terms = Downloaded();
    ASSERT_EQ(terms.size(), 12u);
    for (int i = 0; i < kPoints; ++i) {
        // With nothing subtracted, the tracking is the empty fixture's raw trace itself: 2.14 at
        // point 4. The holder length of 0 adds no turn.
        EXPECT_DOUBLE_EQ(terms[EX21][i].re, 0.0);
        EXPECT_DOUBLE_EQ(terms[ET21][i].re, 0.1 * 21 + i / 100.0);
    }
}

TEST_F(TransmissionCal, WithoutAnInstrumentTheOperatorIsTold) {
    // The check comes ahead of the wizard: the script queued by the constructor is still waiting,
    // and captions stays empty.
    line.instrument = nullptr;
    EXPECT_FALSE(PerformTransmissionResponseIsolationCal(line, runner));
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "This function requires an instrument.");
    EXPECT_EQ(ops.Messages()[0].caption, "Instrument");
    EXPECT_TRUE(runner.captions.empty());
}

TEST_F(TransmissionCal, CancelCreatesOrDownloadsNothing) {
    runner = wiz::testing::ScriptedRunner{};
    runner.ThenCancel();
    // Drops whatever the fixture's set-up may have recorded, so the counts below belong to this
    // run.
    meas->clearCalls();
    EXPECT_FALSE(PerformTransmissionResponseIsolationCal(line, runner));
    EXPECT_EQ(meas->count("CreateTwoPortCalSet"), 0);
    EXPECT_EQ(meas->count("DownloadTwoPortCal"), 0);
    EXPECT_EQ(line.calibration.calSetName, "Before");
    EXPECT_FALSE(line.calibration.gatedCalArmed);
}

TEST_F(TransmissionCal, ARefusalKeepsTheCalibrationNameTermsAndFlags) {
    for (const char* refused : {"CreateTwoPortCalSet", "ReadStopFrequency", "DownloadTwoPortCal",
                                "CorrectionOn", "RetMeas", "Continous"}) {
        SCOPED_TRACE(refused);
        runner = wiz::testing::ScriptedRunner{};
        const bool beforeWizard = std::string(refused) == "CreateTwoPortCalSet";
        if (beforeWizard) {
            // The cal set is created while the pages are being worked through, on the save page
            // that comes first. The refusal therefore has to be in place before Operate starts;
            // set in the hook after the wizard it would come too late.
            runner.Then([this, refused](wiz::CalibrationSheet& sheet) {
                meas->setResult(refused, 1);
                return wiz::testing::Operate(sheet, {});
            });
        } else {
            // Refused only after the last page, so the wizard's own use of the same call still
            // succeeds and the sequence fails in its later part.
            runner.ThenAccept({}, [this, refused] { meas->setResult(refused, 1); });
        }
        // Reset in each round, so that a result left by one refusal cannot decide the checks of
        // the next.
        line.calibration.errorTerms[0].SetSize(0);
        line.calibration.calibratedAtFixture = false;
        // Messages pile up over the rounds, so each round counts from here and expects exactly one
        // more.
        const size_t messages = ops.Messages().size();
        EXPECT_FALSE(PerformTransmissionResponseIsolationCal(line, runner));
        // The refusal is lifted again, or the next round would end at this call instead of its
        // own.
        meas->setResult(refused, 0);
        EXPECT_EQ(runner.captions.size(), 1u);
        EXPECT_EQ(line.calibration.calSetName, "Before");
        EXPECT_EQ(line.calibration.errorTerms[0].GetSize(), 0);
        EXPECT_FALSE(line.calibration.calibratedAtFixture);
        EXPECT_FALSE(line.calibration.gatedCalArmed);
        EXPECT_EQ(line.calibration.grlIsolationFwd.GetSize(), 0);
        EXPECT_EQ(line.statusDialog, nullptr);
        EXPECT_EQ(ops.Messages().size(), messages + 1);
    }
}

} // namespace
} // namespace velloran::calibration::testing
