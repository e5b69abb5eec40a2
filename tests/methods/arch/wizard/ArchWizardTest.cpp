// The arch calibration wizard against the recording analyzer: the pages' buttons and prompts,
// the upload orders of the gating, Cancel and failures leaving the channel as it was.

#include "ScriptedArchWizard.h"
#include "TestArchHost.h"

#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "platform/operator/ScriptedOperator.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace cw = velloran::calwizard;
using archtest::ScriptedArchWizard;
using velloran::arch::PerformArchCalibration;
using velloran::instruments::FakeMeas;

constexpr int kPoints = 11;

// Runs the wizard with scripted page steps on a recording fake, so a test can check the channel's
// results as well as the order of the analyzer calls. The fake's read-back and the channel agree
// on 8 to 12 GHz and 11 points, which lets the cal set page accept its Next unless a test upsets
// one side.
class ArchWizard : public ::testing::Test {
protected:
    void SetUp() override {
        fake->setNumber("ReadStartFrequency", 8e9);
        fake->setNumber("ReadStopFrequency", 12e9);
        fake->setNumber("ReadNumPoints", kPoints);
        fake->setNumber("FindTimeDomainPeak", 6e-9);
        // The list is comma-separated with a trailing comma, which must not produce an empty third
        // entry.
        fake->setText("GetCalSetList", "STATE :arch.sta,STATE :other.sta,");
        host.instrument = fake.get();
        arch.SetDocument(&host);
        arch.SetChannelNumber(1);
        arch.SetInstrument(fake.get());
        arch.SetStartFrequency(8e9);
        arch.SetStopFrequency(12e9);
        arch.m_numPoints = kPoints;
        std::vector<CComplex> raw(kPoints, CComplex(0.25, -0.5));
        for (const char* p : {"S11", "S21", "S12", "S22"})
            fake->setTrace(p, raw);
        // Gated, the plate keeps its reflection and the empty fixture reflects little: each
        // position gates the plate's S21 and S12, then the empty fixture's.
        fake->setHook("GateOn", [this] {
            // Gate calls come in pairs: calls 0 and 1 belong to the TE plate, 2 and 3 to the TE
            // empty fixture, 4 and 5 to the TM plate, 6 and 7 to the TM empty fixture. Integer
            // division gives pairs 0 to 3, and the even ones are the plate. A change in the gating
            // order would hand out the wrong traces here.
            const bool plate = (gates++ / 2) % 2 == 0;
            for (const char* p : {"S21", "S12"})
                fake->setTrace(p, std::vector<CComplex>(kPoints, plate ? CComplex(0.25, -0.5)
                                                                       : CComplex(0.01, 0.0)));
        });
        // Drops whatever the setup itself recorded, so the counts in the tests start from zero.
        fake->clearCalls();
    }
    int gates = 0;
    // The sequence of selections and uploads from the first DownloadData on.
    std::vector<std::string> UploadCalls() const {
        std::vector<std::string> ops;
        // Keeps the uploads and every call whose name begins with SetS; all other calls are left
        // out of the comparison.
        for (const std::string& op : fake->callNames())
            if (op.rfind("SetS", 0) == 0 || op == "DownloadData")
                ops.push_back(op);
        const auto first = std::find(ops.begin(), ops.end(), "DownloadData");
        // Steps back one entry to include the selection that says where the first upload goes.
        // This relies on a selection having been recorded before the first DownloadData. Without
        // any upload the result is empty.
        return first == ops.end() ? std::vector<std::string>{}
                                  : std::vector<std::string>(first - 1, ops.end());
    }

    velloran::com::ComPtr<FakeMeas> fake = FakeMeas::create();
    TestArchHost host;
    CArch arch;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
    ScriptedArchWizard wizard;
};

TEST_F(ArchWizard, AWalkThroughAllPagesCalibratesTheChannel) {
    wizard.StandardWalk();
    ASSERT_TRUE(PerformArchCalibration(arch, wizard));
    EXPECT_TRUE(arch.m_archCalibrated);
    EXPECT_EQ(arch.m_calDescription, "LumexE freespace calibration");
    EXPECT_EQ(arch.m_calSetName, "arch.sta"); // recalled again when the channel is activated
    // Both gate centres come from the 6 ns peak the fake reports for FindTimeDomainPeak.
    EXPECT_EQ(arch.m_gateCentreS21, 6e-9);
    EXPECT_EQ(arch.m_gateCentreS12, 6e-9);
    // Buttons: cal set Next; time domain Back Next; empty Back, then Back Next; plate Back,
    // then Back Finish.
    EXPECT_EQ(wizard.buttons,
              (std::vector<int>{cw::kNext, cw::kBack | cw::kNext, cw::kBack, cw::kBack | cw::kNext,
                                cw::kBack, cw::kBack | cw::kFinish}));
    EXPECT_EQ(wizard.nextPresses, 1);
    // Prompts: TE and TM on each measuring page.
    std::vector<std::string> prompts;
    for (const auto& m : op.Messages())
        prompts.push_back(m.text + " / " + m.caption);
    EXPECT_EQ(prompts, (std::vector<std::string>{
                           "Switch the arch to the TE position. / Dera Calibration",
                           "Switch the arch to the TM position. / Dera Calibration",
                           "Switch the arch to the TE position. / Dera Calibration",
                           "Switch the arch to the TM position. / Dera Calibration"}));
    // Empty page: S21 and S12 only; plate page all four, per position.
    EXPECT_EQ(fake->count("MeasRaw"), 2 * 2 + 4 * 2);
    // Plate S21 S12 S22 S11 then S21; empty S22 S11 S12 S21 then S22; TE then TM.
    const std::vector<std::string> plate{"SetS21", "DownloadData", "SetS12", "DownloadData",
                                         "SetS22", "DownloadData", "SetS11", "DownloadData",
                                         "SetS21"};
    const std::vector<std::string> empty{"SetS22", "DownloadData", "SetS11", "DownloadData",
                                         "SetS12", "DownloadData", "SetS21", "DownloadData",
                                         "SetS22"};
    const std::vector<std::string> gating{"SetS21", "SetS12", "SetS21", "SetS12"};
    std::vector<std::string> expected;
    // Each position adds 9 plate calls, 2 selections for gating, 9 empty-fixture calls and 2 more
    // selections, 22 in all. Two positions and the closing SetS21 make 45 entries.
    for (int position = 0; position < 2; ++position) {
        expected.insert(expected.end(), plate.begin(), plate.end());
        expected.insert(expected.end(), {"SetS21", "SetS12"});
        expected.insert(expected.end(), empty.begin(), empty.end());
        expected.insert(expected.end(), {"SetS21", "SetS12"});
    }
    expected.push_back("SetS21");
    EXPECT_EQ(UploadCalls(), expected);
    // Nothing may be sent to the analyzer after this call.
    EXPECT_EQ(fake->callNames().back(), "Continous");
    // The raw S11 and S22 of the plate stay; the empty fixture's are zero.
    EXPECT_EQ(arch.m_tePlate[CArch::kS11][3].re, 0.25);
    EXPECT_EQ(arch.m_teEmpty[CArch::kS11][3].re, 0.0);
    EXPECT_EQ(arch.m_tmPlate[CArch::kS22].GetSize(), kPoints);
}

TEST_F(ArchWizard, TeOnlyMeasuresOnePositionWithoutPrompts) {
    arch.m_teAndTm = false;
    wizard.StandardWalk();
    ASSERT_TRUE(PerformArchCalibration(arch, wizard));
    EXPECT_TRUE(op.Messages().empty());
    // Two raw reads on the empty page and four on the plate page, for one position instead of two.
    EXPECT_EQ(fake->count("MeasRaw"), 2 + 4);
    for (const CData& r : arch.m_tmPlate)
        for (int i = 0; i < r.GetSize(); ++i)
            EXPECT_EQ(r[i].re, 0.0);
}

TEST_F(ArchWizard, SkipKeepsTheEmptyReferencesOfANewChannelZero) {
    wizard.StandardWalk(true);
    ASSERT_TRUE(PerformArchCalibration(arch, wizard));
    ASSERT_EQ(arch.m_teEmpty[CArch::kS21].GetSize(), kPoints);
    // Gated on the analyzer: the fake reads its trace back for every reference.
    EXPECT_EQ(fake->count("MeasRaw"), 8);
    EXPECT_EQ(wizard.nextPresses, 1);
}

TEST_F(ArchWizard, CancelSendsTheSetupAgainAndChangesNothingElse) {
    arch.m_archCalibrated = true;
    arch.m_calSetName = "other.sta";
    // Starts with 5 points where the analyzer has 11, so the wizard has to resize the references
    // even though it is cancelled. Point 2 must survive the resize, and point 7, which did not
    // exist before, must read zero.
    arch.ResizeReferences(5);
    arch.m_tePlate[CArch::kS21][2] = {-0.3, 0.1};
    wizard.StandardWalk();
    // The scripted pages still run and measure, but the sheet then ends with Cancel. What they
    // measured must not reach the channel, and no upload may start.
    wizard.result = cw::kSheetCancel;
    EXPECT_FALSE(PerformArchCalibration(arch, wizard));
    EXPECT_TRUE(arch.m_archCalibrated);
    ASSERT_EQ(arch.m_tePlate[CArch::kS21].GetSize(), kPoints); // follows the analyzer
    EXPECT_EQ(arch.m_tePlate[CArch::kS21][2].re, -0.3);
    EXPECT_EQ(arch.m_tePlate[CArch::kS21][7].re, 0.0);
    EXPECT_EQ(fake->count("Setup_inst"), 1);
    EXPECT_EQ(fake->count("DownloadData"), 0);
    // The cal-set page made "arch.sta" active; the kept references were measured through
    // "other.sta", which is made active again.
    std::vector<std::string> recalled;
    for (const auto& call : fake->calls())
        if (call.op == "RecallCalSet")
            recalled.push_back(call.args.at(0));
    EXPECT_EQ(recalled, (std::vector<std::string>{"arch.sta", "other.sta"}));
    EXPECT_EQ(arch.m_calSetName, "other.sta");
}

TEST_F(ArchWizard, NoAnalyzerOrARefusedCalSetKindRunsNoWizard) {
    wizard.StandardWalk();
    // A non-zero result stands for a refusal by the analyzer, and it comes before any page is
    // shown.
    fake->setResult("SetCalSetKind", 1);
    EXPECT_FALSE(PerformArchCalibration(arch, wizard));
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "This menu item is not supported by your analyzer/card.");
    EXPECT_EQ(op.Messages()[0].caption, "Lumex");
    // Only the host's pointer is cleared; the channel was given the fake in SetUp. The wizard must
    // still stop and report the missing instrument.
    host.instrument = nullptr;
    EXPECT_FALSE(PerformArchCalibration(arch, wizard));
    EXPECT_EQ(op.Messages()[1].text, "This function requires an instrument.");
    EXPECT_EQ(op.Messages()[1].caption, "Instrument");
    EXPECT_TRUE(wizard.buttons.empty());
}

TEST_F(ArchWizard, TheCalSetPageRefusesNextUntilTheAnalyzerFits) {
    // Each case upsets one step of Next: the recall, the comparison of frequencies, or switching
    // on the two-port calibration. The message shows which step refused.
    struct {
        const char* name;
        std::function<void()> script;
        const char* message;
    } cases[] = {
        {"refused", [this] { fake->queueResults("RecallCalSet", {1}); },
         "The selected Cal Set isn't compatible with the instrument settings."},
        {"start 1 Hz off", [this] { fake->setNumber("ReadStartFrequency", 8e9 + 1); },
         "The selected Cal Set doesn't match instrument settings"},
        {"no two-port calibration", [this] { fake->queueResults("TwoPortOn", {1}); },
         "A two port calibration must be turned on in order to make the current measurement."},
    };
    for (auto& c : cases) {
        // Puts both sides back to 8 GHz, since the second case leaves the read-back 1 Hz off and
        // would make the third fail with the wrong message.
        fake->setNumber("ReadStartFrequency", 8e9);
        arch.SetStartFrequency(8e9);
        c.script();
        velloran::arch::ArchCalibrationSheet sheet(arch, wizard.Sheet());
        ASSERT_TRUE(sheet.calSet.LoadCalSetList());
        EXPECT_EQ(sheet.calSet.calSets,
                  (std::vector<std::string>{"STATE :arch.sta", "STATE :other.sta"}));
        sheet.calSet.OnSetActive();
        EXPECT_FALSE(sheet.calSet.OnWizardNext()) << c.name;
        EXPECT_EQ(op.Messages().back().text, c.message) << c.name;
    }
    velloran::arch::ArchCalibrationSheet sheet(arch, wizard.Sheet());
    sheet.calSet.LoadCalSetList();
    // Entry 1 is "STATE :other.sta", and the recall must use the bare name "other.sta".
    sheet.calSet.selectedIndex = 1;
    EXPECT_TRUE(sheet.calSet.OnWizardNext());
    const auto calls = fake->calls();
    std::string recalled;
    // The refused cases recorded recalls too, so the loop keeps the last one, which belongs to the
    // accepted Next.
    for (const auto& call : calls)
        if (call.op == "RecallCalSet")
            recalled = call.args.at(0);
    EXPECT_EQ(recalled, "other.sta");
}

TEST_F(ArchWizard, TheTimeDomainPageCarriesTheGateBothWays) {
    arch.m_gateShape = 0;
    arch.m_gateSpanNs = 0.35;
    wizard.steps.push_back([](auto& s) {
        s.calSet.OnSetActive();
        return s.calSet.OnWizardNext();
    });
    wizard.steps.push_back([](auto& s) {
        s.timeDomain.OnSetActive();
        EXPECT_EQ(s.timeDomain.edits.gateSpan, "0.35");
        EXPECT_EQ(s.timeDomain.edits.searchStart, "   4");
        EXPECT_EQ(s.timeDomain.edits.shapeIndex, 0);
        s.timeDomain.edits.gateSpan = "1.5";
        s.timeDomain.edits.searchStop = "9";
        // An index of -1 means nothing is selected in the list; the channel must then end up with
        // shape 3.
        s.timeDomain.edits.shapeIndex = -1;
        // Leaving the page is what takes the edited texts over, so it has to follow the edits.
        s.timeDomain.OnKillActive();
        return true;
    });
    wizard.steps.push_back([](auto& s) {
        // Skipping the empty page and measuring the plate completes the walk, so the wizard can
        // finish and the new gate values can be checked in the channel.
        s.empty.OnSkip();
        s.plate.OnMeasure();
        return true;
    });
    ASSERT_TRUE(PerformArchCalibration(arch, wizard));
    EXPECT_EQ(arch.m_gateSpanNs, 1.5);
    EXPECT_EQ(arch.m_searchStopNs, 9.0);
    EXPECT_EQ(arch.m_gateShape, 3);
    bool sent = false;
    // The page works in nanoseconds and the analyzer in seconds: a search stop of 9 must arrive as
    // 9e-9 in the second argument. The recorded arguments are text, so they are parsed and
    // compared with a tolerance.
    for (const auto& call : fake->calls())
        sent = sent || (call.op == "SetTimeDomainRange" &&
                        std::abs(std::stod(call.args.at(1)) - 9e-9) < 1e-20);
    EXPECT_TRUE(sent);
}

TEST_F(ArchWizard, AFailedReadKeepsThePreviousReferencesAndReportsIt) {
    arch.ResizeReferences(kPoints);
    arch.m_tePlate[CArch::kS21][1] = {-0.9, 0.0};
    arch.m_archCalibrated = true;
    // The plate page's second raw read fails: the page stays unmeasured.
    wizard.steps.push_back([this](auto& s) {
        // The first raw read succeeds and the second fails, so a partly finished measurement must
        // be discarded. The page's array still holds -0.9, and the Measure button stays enabled
        // for another try.
        fake->queueResults("MeasRaw", {0, 1});
        EXPECT_FALSE(s.plate.OnMeasure());
        EXPECT_FALSE(s.plate.m_measured);
        EXPECT_TRUE(s.plate.measureEnabled);
        EXPECT_EQ(s.plate.m_teArrays[CArch::kS21][1].re, -0.9);
        return true;
    });
    // The gating's read fails after Finish: the channel keeps its calibration.
    wizard.steps.push_back([this](auto& s) {
        // Empties the queue so that no leftover result disturbs the second measurement, which has
        // to succeed for the wizard to get as far as gating.
        fake->queueResults("MeasRaw", {});
        EXPECT_TRUE(s.plate.OnMeasure());
        // Two reads pass and the third fails, in the middle of the gating. New references may
        // therefore replace the channel's own only after the last read has succeeded.
        fake->queueResults("RetMeas", {0, 0, 1});
        return true;
    });
    EXPECT_FALSE(PerformArchCalibration(arch, wizard));
    EXPECT_TRUE(arch.m_archCalibrated);
    EXPECT_EQ(arch.m_tePlate[CArch::kS21][1].re, -0.9);
    EXPECT_EQ(op.Messages().back().text,
              "The analyzer refused a step of the calibration or returned too few points. The "
              "previous calibration is kept.");
    // The failure path has to close the status dialog too.
    EXPECT_FALSE(arch.HasStatusDialog());
}

} // namespace
