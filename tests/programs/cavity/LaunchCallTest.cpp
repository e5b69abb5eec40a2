// The Cavity window, offscreen, with the real engine module and a stand-in launcher beside
// this test program ("hubrane", built next to it), which reports what it saw and ends with
// the code it is told: "Measurement Methods..." closes the application when another method
// was started, and keeps it otherwise.

#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/ui/CavityApp.h"
#include "platform/ui/core/Profile.h"
#include "tests/methods/cavity/TestStore.h"
#include "tests/programs/launcher/StubReport.h"

#include <QApplication>
#include <QEventLoop>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

QApplication& Qt() {
    static int argc = 1;
    static char name[] = "cavity-launch-call-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of the tests may outlive static destruction order.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class LaunchCall : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        setenv("VELLORAN_STUB_REPORT", stubs.ReportFile().c_str(), 1);
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
        // The engine from the build tree's registrations; Cavity.Document's ProgID looked up
        // in a store without it, so that this window takes no bus name.
        app = std::make_unique<cavity::CavityApp>(
            profile, velloran::registry::Store(store.Dir() / "no-progid.txt"), false);
        ASSERT_NE(app->Document().Engine(), nullptr);
        ASSERT_EQ(app->Document().ShowDialog(), velloran::com::S_OK);
        ASSERT_TRUE(app->Frame().isVisible());
    }
    void TearDown() override {
        app.reset();
        unsetenv("VELLORAN_STUB_REPORT");
        unsetenv("VELLORAN_STUB_EXIT");
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
    }
    // Runs the command with the launcher ending with `code`, then an event loop over what the
    // command posted: whether that ended the loop as the application's quit ends its own.
    // Events posted while posted events are delivered wait for the next round, so the loop's
    // own end, two posts away, comes after everything the command posted.
    bool MeasurementMethods(const char* code) {
        setenv("VELLORAN_STUB_EXIT", code, 1);
        EXPECT_TRUE(app->Router().Execute(cavity::kCmdMeasurementMethods));
        QEventLoop loop;
        QMetaObject::invokeMethod(
            &loop,
            [&loop] {
                QMetaObject::invokeMethod(
                    &loop, [&loop] { loop.exit(99); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return loop.exec() == 0;
    }

    cavitytest::TestStore store;
    StubFolder stubs;
    velloran::ui::MemoryProfile profile;
    std::unique_ptr<cavity::CavityApp> app;
};

} // namespace

TEST_F(LaunchCall, TheLauncherSeesWhoCalledAndAnExitCode1ClosesTheApplication) {
    EXPECT_TRUE(MeasurementMethods("1"));
    const auto runs = stubs.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("program"), "hubrane");
    EXPECT_EQ(runs[0].at("TamrixOptionRunning"), "Resonant Cavity Method");
    EXPECT_EQ(runs[0].at("TamrixIgnoreDefault"), "YES");
    EXPECT_EQ(runs[0].at("arguments"), "0");
    EXPECT_FALSE(app->Frame().isVisible());
}

TEST_F(LaunchCall, OtherExitCodesKeepTheApplicationOnTop) {
    for (const char* code : {"0", "2", "255"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(MeasurementMethods(code));
        EXPECT_TRUE(app->Frame().isVisible());
        EXPECT_TRUE(app->Frame().IsTopmost());
    }
    EXPECT_EQ(stubs.Runs().size(), 3u);
}
