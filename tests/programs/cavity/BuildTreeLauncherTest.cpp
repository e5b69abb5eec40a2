// The Cavity window, offscreen with the real engine module, in a program that the build puts
// where it puts the suite's programs (a folder of its own under programs/), with no launcher
// beside it: "Measurement Methods..." starts the build's own launcher, a real process, as
// the other applications do, and tells it who called.

#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/ui/CavityApp.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/methods/cavity/TestStore.h"

#include <QApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

QApplication& Qt() {
    static int argc = 1;
    static char name[] = "cavity-build-tree-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A child of this process running `program`, its environment read from /proc; 0 when none.
pid_t ChildRunning(const fs::path& program, std::map<std::string, std::string>& environment) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent != ::getpid() ||
            !fs::equivalent(fs::read_symlink(entry.path() / "exe", ec), program, ec))
            continue;
        // Straight after exec the new image is named before its environment is laid out, and
        // environ reads empty: not yet seen.
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::map<std::string, std::string> read;
        for (std::string item; std::getline(in, item, '\0');)
            if (const auto equals = item.find('='); equals != std::string::npos)
                read[item.substr(0, equals)] = item.substr(equals + 1);
        if (read.empty())
            return 0;
        environment = std::move(read);
        return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

TEST(BuildTreeLauncher, MeasurementMethodsStartsTheBuildsLauncher) {
    Qt();
    ASSERT_FALSE(fs::exists(fs::path(CAVITY_TEST_PROGRAM).parent_path() / "hubrane"));
    cavitytest::TestStore store;
    unsetenv("TamrixOptionRunning");
    unsetenv("TamrixIgnoreDefault");
    velloran::ui::MemoryProfile profile;
    // Cavity.Document's ProgID looked up in a store without it: this window takes no bus name.
    cavity::CavityApp app(profile, velloran::registry::Store(store.Dir() / "no-progid.txt"), false);
    ASSERT_NE(app.Document().Engine(), nullptr);
    ASSERT_EQ(app.Document().ShowDialog(), velloran::com::S_OK);
    // Over the window's own operator: what it would have shown is recorded.
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);

    // The launcher waits for the operator's choice; once seen running it is ended, as a
    // Cancel would, and the command returns.
    std::map<std::string, std::string> seen;
    pid_t launcher = 0;
    std::atomic<bool> returned = false; // without a launcher started
    std::thread watch([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (launcher == 0 && !returned && std::chrono::steady_clock::now() < until) {
            launcher = ChildRunning(HUBRANE_PROGRAM, seen);
            if (launcher == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (launcher != 0)
            ::kill(launcher, SIGTERM);
    });
    const bool handled = app.Router().Execute(cavity::kCmdMeasurementMethods);
    returned = true;
    watch.join();
    EXPECT_TRUE(handled);
    ASSERT_NE(launcher, 0) << "the build's launcher was not started";
    EXPECT_EQ(seen["TamrixOptionRunning"], "Resonant Cavity Method");
    EXPECT_EQ(seen["TamrixIgnoreDefault"], "YES");
    for (const auto& message : op.Messages())
        ADD_FAILURE() << message.text;
    EXPECT_TRUE(app.Frame().isVisible()) << "no other method was started";
}

} // namespace
