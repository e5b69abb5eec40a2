// The arch Define Measurement sheet on Qt (offscreen): its tabs and start page, the band
// table's Apply, pages that refuse to be left, and OK into the channel.

#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/platform/ui/QtTestSupport.h"

#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/sheet/ArchSetupSheet.h"
#include "methods/arch/sheet/ui/ArchSetupSheetDialog.h"
#include "platform/operator/ScriptedOperator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace velloran::arch;
using velloran::arch::ui::ArchSetupSheetDialog;
using velloran::instruments::FakeMeas;

// Each test gets a fresh channel on a fake analyzer that reads back 8.2 to 12.4 GHz with 51
// points. The channel starts out calibrated, so a test can tell an OK that drops the calibration
// from a Cancel that keeps it. The host and the channel receive plain pointers to the fake, which
// is declared first and therefore destroyed after them.
class ArchSheetUi : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is constructed, and the test bodies
        // construct the dialog right after this.
        velloran::ui::test::QtApp();
        fake->setNumber("ReadStartFrequency", 8.2e9);
        fake->setNumber("ReadStopFrequency", 12.4e9);
        fake->setNumber("ReadNumPoints", 51);
        host.instrument = fake.get();
        arch.SetDocument(&host);
        arch.SetInstrument(fake.get());
        arch.m_archCalibrated = true;
    }
    velloran::com::ComPtr<FakeMeas> fake = FakeMeas::create();
    TestArchHost host;
    CArch arch;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
};

TEST_F(ArchSheetUi, ANewChannelOpensOnTheBandTableAndTheXBandIsApplied) {
    ArchSetupSheetDialog dialog;
    // The handler is registered before ShowSetupSheet because that call blocks while the dialog is
    // open. Each path through it has to close the dialog, hence the reject() when OK is refused;
    // otherwise the test would hang.
    velloran::ui::test::WhenModal([&dialog](QWidget*) {
        EXPECT_EQ(dialog.windowTitle(), "Measurement Description");
        EXPECT_EQ(dialog.Tabs()->count(), 2);
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
        EXPECT_EQ(dialog.Tabs()->tabText(1), "Set Frequency");
        EXPECT_EQ(dialog.BandList()->count(), 16);
        // EXPECT_EQ carries on after a failure, and item(6) returns null on a shorter list, so the
        // count is tested again.
        if (dialog.BandList()->count() == 16) {
            EXPECT_EQ(dialog.BandList()->item(6)->text(), " X Band\t  W/G\t8.20-12.4 GHz");
        }
        EXPECT_TRUE(dialog.StartStopBox()->isChecked());
        EXPECT_FALSE(dialog.CutoffBox()->isChecked());
        EXPECT_FALSE(dialog.CutoffBox()->isVisibleTo(&dialog));
        // Row 6 is the X band, 8.2 to 12.4 GHz, the same range the fake reads back.
        dialog.BandList()->setCurrentRow(6);
        QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
        if (!dialog.PressOk()) {
            ADD_FAILURE() << "OK refused";
            dialog.reject();
        }
    });
    ShowSetupSheet(arch, -1, dialog);
    EXPECT_DOUBLE_EQ(arch.StartHz(), 8.2e9);
    EXPECT_DOUBLE_EQ(arch.StopHz(), 12.4e9);
    EXPECT_EQ(arch.m_lastSetupPage, 0);
    EXPECT_FALSE(arch.m_archCalibrated);
    // Apply and OK together send the setup to the analyzer once, not twice.
    EXPECT_EQ(fake->count("Setup_inst"), 1);
}

TEST_F(ArchSheetUi, TheSweepPageKeepsTheOperatorOnABadEntry) {
    ArchSetupSheetDialog dialog;
    velloran::ui::test::WhenModal([this, &dialog](QWidget*) {
        dialog.Tabs()->setCurrentIndex(1);
        // 12 GHz against 3 GHz puts the start above the stop, so both OK and the change of tab
        // must be refused.
        dialog.StartEdit()->setText("12");
        dialog.StartUnit()->setCurrentText("GHz");
        dialog.StopEdit()->setText("3");
        dialog.StopUnit()->setCurrentText("GHz");
        EXPECT_FALSE(dialog.PressOk());
        EXPECT_EQ(op.Messages().back().text,
                  "The start frequency must be less than the stop frequency.");
        dialog.Tabs()->setCurrentIndex(0); // refused as well
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 1);
        dialog.StopEdit()->setText("18");
        dialog.AverageEdit()->setText("4");
        // The read-back has to change before OK is pressed, or the fake would still report the
        // range from SetUp.
        fake->setNumber("ReadStartFrequency", 12e9); // the analyzer takes what it is sent
        fake->setNumber("ReadStopFrequency", 18e9);
        if (!dialog.PressOk()) {
            ADD_FAILURE() << "OK refused";
            dialog.reject();
        }
    });
    ShowSetupSheet(arch, 1, dialog);
    EXPECT_DOUBLE_EQ(arch.StartHz(), 12e9);
    EXPECT_DOUBLE_EQ(arch.StopHz(), 18e9);
    EXPECT_EQ(arch.m_averageCount, 4);
    EXPECT_EQ(arch.m_lastSetupPage, 1);
}

TEST_F(ArchSheetUi, FourPortsShowThePortsPageWhichRefusesEqualPorts) {
    host.ports = 4;
    ArchSetupSheetDialog dialog;
    velloran::ui::test::WhenModal([this, &dialog](QWidget*) {
        EXPECT_EQ(dialog.Tabs()->count(), 3);
        // The 1 passed to ShowSetupSheet names the sweep page, not a tab index: the ports page
        // takes tab 1 and moves the sweep to tab 2.
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 2); // the sweep, one further with ports
        dialog.Tabs()->setCurrentIndex(1);
        // List entries count from 0 and ports from 1, so entry 3 is port 4 and entry 0 is port 1.
        dialog.PortList(0)->setCurrentIndex(3);
        dialog.PortList(1)->setCurrentIndex(3);
        dialog.Tabs()->setCurrentIndex(2);
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 1);
        EXPECT_EQ(op.Messages().back().text, "The two ports cannot be the same.");
        dialog.PortList(1)->setCurrentIndex(0);
        if (!dialog.PressOk()) {
            ADD_FAILURE() << "OK refused";
            dialog.reject();
        }
    });
    ShowSetupSheet(arch, 1, dialog);
    EXPECT_EQ(arch.m_port1, 4);
    EXPECT_EQ(arch.m_port2, 1);
    EXPECT_FALSE(arch.m_archCalibrated);
}

TEST_F(ArchSheetUi, LogSweepIsRefusedWithAFreeSpaceHolder) {
    arch.m_holderType = 2;
    ArchSetupSheetDialog dialog;
    velloran::ui::test::WhenModal([this, &dialog](QWidget*) {
        dialog.Tabs()->setCurrentIndex(1);
        dialog.LogSweep()->click();
        // The click would check the button; the refusal has to switch it back as well as show the
        // message.
        EXPECT_FALSE(dialog.LogSweep()->isChecked());
        EXPECT_FALSE(op.Messages().empty());
        if (!op.Messages().empty()) {
            EXPECT_EQ(op.Messages().back().caption, "Free Space Calibration");
        }
        dialog.reject();
    });
    ShowSetupSheet(arch, 1, dialog);
    // The sheet was left with reject(), so neither the sweep type nor the calibration may change.
    EXPECT_EQ(arch.m_sweepType, 0);
    EXPECT_TRUE(arch.m_archCalibrated);
}

} // namespace
