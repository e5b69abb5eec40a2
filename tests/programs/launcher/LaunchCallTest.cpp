#include "StubReport.h"
#include "app/document/DocumentCommands.h"
#include "app/frame/ui/SuiteCommands.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

using velloran::ui::test::QtApp;

namespace {

// The application with the stand-in launcher beside this test program ("hubrane", built
// next to it), which reports what it saw and ends with the code it is told.
class LaunchCall : public ::testing::Test {
protected:
    void SetUp() override {
        QtApp();
        // The registry file lies in the stub folder, so each test starts with an empty one and it
        // goes away with the folder.
        store_ = std::make_unique<velloran::registry::Store>(stubs_.Path() / "registry.txt");
        profile_ = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", vudo::kAppTitle, *store_));
        profile_->WriteInt("Preferences", "Offline", 1);
        setenv("VELLORAN_STUB_REPORT", stubs_.ReportFile().c_str(), 1);
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
    }
    void TearDown() override {
        // The environment belongs to the whole process, so anything left here would reach the next
        // test.
        unsetenv("VELLORAN_STUB_REPORT");
        unsetenv("VELLORAN_STUB_EXIT");
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
    }

    // Members are destroyed in reverse order, so the folder outlives the store and profile whose
    // file it holds.
    StubFolder stubs_;
    std::unique_ptr<velloran::registry::Store> store_;
    std::unique_ptr<velloran::ui::RegistryProfile> profile_;
};

} // namespace

TEST_F(LaunchCall, TheLauncherIsBesideTheProgram) {
    EXPECT_EQ(frame::SuiteCommands::LauncherPath(),
              std::filesystem::path(STUB_PROGRAM).parent_path().string() + "/hubrane");
}

TEST_F(LaunchCall, TheLauncherSeesWhoCalledAndA0KeepsTheApplication) {
    vudo::VudoApp app(*profile_, *store_);
    app.Show();
    app.Document().alwaysOnTop = true;
    app.Frame().SetTopmost(true);
    setenv("VELLORAN_STUB_EXIT", "0", 1);
    ASSERT_TRUE(app.Router().Execute(vudo_cmd::kMeasurementMethods));
    // Read without WaitForRuns, so this also requires that the command returns only after the
    // launcher has written its report.
    const auto runs = stubs_.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("program"), "hubrane");
    EXPECT_EQ(runs[0].at("TamrixOptionRunning"), "Transmission Vudo And Free Space Method");
    EXPECT_EQ(runs[0].at("TamrixIgnoreDefault"), "YES");
    EXPECT_EQ(runs[0].at("arguments"), "0");
    // Standard input, output and error only; one file of the application inherited by the launcher
    // would make it 4.
    EXPECT_EQ(runs[0].at("descriptors"), "3");
    EXPECT_TRUE(app.Frame().isVisible());
    EXPECT_TRUE(app.Frame().windowFlags() & Qt::WindowStaysOnTopHint);
    // The variables stay set for later launches.
    EXPECT_STREQ(std::getenv("TamrixOptionRunning"), "Transmission Vudo And Free Space Method");
    EXPECT_STREQ(std::getenv("TamrixIgnoreDefault"), "YES");
}

TEST_F(LaunchCall, ExitCode1ClosesTheApplication) {
    vudo::VudoApp app(*profile_, *store_);
    app.Show();
    setenv("VELLORAN_STUB_EXIT", "1", 1);
    // The result is true although the window closes: it tells that the command was handled, not
    // what the launcher answered.
    ASSERT_TRUE(app.Router().Execute(vudo_cmd::kMeasurementMethods));
    EXPECT_EQ(stubs_.Runs().size(), 1u);
    EXPECT_FALSE(app.Frame().isVisible());
}

TEST_F(LaunchCall, OtherExitCodesKeepTheApplication) {
    for (const char* code : {"2", "3", "255"}) {
        vudo::VudoApp app(*profile_, *store_);
        app.Show();
        setenv("VELLORAN_STUB_EXIT", code, 1);
        ASSERT_TRUE(app.Router().Execute(vudo_cmd::kMeasurementMethods));
        EXPECT_TRUE(app.Frame().isVisible()) << code;
    }
}

// Another method was started, but the operator keeps the modified setup: the application
// stays with it, and a second answer lets it close.
TEST_F(LaunchCall, ACancelledSaveQuestionKeepsTheApplication) {
    vudo::VudoApp app(*profile_, *store_);
    app.Show();
    app.Document().SetModifiedFlag(true);
    setenv("VELLORAN_STUB_EXIT", "1", 1);
    QString asked;
    // Set up before the command, because the modal question blocks inside Execute and must be
    // answered from there.
    velloran::ui::test::WhenModal([&](QWidget* box) {
        asked = box->windowTitle();
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
            if (b->text().contains(QStringLiteral("Cancel"))) {
                b->click();
            }
        }
    });
    ASSERT_TRUE(app.Router().Execute(vudo_cmd::kMeasurementMethods));
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(app.Frame().isVisible());
    EXPECT_TRUE(app.Document().IsModified());

    // The document is still modified, so the question comes again; "No" closes without saving.
    velloran::ui::test::WhenModal([&](QWidget* box) {
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
            if (b->text().contains(QStringLiteral("No"))) {
                b->click();
            }
        }
    });
    ASSERT_TRUE(app.Router().Execute(vudo_cmd::kMeasurementMethods));
    EXPECT_FALSE(app.Frame().isVisible());
}
