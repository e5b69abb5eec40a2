// The arch calibration wizard on Qt (offscreen): the buttons follow the page rules, Measure
// moves the wizard on, the typed gate comes back, and Finish gates the references.

#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/platform/ui/QtTestSupport.h"

#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "methods/arch/wizard/ui/ArchWizardDialog.h"
#include "methods/arch/wizard/ui/ArchWizardPages.h"
#include "platform/operator/ScriptedOperator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace velloran::arch;
using velloran::arch::ui::ArchWizardDialog;
using velloran::arch::ui::StandardPageWidget;
using velloran::arch::ui::TimeDomainPageWidget;
using velloran::instruments::FakeMeas;

// The members are declared in the order they depend on each other. `arch` and `host` hold raw
// pointers to the fake instrument, so `fake` comes first and is destroyed last, and `use` goes
// before the operator it refers to.
class ArchWizardUi : public ::testing::Test {
protected:
    void SetUp() override {
        // The Qt application has to exist before a test creates its dialog, because Qt widgets
        // cannot be constructed without one.
        velloran::ui::test::QtApp();
        fake->setNumber("ReadStartFrequency", 8e9);
        // 100 MHz steps: the 4-8 ns search lies within the sweep's 10 ns alias-free span.
        fake->setNumber("ReadStopFrequency", 8.4e9);
        fake->setNumber("ReadNumPoints", 5);
        fake->setText("GetCalSetList", "STATE :arch.sta,");
        for (const char* p : {"S11", "S21", "S12", "S22"})
            fake->setTrace(p, std::vector<CComplex>(5, CComplex(0.5, 0.0)));
        // Gated, the plate keeps its reflection and the empty fixture reflects little.
        fake->setHook("GateOn", [this] {
            // Counts GateOn calls in pairs: calls 0 and 1 answer as the plate (0.5), calls 2 and 3
            // as the empty fixture (0.01), calls 4 and 5 as the plate again. A change to the order
            // or number of gatings in the channel breaks this pairing.
            const bool plate = (gates++ / 2) % 2 == 0;
            // S11 and S22 are left alone here and keep the 0.5 given in SetUp.
            for (const char* p : {"S21", "S12"})
                fake->setTrace(p, std::vector<CComplex>(5, CComplex(plate ? 0.5 : 0.01, 0.0)));
        });
        host.instrument = fake.get();
        arch.SetDocument(&host);
        arch.SetInstrument(fake.get());
        arch.SetStartFrequency(8e9);
        arch.SetStopFrequency(8.4e9);
        // Must agree with ReadNumPoints and with the length of the fake's traces, which are all 5.
        arch.m_numPoints = 5;
        arch.m_teAndTm = false;
    }
    velloran::com::ComPtr<FakeMeas> fake = FakeMeas::create();
    TestArchHost host;
    CArch arch;
    int gates = 0;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
};

// Composes the sheet into the dialog by hand instead of calling PerformArchCalibration, so the
// test keeps control between pages and can look at both the widgets and the sheet.
TEST_F(ArchWizardUi, ButtonsFollowThePagesAndMeasureMovesOn) {
    ArchWizardDialog dialog;
    ArchCalibrationSheet sheet(arch, dialog.Sheet());
    sheet.calSet.LoadCalSetList();
    dialog.Compose(sheet);
    dialog.show();
    dialog.restart();
    EXPECT_EQ(dialog.windowTitle(), "Dera Calibration");
    EXPECT_EQ(dialog.currentId(), 0);
    EXPECT_TRUE(dialog.button(QWizard::NextButton)->isEnabled());

    dialog.next();
    ASSERT_EQ(dialog.currentId(), 1);
    auto* td = static_cast<TimeDomainPageWidget*>(dialog.PageWidget(1));
    // The edits show numbers right-aligned to four characters, hence the leading blanks in "   4"
    // and " 0.7".
    EXPECT_EQ(td->Edit(0)->text(), "   4");
    EXPECT_EQ(td->Edit(2)->text(), " 0.7");
    EXPECT_EQ(td->Shapes()->currentText(), "Minimum");
    // These edits change the widgets alone. The sheet gets them when next() leaves the page, which
    // is checked after the move to page 2.
    td->Edit(2)->setText("1.25");
    td->Shapes()->setCurrentIndex(2);

    dialog.next();
    ASSERT_EQ(dialog.currentId(), 2);
    EXPECT_EQ(sheet.timeDomain.gateSpan, 1.25);
    EXPECT_EQ(sheet.timeDomain.gateShape, "Normal");
    auto* empty = static_cast<StandardPageWidget*>(dialog.PageWidget(2));
    EXPECT_EQ(empty->Text()->text().toStdString(),
              "Empty the fixture and press the 'Measure' button.  Press the 'Skip\" button to "
              "omit isolation.");
    // Next stays disabled until the empty fixture has been measured. Skip is the other way on.
    EXPECT_FALSE(dialog.button(QWizard::NextButton)->isEnabled());
    QTest::mouseClick(empty->MeasureButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.currentId(), 3); // moved on by itself

    auto* plate = static_cast<StandardPageWidget*>(dialog.PageWidget(3));
    EXPECT_FALSE(dialog.button(QWizard::FinishButton)->isEnabled());
    QTest::mouseClick(plate->MeasureButton(), Qt::LeftButton);
    // The plate page is the last one, so a finished measurement leaves the wizard here and enables
    // Finish instead of moving on.
    EXPECT_EQ(dialog.currentId(), 3);
    EXPECT_TRUE(dialog.button(QWizard::FinishButton)->isEnabled());
    EXPECT_EQ(plate->MeasureButton()->text(), "Re-Measure");
    // The size is asserted before element 0 is read, so an unfilled array ends the test instead of
    // being indexed.
    ASSERT_EQ(sheet.plate.m_teArrays[CArch::kS11].GetSize(), 5);
    EXPECT_EQ(sheet.plate.m_teArrays[CArch::kS11][0].re, 0.5);

    // Back to the empty page: measured, it offers Next.
    dialog.back();
    EXPECT_EQ(dialog.currentId(), 2);
    EXPECT_TRUE(dialog.button(QWizard::NextButton)->isEnabled());
}

TEST_F(ArchWizardUi, FinishCalibratesTheChannel) {
    ArchWizardDialog dialog;
    // Registered before PerformArchCalibration because that call blocks in the modal dialog. The
    // callback runs inside it and has to end the dialog itself, here through Finish.
    velloran::ui::test::WhenModal([&dialog](QWidget*) {
        dialog.next();
        dialog.next();
        auto* empty = static_cast<StandardPageWidget*>(dialog.PageWidget(2));
        QTest::mouseClick(empty->SkipButton(), Qt::LeftButton);
        auto* plate = static_cast<StandardPageWidget*>(dialog.PageWidget(3));
        QTest::mouseClick(plate->MeasureButton(), Qt::LeftButton);
        dialog.button(QWizard::FinishButton)->click();
    });
    EXPECT_TRUE(PerformArchCalibration(arch, dialog));
    EXPECT_TRUE(arch.m_archCalibrated);
    EXPECT_EQ(fake->count("DownloadData"), 8);
}

TEST_F(ArchWizardUi, CancelLeavesTheChannelUncalibrated) {
    ArchWizardDialog dialog;
    velloran::ui::test::WhenModal([&dialog](QWidget*) { dialog.reject(); });
    EXPECT_FALSE(PerformArchCalibration(arch, dialog));
    EXPECT_FALSE(arch.m_archCalibrated);
    // The instrument was set up once even though the wizard was cancelled, so Cancel undoes
    // neither that call nor repeats it.
    EXPECT_EQ(fake->count("Setup_inst"), 1);
}

} // namespace
