// The calibration wizard on Qt (offscreen): the buttons follow the page rules, a measurement
// moves the wizard on, and the values typed come back to the rules.

#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/calwizard/CalToModify.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/SaveCalibration.h"
#include "setup/line/calwizard/TimeDomainParameters.h"
#include "setup/line/calwizard/ui/CalibrationPageWidget.h"
#include "setup/line/calwizard/ui/CalibrationPropertySheet.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
namespace op = velloran::op;
namespace wiz = velloran::calwizard;
using velloran::calwizardui::CCalibrationPropertySheet;
using velloran::instruments::FakeMeas;

TEST(CalibrationWizard, MeasuringPagesHoldNextUntilMeasuredAndThenMoveOn) {
    velloran::ui::test::QtApp();
    op::ScriptedOperator ops;
    op::ScopedOperator use(ops);
    auto meas = FakeMeas::create();
    meas->setNumber("ReadNumPoints", 3);
    for (const char* s : {"S11", "S21", "S12", "S22"}) {
        meas->setTrace(s, std::vector<CComplex>(3, CComplex(0.5, 0.0)));
    }
    CCalibrationPropertySheet sheet;
    TwoPortData plate;
    TwoPortData empty;
    wiz::CTimeDomainParameters td(sheet.Sheet());
    td.searchStart = 2.0;
    td.searchStop = 6.0;
    td.gateSpan = 1.0;
    td.gateShape = "Normal";
    wiz::CMeasurePlate platePage(meas.get(), sheet.Sheet(), plate);
    platePage.plateThickness = 4.5;
    wiz::CMeasureEmpty emptyPage(meas.get(), sheet.Sheet(), empty);
    emptyPage.lastPage = true;
    wiz::CalibrationSheet composed{"Gated Calibration", {&td, &platePage, &emptyPage}};
    sheet.Compose(composed);
    sheet.show();
    sheet.restart();
    EXPECT_EQ(sheet.windowTitle(), "Gated Calibration");
    EXPECT_EQ(sheet.currentId(), 0);
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isEnabled());
    auto* tdWidget = sheet.PageWidget(0);
    EXPECT_EQ(tdWidget->Edit(0)->text(), "   2");
    tdWidget->Edit(2)->setText("0.5");

    sheet.next();
    EXPECT_EQ(sheet.currentId(), 1);
    EXPECT_DOUBLE_EQ(td.gateSpan, 0.5);
    EXPECT_EQ(td.gateShape, "Normal");
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isEnabled());
    QTest::mouseClick(sheet.PageWidget(1)->MeasureButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.currentId(), 2); // the measurement moved on by itself
    ASSERT_EQ(plate.s21.GetSize(), 3);
    EXPECT_DOUBLE_EQ(plate.s21[0].re, 0.5);

    EXPECT_FALSE(sheet.button(QWizard::FinishButton)->isEnabled());
    QTest::mouseClick(sheet.PageWidget(2)->MeasureButton(), Qt::LeftButton);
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
    const QString finish = sheet.buttonText(QWizard::FinishButton);
    wiz::CCalToModify page(meas.get(), host, sheet.Sheet());
    ASSERT_TRUE(page.LoadCalSetList());
    wiz::CalibrationSheet plain{"Select Cal Set", {&page}};
    plain.wizardMode = false;
    sheet.Compose(plain);
    sheet.show();
    sheet.restart();
    EXPECT_EQ(sheet.buttonText(QWizard::FinishButton), "OK");
    sheet.PageWidget(0)->List()->setCurrentIndex(1);
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(meas->count("RecallCalSet"), 1);
    EXPECT_EQ(meas->count("SaveCalSet"), 0);
    EXPECT_EQ(page.selectedName, "Fixture :{B2}");

    wiz::CTimeDomainParameters td(sheet.Sheet());
    wiz::CalibrationSheet wizard{"Freespace Calibration", {&td}};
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
    field->clear();
    QTest::keyClicks(field, QString(250, QLatin1Char('x')));
    EXPECT_EQ(field->text(), QString(199, QLatin1Char('x')));
}

// What the pages show besides their fields: the time units, the plate's unit buttons and
// the instructions above the measure buttons.
TEST(CalibrationWizard, PagesShowTheirUnitsAndInstructions) {
    velloran::ui::test::QtApp();
    op::ScriptedOperator ops;
    op::ScopedOperator use(ops);
    auto meas = FakeMeas::create();
    CCalibrationPropertySheet sheet;
    TwoPortData plate;
    TwoPortData empty;
    wiz::CTimeDomainParameters td(sheet.Sheet());
    wiz::CMeasurePlate platePage(meas.get(), sheet.Sheet(), plate);
    platePage.plateThickness = 3.0;
    platePage.lengthUnit = 2; // cm
    wiz::CMeasureEmpty emptyPage(meas.get(), sheet.Sheet(), empty);
    emptyPage.lastPage = true;
    wiz::CalibrationSheet composed{"Gated Calibration", {&td, &platePage, &emptyPage}};
    sheet.Compose(composed);
    sheet.show();
    sheet.restart();

    // Search start, search stop and gate span are each followed by "n sec"; the test-set
    // start row stays hidden with its unit unless asked for.
    auto* tdPage = sheet.PageWidget(0);
    for (int i = 0; i < 4; ++i) {
        auto* unit = tdPage->findChild<QLabel*>(QStringLiteral("unit%1").arg(i));
        ASSERT_NE(unit, nullptr) << i;
        EXPECT_EQ(unit->text(), "n sec");
        EXPECT_EQ(unit->isVisible(), i < 3) << i;
        EXPECT_EQ(tdPage->Edit(i)->isVisible(), i < 3) << i;
        // The unit sits right of its edit, on its row.
        if (i < 3) {
            EXPECT_GT(unit->mapTo(tdPage, QPoint(0, 0)).x(),
                      tdPage->Edit(i)->mapTo(tdPage, QPoint(0, 0)).x());
        }
    }

    sheet.next();
    auto* platePageWidget = sheet.PageWidget(1);
    const char* names[] = {"inch", "mil", "cm", "mm"};
    for (int i = 0; i < 4; ++i) {
        QRadioButton* unit = platePageWidget->UnitButton(i);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->text(), names[i]);
        EXPECT_TRUE(unit->isVisible());
        EXPECT_FALSE(unit->isEnabled()); // the sample holder's unit, shown only
        EXPECT_EQ(unit->isChecked(), i == 2) << names[i];
    }
    QStringList texts;
    for (QLabel* label : platePageWidget->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Place the metal plate in the fixture and press the button below."))
        << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.join(" ").contains("sample holder length")) << texts.join(" | ").toStdString();

    QTest::mouseClick(platePageWidget->MeasureButton(), Qt::LeftButton);
    ASSERT_EQ(sheet.currentId(), 2);
    auto* emptyWidget = sheet.PageWidget(2);
    QLabel* instruction = nullptr;
    for (QLabel* label : emptyWidget->findChildren<QLabel*>()) {
        if (label->text() == "Close the empty fixture and press the button below.") {
            instruction = label;
        }
    }
    ASSERT_NE(instruction, nullptr);
    EXPECT_TRUE(instruction->isVisible());
    // Above its button.
    EXPECT_LT(instruction->mapTo(emptyWidget, QPoint(0, 0)).y(),
              emptyWidget->MeasureButton()->mapTo(emptyWidget, QPoint(0, 0)).y());
}

} // namespace
