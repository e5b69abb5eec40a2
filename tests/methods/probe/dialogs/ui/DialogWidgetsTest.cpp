// The probe dialogs' windows, offscreen: each opened on its values, driven through its
// controls and closed with OK (or refused), with the values it hands back.

#include "methods/probe/dialogs/ui/ConfigureCalDialog.h"
#include "methods/probe/dialogs/ui/SelectionDialogs.h"
#include "methods/probe/dialogs/ui/SweepSheetDialog.h"
#include "tests/methods/probe/support/ProbeOperator.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

namespace probe = velloran::probe;

// The dialog takes the number of ports and the current port. Port 3 on a two-port analyzer opens
// on the last entry, index 1; index 0 chosen in the box comes back as port 1.
TEST(ProbeDialogs, SelectPortOpensOnTheAnalyzersLastPortAndReturnsTheChoice) {
    // Qt needs an application object before the first widget is made, so this call comes ahead of
    // the dialog.
    velloran::ui::test::QtApp();
    probe::SelectProbeDialog dialog(2, 3);
    EXPECT_EQ(dialog.windowTitle(), "Select Port");
    ASSERT_EQ(dialog.Ports()->count(), 2);
    EXPECT_EQ(dialog.Ports()->currentIndex(), 1);
    dialog.Ports()->setCurrentIndex(0);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenPort(), 1);
}

// The dialog runs on a SelectVexaRules object, and its Detect button makes the rules count and
// name the modules again.
TEST(ProbeDialogs, SelectVexaListsDetectsAndChooses) {
    velloran::ui::test::QtApp();
    std::vector<std::string> names = {"Model: A, S/N 1", "Model: B, S/N 2"};
    int known = 2;
    // The lambdas refer to the local names and count, so shortening the list later is what the
    // next detection finds, even after the rules have moved into the dialog.
    probe::SelectVexaRules rules(
        "Model: B, S/N 2",
        [&] {
            known = static_cast<int>(names.size());
            return known;
        },
        [&](int i) { return names.at(static_cast<std::size_t>(i)); }, [&] { return known; });
    // The rules are moved in and the local object is not used afterwards; the choice is read from
    // the dialog.
    probe::SelectVexaDialog dialog(std::move(rules));
    EXPECT_EQ(dialog.windowTitle(), "Select Vexa Module");
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    names = {"Model: A, S/N 1"}; // the second is unplugged
    dialog.DetectButton()->click();
    ASSERT_EQ(dialog.List()->count(), 1);
    // The row selected before has gone with its module, so the selection returns to the first
    // entry.
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    dialog.accept();
    EXPECT_EQ(dialog.ChosenIndex(), 0);
    EXPECT_EQ(dialog.GetSelectedText(), "Model: A, S/N 1");
}

// The values are read from the dialog after it closes. The units number is the position of the
// checked radio button, so the third one gives 2.
TEST(ProbeDialogs, TwinLeadValuesComeBackAfterOk) {
    velloran::ui::test::QtApp();
    probe::TwinConfigDialog dialog(probe::TwinLeadValues{});
    EXPECT_EQ(dialog.windowTitle(), "Twin Lead Configuration");
    auto radios = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 4);
    EXPECT_TRUE(radios[0]->isChecked()); // inch
    radios[2]->setChecked(true);         // cm
    dialog.accept();
    EXPECT_EQ(dialog.Values().units, 2);
    // Changing the units does not convert the number: 0.1562 stays 0.1562 after going from inch to
    // cm, where a conversion would give about 0.397.
    EXPECT_DOUBLE_EQ(dialog.Values().diameter, 0.1562);
    EXPECT_DOUBLE_EQ(dialog.Values().load, 100.0);
}

// The flags in the page values decide what is shown and enabled, and accept runs the page's checks
// before it lets the sheet close.
TEST(ProbeDialogs, TheSweepSheetShowsWhatTheAnalyzerTakesAndRefusesABadPage) {
    velloran::ui::test::QtApp();
    probetest::ProbeOperator who;
    probe::SweepPageValues v;
    v.showPower = false;
    v.logAllowed = false;
    probe::SweepSheetDialog dialog("Calibration - Channel 2", v);
    EXPECT_EQ(dialog.windowTitle(), "Calibration - Channel 2");
    // The dialog is never shown, so isVisible would be false for its children in any case.
    // isVisibleTo asks whether the control would appear if the dialog did.
    EXPECT_FALSE(dialog.Power()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.Ifbw()->isEnabled());
    EXPECT_FALSE(dialog.Log()->isEnabled());
    EXPECT_TRUE(dialog.Linear()->isChecked());
    EXPECT_EQ(dialog.StartUnit()->currentText(), "MHz");
    // Start above stop: refused, the page stays.
    dialog.StartEdit()->setText("30");
    dialog.StartUnit()->setCurrentText("GHz");
    // A start of 30 GHz lies above the stop the sheet opened with. The refusal shows one message
    // and leaves the result unaccepted, so the same dialog can be corrected and closed below.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(who.op.Messages().size(), 1u);
    EXPECT_EQ(who.op.Messages()[0].text, "The start frequency must be less than the stop frequency.");
    EXPECT_EQ(who.op.Messages()[0].caption, "Setup");
    // The unit is still GHz from the refused attempt, so this means 2 GHz.
    dialog.StartEdit()->setText("2");
    dialog.Points()->setValue(201);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().start, 2.0);
    EXPECT_EQ(dialog.Values().startUnit, "GHz");
    EXPECT_EQ(dialog.Values().points, 201);
    // With power shown, its fields are there.
    v.showPower = true;
    probe::SweepSheetDialog withPower("x", v);
    EXPECT_TRUE(withPower.Power()->isVisibleTo(&withPower));
}

// The sheet's pages follow the model choices as they are made, while the entries in the fields are
// checked at OK and then written back into the caller's sheet.
TEST(ProbeDialogs, ConfigureCalFollowsItsPagesRules) {
    velloran::ui::test::QtApp();
    probetest::ProbeOperator who;
    // The test owns the standards and the sheet holds pointers to them, so they are declared first
    // and outlive both sheet and dialog.
    CUserStandard tables[3];
    probe::ConfigureCalSheet sheet;
    sheet.caption = "Calibration - Channel 1";
    sheet.calType.builtIn = true;
    sheet.page = 1;
    sheet.userStds.models = {0, 1, 2};
    sheet.userStds.labels = {"Air", "Short", "Oil"};
    for (std::size_t k = 0; k < 3; ++k)
        sheet.userStds.standards[k] = &tables[k];
    const std::string file = ::testing::TempDir() + "probe-oil.prn";
    {
        std::ofstream out(file);
        out << "Freq e' e''\n1e9 2.5 0.01\n";
    }
    // The second argument stands in for a file window: it returns a fixed path at once. The dialog
    // works on the sheet given here, which is why the results are read from it at the end.
    probe::ConfigureCalDialog dialog(sheet, [&](std::string& path) {
        path = file;
        return true;
    });
    EXPECT_EQ(dialog.windowTitle(), "Calibration - Channel 1");
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 1);
    EXPECT_EQ(dialog.Tabs()->tabText(0), "Calibration type");
    // Buttons are looked up by their id, which is the number stored in the sheet. Entry 3 reads
    // QuickCal because builtIn is set.
    EXPECT_EQ(dialog.RefreshStandards()->button(3)->text(), "QuickCal");
    EXPECT_FALSE(dialog.ConfigureTwin()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.ConfigureTwin()->isEnabled());
    EXPECT_TRUE(dialog.CalTypes()->button(1)->isChecked());
    // Debye hides the alpha row; Cole-Davidson calls it Beta; a table shows its file.
    EXPECT_FALSE(dialog.Fields(0).alpha->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.Fields(2).alphaCaption->text(), "Beta");
    // Changing the model from 0 to 2 brings the alpha row into view and renames it at once,
    // without waiting for OK.
    dialog.Model(0)->setCurrentIndex(2);
    EXPECT_TRUE(dialog.Fields(0).alpha->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.Fields(0).alphaCaption->text(), "Beta");
    dialog.Model(2)->setCurrentIndex(3);
    EXPECT_FALSE(dialog.Fields(2).parameters->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.Fields(2).file->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.Fields(2).file->text().toStdString(), "File: " + file);
    // The file was read as soon as the table model was chosen. The standard already holds its one
    // row while the sheet is still open.
    EXPECT_EQ(tables[2].m_tableValues.GetSize(), 1);
    // A bad number keeps the sheet open.
    dialog.Fields(1).tau->setText("fast");
    dialog.accept();
    // The text that is no number stops the closing; correcting the field below lets the same sheet
    // be accepted.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(who.op.Messages().back().text, "Please enter a number.");
    dialog.Fields(1).tau->setText("1e-11");
    dialog.Fields(1).label->setText("Methanol");
    dialog.ProbeTypes()->button(3)->setChecked(true);
    dialog.RefreshStandards()->button(3)->setChecked(true);
    dialog.WaterTemperature()->setText("21.5");
    dialog.Tabs()->setCurrentIndex(0);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.calType.probeType, 3);
    EXPECT_EQ(sheet.calType.refreshStd, 3);
    EXPECT_EQ(sheet.calType.waterTemp, 21.5);
    // The models began as 0, 1, 2. The first was changed to 2 and the third to 3, which gives 2,
    // 1, 3.
    EXPECT_EQ(sheet.userStds.models, (std::array<int, 3>{2, 1, 3}));
    EXPECT_EQ(sheet.userStds.tau[1], 1e-11);
    EXPECT_EQ(sheet.userStds.labels[1], "Methanol");
    EXPECT_EQ(sheet.page, 0);
}

// Runs the commands with their real windows as the callback, where the rules can also be driven by
// a plain function.
TEST(ProbeDialogs, TheCommandsOpenTheirSheetsModally) {
    velloran::ui::test::QtApp();
    probetest::ProbeOperator who;
    CProbe channel;
    channel.SetChannelNumber(5);
    // Configure Cal, through its window: the probe type changes.
    velloran::ui::test::WhenModal([](QWidget* w) {
        // The callback receives a plain widget, so the cast also checks that the command opened
        // the expected window.
        auto* d = dynamic_cast<probe::ConfigureCalDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Calibration - Channel 5");
        d->ProbeTypes()->button(0)->setChecked(true);
        d->accept();
    });
    int page = 0;
    // A modal window holds up this call until it closes, so the function that drives it had to be
    // registered beforehand.
    EXPECT_TRUE(probe::ConfigureCal(channel, page, probe::ConfigureCalInDialog(nullptr)));
    EXPECT_EQ(channel.m_nProbeType, 0);
    // The sweep sheet, cancelled: nothing changes.
    velloran::ui::test::WhenModal([](QWidget* w) {
        auto* d = dynamic_cast<probe::SweepSheetDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->StartEdit()->setText("5");
        d->reject();
    });
    // The rejected sheet makes the command return false, and the 5 typed into it never reaches the
    // channel, whose start stays at 1.0.
    EXPECT_FALSE(probe::EditSweep(channel, probe::SweepSheetInDialog(nullptr)));
    EXPECT_EQ(channel.m_dStart, 1.0);
}

} // namespace
