// The save page: the description or location handed back, and the cal set it creates.

#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/calwizard/SaveCalibration.h"

#include <gtest/gtest.h>

namespace {
namespace op = velloran::op;
namespace wiz = velloran::calwizard;
using velloran::instruments::FakeMeas;

// Checks what the save page hands back in description and when it creates a cal set. In
// description mode that is the edit's text, otherwise the chosen location's number. Leaving the
// page sends a create command when createOnLeave is set, and the flag then tells whether that is
// still to be done.
class SavePage : public ::testing::Test {
protected:
    SavePage() : useOp(ops), meas(FakeMeas::create()), page(meas.get(), sheet) {}

    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::com::ComPtr<FakeMeas> meas;
    wiz::ButtonsOnlySheet sheet;
    wiz::CSaveCalibration page;
};

TEST_F(SavePage, TheDescriptionIsTheEditsText) {
    EXPECT_EQ(page.description, "Q7360R Freespace Calibration");
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), wiz::kBack | wiz::kFinish);
    EXPECT_EQ(page.label, "Enter a description for the freespace cal set.");
    EXPECT_EQ(page.editText, "Q7360R Freespace Calibration");
    // Typing changes the edit alone; description takes the text over on finishing. Nothing is
    // sent, as createOnLeave was not set.
    page.editText = "Horn 18 GHz";
    page.OnWizardFinish();
    EXPECT_EQ(page.description, "Horn 18 GHz");
    EXPECT_TRUE(meas->callNames().empty());
}

TEST_F(SavePage, ALocationHandsBackItsNumber) {
    page.descriptionMode = false;
    page.lastPage = false;
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), wiz::kNext);
    EXPECT_EQ(page.label,
              "Enter a location for the freespace cal set.  Not required if using a R604.");
    EXPECT_EQ(page.locationIndex, 0);
    // The index counts from 0 and the location from 1, so index 0 gives "1" and "Cal Set :1", and
    // index 7 gives "8".
    for (int i = 0; i < 8; ++i) {
        page.locationIndex = i;
        EXPECT_TRUE(page.OnKillActive());
        EXPECT_EQ(page.description, std::to_string(i + 1));
        EXPECT_EQ(wiz::CSaveCalibration::LocationName(i), "Cal Set :" + std::to_string(i + 1));
    }
}

TEST_F(SavePage, TheWaveguideKitsPageAsksForTheNewCalSetInBothForms) {
    wiz::CSaveCalibration kit(meas.get(), sheet, wiz::CSaveCalibration::kDialogResponseCal);
    // The kit's label must not depend on the mode. The loop ends with description mode off, which
    // is why index 4 is handed back as "5" below.
    for (bool description : {true, false}) {
        kit.descriptionMode = description;
        kit.OnSetActive();
        EXPECT_EQ(kit.label, "Enter a description for the new Cal Set:") << description;
    }
    kit.locationIndex = 4;
    EXPECT_TRUE(kit.OnKillActive());
    EXPECT_EQ(kit.description, "5");
}

TEST_F(SavePage, LeavingCreatesTheCalSetOnceWithAtMost199Characters) {
    page.createOnLeave = true;
    page.OnSetActive();
    // Longer than the limit, so the command must carry the first 199 of the 250 characters.
    page.editText = std::string(250, 'x');
    ASSERT_TRUE(page.OnKillActive());
    ASSERT_EQ(meas->callNames(), std::vector<std::string>{"CreateTwoPortCalSet"});
    EXPECT_EQ(meas->calls()[0].args[0], std::string(199, 'x'));
    EXPECT_FALSE(page.createOnLeave);
    // Success cleared createOnLeave, so leaving a second time passes without creating a duplicate.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(meas->count("CreateTwoPortCalSet"), 1);
}

TEST_F(SavePage, ACalSetTheAnalyzerDidNotCreateKeepsThePage) {
    page.createOnLeave = true;
    meas->setResult("CreateTwoPortCalSet", 1);
    EXPECT_FALSE(page.OnKillActive());
    // The flag survives a refusal, so the next attempt to leave tries to create the cal set again.
    EXPECT_TRUE(page.createOnLeave);
    ASSERT_EQ(ops.Messages().size(), 1u);
}

} // namespace
