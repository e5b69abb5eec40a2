#include "StubReport.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/SuitePrograms.h"
#include "platform/registry/Store.h"
#include "tests/support/child/TiedChild.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace process = velloran::process;

namespace {

constexpr const char* kSettings = "Software\\Corvane\\Velloran\\Hubrane\\Settings";

// The launcher copied into a folder of stand-in methods, with a profile of its own.
class HubraneProcess : public ::testing::Test {
protected:
    void SetUp() override {
        stubs_.Install("hubrane", HUBRANE_PROGRAM);
        config_ = stubs_.Path() / "config";
        store_ = std::make_unique<velloran::registry::Store>(config_ / "Corvane" / "Velloran" /
                                                             "registry.txt");
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("VELLORAN_STUB_REPORT", stubs_.ReportFile().c_str(), 1);
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
    }
    void TearDown() override {
        unsetenv("TamrixIgnoreDefault");
        unsetenv("VELLORAN_STUB_REPORT");
        if (HasFailure()) {
            std::ostringstream output;
            output << std::ifstream(Output()).rdbuf();
            std::cerr << "The launcher's output and its methods':\n" << output.str() << "\n";
        }
    }

    void Remember(const char* show, const char* option) const {
        ASSERT_EQ(store_->setString(kSettings, "ShowAtStartup", show),
                  velloran::registry::Status::Ok);
        ASSERT_EQ(store_->setString(kSettings, "DefaultOption", option),
                  velloran::registry::Status::Ok);
    }

    // Where the launcher and the methods it starts write. Not this test's own output: a
    // method runs on detached from the launcher, out of reach of a tie to this test, and
    // would keep ctest's pipe open after an abnormal end of the test.
    fs::path Output() const { return stubs_.Path() / "output.txt"; }

    // Runs the launcher: its exit code, or nothing when it still shows its dialog after
    // `patience` (it is then ended).
    std::optional<int> Run(std::chrono::milliseconds patience) const {
        return RunProgram((stubs_.Path() / "hubrane").string(), patience);
    }
    std::optional<int> RunProgram(const std::string& program,
                                  std::chrono::milliseconds patience) const {
        const std::string output = Output().string();
        const pid_t hubrane = velloran::testing::ForkTied();
        if (hubrane == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) {
                _exit(126);
            }
            close_range(3, ~0U, 0); // as a program the suite starts: only the standard three
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        EXPECT_GT(hubrane, 0);
        const std::optional<int> code = process::WaitForExit(hubrane, patience);
        if (!code) {
            kill(hubrane, SIGKILL);
            process::WaitForExit(hubrane);
        }
        return code;
    }

    // Runs `launcher` with the transmission-line method remembered, offline, and `home` as the
    // home folder; the launcher ends with 0.
    void RunOnVudoOffline(const std::string& launcher, const fs::path& home) const {
        Remember("no", "Transmission Vudo And Free Space Method");
        ASSERT_EQ(store_->setDword("Software\\Corvane\\Velloran\\Transmission Vudo And Free "
                                   "Space Method\\Preferences",
                                   "Offline", 1),
                  velloran::registry::Status::Ok);
        fs::create_directories(home);
        const char* oldHome = std::getenv("HOME");
        const std::string savedHome = oldHome ? oldHome : "";
        setenv("HOME", home.c_str(), 1);
        EXPECT_EQ(RunProgram(launcher, std::chrono::seconds(20)), std::optional<int>(0));
        setenv("HOME", savedHome.c_str(), 1);
    }

    StubFolder stubs_;
    fs::path config_;
    std::unique_ptr<velloran::registry::Store> store_;
};

} // namespace

TEST_F(HubraneProcess, TurnedOffItStartsTheRememberedMethodAtOnceAndEndsWith0) {
    stubs_.Install("dera");
    Remember("no", "Dera Reflectivity Method");
    EXPECT_EQ(Run(std::chrono::seconds(20)), std::optional<int>(0));
    ASSERT_TRUE(stubs_.WaitForRuns(1));
    const auto runs = stubs_.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("program"), "dera");
    EXPECT_EQ(runs[0].at("arguments"), "0");
    EXPECT_EQ(runs[0].at("descriptors"), "3") << "only standard input, output and error";
    std::string option;
    EXPECT_EQ(store_->getString(kSettings, "DefaultOption", option),
              velloran::registry::Status::Ok);
    EXPECT_EQ(option, "Dera Reflectivity Method");
}

TEST_F(HubraneProcess, AskedByAnApplicationOrMissingTheProgramItShowsTheDialog) {
    struct Case {
        const char* name;
        const char* ignore;
        const char* option;
    };
    const Case cases[] = {
        {"asked by an application", "YES", "Dera Reflectivity Method"},
        {"remembered program missing", nullptr, "Resonant Cavity Method"},
    };
    stubs_.Install("dera");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remember("no", c.option);
        c.ignore ? setenv("TamrixIgnoreDefault", c.ignore, 1) : unsetenv("TamrixIgnoreDefault");
        EXPECT_EQ(Run(std::chrono::milliseconds(2500)), std::nullopt);
        EXPECT_TRUE(stubs_.Runs().empty());
    }
}

namespace {
// The processes whose program is `path`.
std::vector<pid_t> ProcessesOf(const fs::path& path) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == path) {
            found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

// Ends the processes `running` with SIGTERM, then with SIGKILL those `list` still shows after
// 10 s.
template <typename List> void EndAll(const std::vector<pid_t>& running, const List& list) {
    for (const pid_t pid : running) {
        kill(pid, SIGTERM);
    }
    for (int i = 0; i < 200 && !list().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const pid_t pid : list()) {
        kill(pid, SIGKILL);
    }
}
} // namespace

// The launcher and the real transmission-line application: the remembered method starts as a
// program of its own, which outlives the launcher and comes up to its first idle step.
TEST_F(HubraneProcess, TheRememberedApplicationRunsOnAfterTheLauncherEnds) {
    stubs_.Install("vudo", VUDO_PROGRAM);
    const fs::path home = stubs_.Path() / "home";
    ASSERT_NO_FATAL_FAILURE(RunOnVudoOffline((stubs_.Path() / "hubrane").string(), home));

    const fs::path ready = home / "Documents" / "Corvane Velloran" / "Data and Setup";
    bool up = false;
    for (int i = 0; i < 300 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        up = fs::exists(ready);
    }
    EXPECT_TRUE(up);
    const std::vector<pid_t> running = ProcessesOf(stubs_.Path() / "vudo");
    EXPECT_EQ(running.size(), 1u);
    EndAll(running, [&] { return ProcessesOf(stubs_.Path() / "vudo"); });
}

namespace {
// The processes of `path` whose settings store is under `config`: this test's, not those of
// the tests that run the same program beside it.
std::vector<pid_t> ProcessesOf(const fs::path& path, const fs::path& config) {
    std::vector<pid_t> found;
    const std::string mark = "XDG_CONFIG_HOME=" + config.string();
    for (const pid_t pid : ProcessesOf(path)) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        std::string entry;
        while (std::getline(in, entry, '\0')) {
            if (entry == mark) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}
} // namespace

// The build puts every program in a folder of its own; each finds the others where the build
// put them, as installed ones find each other side by side.
TEST(BuildTree, EachWindowProgramFindsTheOthersWhereTheBuildPutThem) {
    const std::pair<const char*, const char*> programs[] = {
        {"hubrane", HUBRANE_PROGRAM}, {"vudo", VUDO_PROGRAM},     {"vovur", VOVUR_PROGRAM},
        {"dera", DERA_PROGRAM},       {"cavity", CAVITY_PROGRAM},
    };
    for (const auto& [asking, askingPath] : programs) {
        const std::string folder = fs::path(askingPath).parent_path().string() + "/";
        for (const auto& [name, path] : programs) {
            SCOPED_TRACE(std::string(asking) + " looking for " + name);
            EXPECT_TRUE(fs::equivalent(process::FindSuiteProgram(folder, name), path));
        }
        EXPECT_EQ(process::FindSuiteProgram(folder, "moderun"), "") << "not a window program";
    }
}

// The launcher of the build tree starts the build tree's application.
TEST_F(HubraneProcess, FromTheBuildTreeItStartsTheBuildsApplication) {
    const fs::path home = stubs_.Path() / "home";
    ASSERT_NO_FATAL_FAILURE(RunOnVudoOffline(HUBRANE_PROGRAM, home));

    const fs::path vudo = fs::canonical(VUDO_PROGRAM);
    std::vector<pid_t> running;
    for (int i = 0; i < 300 && running.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = ProcessesOf(vudo, config_);
    }
    EXPECT_EQ(running.size(), 1u);
    EndAll(running, [&] { return ProcessesOf(vudo, config_); });
}
