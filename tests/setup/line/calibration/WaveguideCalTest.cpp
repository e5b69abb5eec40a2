// The corrugated waveguide kit's response calibration: an ideal calibration whose tracking
// terms are the measured standards.

#include "tests/setup/line/calibration/SequenceFixture.h"

#include <array>

namespace velloran::calibration::testing {
namespace {

// Positions in the twelve arrays that the analyzer gives and receives; the constructor's values
// 100 + k use the same numbering.
enum Term { ED11, ER11, ES11, EX21, ET21, EL21, EX12, ET12, EL12, ED22, ER22, ES22 };

class WaveguideCal : public Sequence {
protected:
    WaveguideCal() {
        // The analyzer's own terms are set to a different constant for each array, 100 for ED11 up
        // to 111 for ES22. A term passed through unchanged can be told by its number, and none of
        // them looks like a measured value.
        line.holder.holderType = kCorrugatedWaveguideHolder;
        std::array<std::vector<CComplex>, 12> terms;
        for (int k = 0; k < 12; ++k) {
            terms[static_cast<size_t>(k)] =
                std::vector<CComplex>(kPoints, CComplex(100.0 + k, 0.0));
        }
        meas->setErrorTerms(terms);
    }

    std::vector<std::vector<CComplex>> Downloaded() const {
        for (const auto& c : meas->calls()) {
            if (c.op == "DownloadTwoPortCal") {
                return c.arrays;
            }
        }
        return {};
    }
};

TEST_F(WaveguideCal, TheTrackingTermsAreTheMeasuredStandards) {
    runner.ThenAccept({}, [this] { meas->clearCalls(); });
    // Both flags are raised first, as a gated calibration would leave them, so that the checks
    // below see them being cleared.
    line.calibration.calibratedAtFixture = line.calibration.gatedCalArmed = true;
    ASSERT_TRUE(CalibrateCorrugatedWaveguide(line, runner));
    // The gated standards of an earlier calibration no longer match the correction.
    EXPECT_FALSE(line.calibration.gatedCalArmed);
    EXPECT_FALSE(line.calibration.calibratedAtFixture);
    // The record starts after the wizard. The ideal cal set saved ahead of the pages is not in it;
    // what follows saves the named set, reads its terms, replaces some and sends all twelve back.
    EXPECT_EQ(meas->callNames(),
              (Names{"SetCalSetKind", "SaveCalSet", "ReadNumPoints", "UploadTwoPortCal",
                     "ReadStartFrequency", "ReadStopFrequency", "DownloadTwoPortCal",
                     "CorrectionOn", "Continous"}));
    EXPECT_EQ(Args("SetCalSetKind"), Names{"243"});
    EXPECT_EQ(Args("SaveCalSet"), Names{"Horn fixture"});
    EXPECT_EQ(runner.captions, Names{"Response Cal"});
    const auto t = Downloaded();
    ASSERT_EQ(t.size(), 12u);
    for (int i = 0; i < kPoints; ++i) {
        // Reflection tracking is the plate's reflection with the sign turned: 1.1 at point 0 gives
        // -1.1.
        EXPECT_DOUBLE_EQ(t[ER11][i].re, -(0.1 * 11 + i / 100.0));
        EXPECT_DOUBLE_EQ(t[ER22][i].re, -(0.1 * 22 + i / 100.0));
        // A holder of no length: the empty fixture's transmission as measured.
        EXPECT_NEAR(t[ET21][i].re, 0.1 * 21 + i / 100.0, 1e-12);
        EXPECT_NEAR(t[ET12][i].re, 0.1 * 12 + i / 100.0, 1e-12);
        // The other eight terms must come back exactly as the analyzer supplied them.
        for (int k : {ED11, ES11, EX21, EL21, EX12, EL12, ED22, ES22}) {
            EXPECT_DOUBLE_EQ(t[static_cast<size_t>(k)][i].re, 100.0 + k);
        }
    }
    EXPECT_EQ(line.calibration.calSetName, "Horn fixture");
    EXPECT_EQ(line.calibration.errorTermKind, ERROR_TERMS_TWO_PORT);
    // The channel keeps the same terms that were downloaded, not the ones read from the analyzer.
    EXPECT_DOUBLE_EQ(line.calibration.errorTerms[ER11][0].re, -1.1);
}

TEST_F(WaveguideCal, AModuleWithoutNamedCalSetsIsGivenALocation) {
    // With an empty clsid the cal set is not saved under free text. The typed "Horn fixture" is
    // not used; the location "1" takes its place, both in the call and as the channel's cal set
    // name.
    host.clsid.clear();
    runner.ThenAccept();
    ASSERT_TRUE(CalibrateCorrugatedWaveguide(line, runner));
    EXPECT_EQ(Args("SaveCalSet"), (Names{"Perfect", "1"})); // "Cal Set :1"
    EXPECT_EQ(line.calibration.calSetName, "1");
}

TEST_F(WaveguideCal, ForwardOnlyKeepsTheReverseTermsTheAnalyzerHad) {
    // Only the forward terms are replaced: ET21 becomes the measured 2.1, while ER22 and ET12 stay
    // at 110 and 107, the constants set by the constructor.
    line.options.forwardOnly = 1;
    runner.ThenAccept();
    ASSERT_TRUE(CalibrateCorrugatedWaveguide(line, runner));
    const auto t = Downloaded();
    ASSERT_EQ(t.size(), 12u);
    EXPECT_DOUBLE_EQ(t[ER22][0].re, 100.0 + static_cast<int>(ER22));
    EXPECT_DOUBLE_EQ(t[ET12][0].re, 100.0 + static_cast<int>(ET12));
    EXPECT_NEAR(t[ET21][0].re, 2.1, 1e-12);
}

TEST_F(WaveguideCal, CancelDownloadsNothingAndLeavesThePerfectCalSet) {
    runner.ThenCancel();
    EXPECT_FALSE(CalibrateCorrugatedWaveguide(line, runner));
    // Kind 121 and the set "Perfect" are sent before the wizard opens, so they remain after a
    // Cancel; the second pair of calls, for the named set, is never reached.
    EXPECT_EQ(Args("SetCalSetKind"), Names{"121"});
    EXPECT_EQ(Args("SaveCalSet"), Names{"Perfect"});
    EXPECT_EQ(meas->count("DownloadTwoPortCal"), 0);
    EXPECT_EQ(line.calibration.calSetName, "Before");
}

TEST_F(WaveguideCal, ARefusalKeepsTheTermsTheirKindAndTheName) {
    for (const char* refused :
         {"SaveCalSet", "ReadNumPoints", "UploadTwoPortCal", "DownloadTwoPortCal", "Continous"}) {
        SCOPED_TRACE(refused);
        runner = wiz::testing::ScriptedRunner{};
        // Some of these calls are also made before the wizard, SaveCalSet for one, so the refusal
        // is set only when the pages are done; otherwise the run would end without showing a page.
        runner.ThenAccept({}, [this, refused] { meas->setResult(refused, 1); });
        // A completed run sets ERROR_TERMS_TWO_PORT, so finding the one-port kind afterwards shows
        // that the channel's terms were not replaced.
        line.calibration.errorTermKind = ERROR_TERMS_ONE_PORT;
        line.calibration.errorTerms[ER11].SetSize(0);
        const size_t messages = ops.Messages().size();
        EXPECT_FALSE(CalibrateCorrugatedWaveguide(line, runner));
        meas->setResult(refused, 0);
        EXPECT_EQ(line.calibration.errorTermKind, ERROR_TERMS_ONE_PORT);
        EXPECT_EQ(line.calibration.errorTerms[ER11].GetSize(), 0);
        EXPECT_EQ(line.calibration.calSetName, "Before");
        EXPECT_EQ(ops.Messages().size(), messages + 1);
    }
}

TEST_F(WaveguideCal, AnIdealCalSetTheAnalyzerDidNotStoreShowsNoPage) {
    // Refused from the start, the call already fails for the ideal cal set, and the sequence ends
    // before it opens the wizard.
    meas->setResult("SaveCalSet", 1);
    EXPECT_FALSE(CalibrateCorrugatedWaveguide(line, runner));
    EXPECT_TRUE(runner.captions.empty());
}

} // namespace
} // namespace velloran::calibration::testing
