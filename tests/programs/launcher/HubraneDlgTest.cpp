#include "programs/launcher/HubraneDlg.h"

#include "StubReport.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <gtest/gtest.h>

using velloran::launcher::MethodChoice;
using velloran::ui::test::QtApp;
using velloran::ui::test::WhenModal;

namespace {

class HubraneDialog : public ::testing::Test {
protected:
    void SetUp() override {
        QtApp();
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
        // Set in the test's own environment, because the programs the dialog starts inherit it
        // from there.
        setenv("VELLORAN_STUB_REPORT", stubs_.ReportFile().c_str(), 1);
        // Only two of the four methods get a program, so the Dera and Coaxial Vovur entries count
        // as uninstalled.
        stubs_.Install("vudo");
        stubs_.Install("cavity");
    }
    void TearDown() override {
        unsetenv("TamrixOptionRunning");
        unsetenv("VELLORAN_STUB_REPORT");
    }

    StubFolder stubs_;
    velloran::ui::MemoryProfile profile_;
};

QStringList Texts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts << list.item(i)->text();
    }
    return texts;
}

} // namespace

TEST_F(HubraneDialog, ListsTheOtherMethodsWithMissingOnesGreyAndUnstartable) {
    // The method named here is left out of the list: three entries remain, and row 0 is Dera,
    // which has no program.
    setenv("TamrixOptionRunning", "Transmission Vudo And Free Space Method", 1);
    MethodChoice choice(profile_, stubs_.Prefix());
    hubrane::CHubraneDlg dialog(choice);
    EXPECT_EQ(Texts(*dialog.list),
              (QStringList{QStringLiteral("Dera Reflectivity Method [Uninstalled]"),
                           QStringLiteral("Resonant Cavity Method"),
                           QStringLiteral("Coaxial Vovur Method [Uninstalled]")}));
    EXPECT_EQ(dialog.list->currentRow(), 0);
    EXPECT_FALSE(dialog.start->isEnabled());
    EXPECT_TRUE(dialog.description->toPlainText().startsWith(
        QStringLiteral("Description: \nFirst developed by the U.S. Naval Research Lab")))
        << dialog.description->toPlainText().toStdString();
    EXPECT_NE(dialog.list->item(0)->foreground().color(),
              dialog.list->item(1)->foreground().color());
    dialog.list->setCurrentRow(1);
    EXPECT_TRUE(dialog.start->isEnabled());
    dialog.list->setCurrentRow(2);
    EXPECT_FALSE(dialog.start->isEnabled());
    EXPECT_TRUE(dialog.showAtStartup->isChecked());
}

TEST_F(HubraneDialog, StartRunsTheChosenMethodRemembersItAndEndsWith1) {
    MethodChoice choice(profile_, stubs_.Prefix());
    hubrane::CHubraneDlg dialog(choice);
    // With no running method set, all four are listed: Transmission is row 0, Dera 1, Resonant
    // Cavity 2.
    dialog.list->setCurrentRow(2);
    // Arranged before exec(), which returns only once the dialog has ended.
    WhenModal([&](QWidget*) { dialog.start->click(); });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(profile_.GetString("Settings", "DefaultOption"), "Resonant Cavity Method");
    ASSERT_TRUE(stubs_.WaitForRuns(1));
    EXPECT_EQ(stubs_.Runs()[0].at("program"), "cavity");
}

TEST_F(HubraneDialog, AFailedStartStillRemembersAndEndsWith1) {
    MethodChoice choice(profile_, stubs_.Prefix());
    hubrane::CHubraneDlg dialog(choice);
    dialog.list->setCurrentRow(0);
    std::filesystem::remove(stubs_.Path() / "vudo"); // gone after the list was made
    WhenModal([&](QWidget*) { dialog.OnStart(); });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(profile_.GetString("Settings", "DefaultOption"),
              "Transmission Vudo And Free Space Method");
}

TEST_F(HubraneDialog, ExitAndTheCloseBoxEndWith2) {
    setenv("TamrixIgnoreDefault", "YES", 1); // no splash
    for (int way = 0; way < 2; ++way) {
        MethodChoice choice(profile_, stubs_.Prefix());
        hubrane::CHubraneDlg dialog(choice);
        WhenModal([&, way](QWidget* modal) {
            if (way == 0) {
                dialog.exit->click();
            } else {
                // QDialog by itself would end a closed dialog with 0, so the 2 expected below has
                // to come from the launcher's dialog.
                modal->close();
            }
        });
        EXPECT_EQ(dialog.Run(), 2) << way;
    }
    unsetenv("TamrixIgnoreDefault");
    EXPECT_TRUE(stubs_.Runs().empty());
}

TEST_F(HubraneDialog, TheCheckBoxWritesShowAtStartup) {
    // Stored before the dialog is built, which takes the box's first state from it; with nothing
    // stored the box starts checked.
    profile_.WriteString("Settings", "ShowAtStartup", "no");
    MethodChoice choice(profile_, stubs_.Prefix());
    hubrane::CHubraneDlg dialog(choice);
    EXPECT_FALSE(dialog.showAtStartup->isChecked());
    dialog.showAtStartup->click();
    EXPECT_EQ(profile_.GetString("Settings", "ShowAtStartup"), "yes");
    dialog.showAtStartup->click();
    EXPECT_EQ(profile_.GetString("Settings", "ShowAtStartup"), "no");
}
