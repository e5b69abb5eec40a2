// The calibration wizard on Qt (offscreen): the buttons follow the page rules, a measurement
// moves the wizard on, and the values typed come back to the rules.

#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/calwizard/CalToModify.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/SaveCalibration.h"
#include "setup/line/calwizard/TimeDomainParameters.h"
#include "setup/line/calwizardui/CalibrationPageWidget.h"
#include "setup/line/calwizardui/CalibrationPropertySheet.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
namespace op = velloran::op;
namespace wiz = velloran::calwizard;
using velloran::calwizardui::CCalibrationPropertySheet;
using velloran::instruments::FakeMeas;

// Composes three pages and walks them in order: leaving the first must carry its typed value back
// to the rules object, measuring on the second must fill plate and turn the page, and measuring on
// the last must release Finish.
TEST(CalibrationWizard, MeasuringPagesHoldNextUntilMeasuredAndThenMoveOn) {
    // Qt needs its application object before the first widget is constructed.
    velloran::ui::test::QtApp();
    op::ScriptedOperator ops;
    op::ScopedOperator use(ops);
    auto meas = FakeMeas::create();
    // Three points, matching the length of the traces set below; plate.s21 is later checked for
    // the same size.
    meas->setNumber("ReadNumPoints", 3);
    for (const char* s : {"S11", "S21", "S12", "S22"}) {
        meas->setTrace(s, std::vector<CComplex>(3, CComplex(0.5, 0.0)));
    }
    CCalibrationPropertySheet sheet;
    TwoPortData plate;
    TwoPortData empty;
    // The pages are built on sheet.Sheet(), so the sheet has to exist before them. The composed
    // sheet takes their addresses, so they stay alive as locals until the test ends.
    wiz::CTimeDomainParameters td(sheet.Sheet());
    td.searchStart = 2.0;
    td.searchStop = 6.0;
    td.gateSpan = 1.0;
    td.gateShape = "Normal";
    wiz::CMeasurePlate platePage(meas.get(), sheet.Sheet(), plate);
    platePage.plateThickness = 4.5;
    wiz::CMeasureEmpty emptyPage(meas.get(), sheet.Sheet(), empty);
    emptyPage.lastPage = true;
    // The order of this list sets the page ids used below: td is 0, platePage 1 and emptyPage 2.
    wiz::CalibrationSheet composed{"Gated Calibration", {&td, &platePage, &emptyPage}};
    sheet.Compose(composed);
    sheet.show();
    sheet.restart();
    EXPECT_EQ(sheet.windowTitle(), "Gated Calibration");
    EXPECT_EQ(sheet.currentId(), 0);
    // The first page has nothing to measure, so Next is open from the start.
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isEnabled());
    auto* tdWidget = sheet.PageWidget(0);
    // Edit(0) shows searchStart: 2.0 is written without decimals and padded with blanks to four
    // characters.
    EXPECT_EQ(tdWidget->Edit(0)->text(), "   2");
    // Edit(2) belongs to gateSpan. The typed 0.5 replaces 1.0, and it is checked only after
    // next(), when it must have arrived in td.
    tdWidget->Edit(2)->setText("0.5");

    sheet.next();
    EXPECT_EQ(sheet.currentId(), 1);
    EXPECT_DOUBLE_EQ(td.gateSpan, 0.5);
    // A field nobody touched must survive the trip through the widgets unchanged.
    EXPECT_EQ(td.gateShape, "Normal");
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isEnabled());
    QTest::mouseClick(sheet.PageWidget(1)->MeasureButton(), Qt::LeftButton);
    // No events are processed between the click and this check, so the page has to change within
    // the click itself.
    EXPECT_EQ(sheet.currentId(), 2); // the measurement moved on by itself
    ASSERT_EQ(plate.s21.GetSize(), 3);
    EXPECT_DOUBLE_EQ(plate.s21[0].re, 0.5);

    EXPECT_FALSE(sheet.button(QWizard::FinishButton)->isEnabled());
    QTest::mouseClick(sheet.PageWidget(2)->MeasureButton(), Qt::LeftButton);
    // There is no page after the last one, so a measurement here leaves the id at 2 and enables
    // Finish instead.
    EXPECT_EQ(sheet.currentId(), 2);
    EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isEnabled());
    EXPECT_EQ(sheet.PageWidget(2)->MeasureButton()->text(), "Re-Measure");
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(emptyPage.measured);
}

} // namespace

namespace {

// The plain "Select Cal Set" sheet: one cal-set page closed with OK, which recalls the chosen
// cal set (the wizard's Next would also copy it); the wizard after it has its Finish back.
TEST(CalibrationWizard, ThePlainSelectCalSetSheetRecallsOnOk) {
    velloran::ui::test::QtApp();
    op::ScriptedOperator ops;
    op::ScopedOperator use(ops);
    auto meas = FakeMeas::create();
    // Two entries separated by a comma; the second, at index 1, is the one chosen further down.
    meas->setText("GetCalSetList", "Factory :{A1}, Fixture :{B2}");
    struct Host : wiz::CalSetHost {
        bool VerifyInstrumentSettings(const std::string&) override { return true; }
        bool CheckCalibration(bool) override { return true; }
        bool HasNamedCalSets() const override { return false; }
        int ReadInterpolation() const override { return 0; }
        void SaveInterpolation(int) override {}
        void SetWindowsVisible(bool) override {}
    } host;
    CCalibrationPropertySheet sheet;
    // Read before the first Compose, which changes the text to "OK"; the last check compares
    // against it.
    const QString finish = sheet.buttonText(QWizard::FinishButton);
    wiz::CCalToModify page(meas.get(), host, sheet.Sheet());
    // Choosing index 1 below needs the list filled, so the test stops here if loading fails.
    ASSERT_TRUE(page.LoadCalSetList());
    wiz::CalibrationSheet plain{"Select Cal Set", {&page}};
    // Set before Compose, which reads the sheet's mode to label the closing button.
    plain.wizardMode = false;
    sheet.Compose(plain);
    sheet.show();
    sheet.restart();
    EXPECT_EQ(sheet.buttonText(QWizard::FinishButton), "OK");
    sheet.PageWidget(0)->List()->setCurrentIndex(1);
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(meas->count("RecallCalSet"), 1);
    // A recall without a save shows that OK did not take the copying path of Next.
    EXPECT_EQ(meas->count("SaveCalSet"), 0);
    EXPECT_EQ(page.selectedName, "Fixture :{B2}");

    wiz::CTimeDomainParameters td(sheet.Sheet());
    wiz::CalibrationSheet wizard{"Freespace Calibration", {&td}};
    // The same sheet is composed a second time, so a button text left over from the plain sheet
    // would show up here.
    sheet.Compose(wizard);
    EXPECT_EQ(sheet.buttonText(QWizard::FinishButton), finish);
}

} // namespace

namespace {

// The analyzer keeps 199 characters of a cal-set name: the description field takes no more,
// so what the operator sees is what the analyzer stores.
TEST(CalibrationWizard, TheCalSetDescriptionFieldHoldsWhatTheAnalyzerKeeps) {
    velloran::ui::test::QtApp();
    op::ScriptedOperator ops;
    op::ScopedOperator use(ops);
    auto meas = FakeMeas::create();
    CCalibrationPropertySheet sheet;
    wiz::CSaveCalibration save(meas.get(), sheet.Sheet());
    save.descriptionMode = true;
    save.createOnLeave = true;
    wiz::CalibrationSheet composed{"Calibration", {&save}};
    sheet.Compose(composed);
    sheet.show();
    sheet.restart();
    QLineEdit* field = sheet.PageWidget(0)->Edit(0);
    // Emptied first, so that text already in the field does not use up part of the limit.
    field->clear();
    // Sent as key presses, the way an operator types: of 250 characters 199 stay and 51 are
    // dropped.
    QTest::keyClicks(field, QString(250, QLatin1Char('x')));
    EXPECT_EQ(field->text(), QString(199, QLatin1Char('x')));
}

} // namespace
