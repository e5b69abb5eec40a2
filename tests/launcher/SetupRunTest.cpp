#include "launcher/setup/SetupRun.h"

#include "platform/operator/ScriptedOperator.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace velloran::setup;
namespace op = velloran::op;

namespace {

class ScriptedSystem : public SetupSystem {
public:
    std::string LibraryFolder() const override { return "/usr/lib/test-arch"; }
    bool FileExists(const std::string& path) const override {
        asked.push_back("exists " + path);
        return libraryPresent;
    }
    bool IsRoot() const override {
        asked.push_back("root?");
        return root;
    }
    bool HasPkexec() const override { return pkexec; }
    std::optional<int> Run(const std::string& program,
                           const std::vector<std::string>& arguments) override {
        std::string line = program;
        for (const std::string& a : arguments) {
            line += " " + a;
        }
        runs.push_back(line);
        return installerCode;
    }

    bool libraryPresent = true;
    bool root = true;
    bool pkexec = false;
    std::optional<int> installerCode = 0;
    mutable std::vector<std::string> asked;
    std::vector<std::string> runs;
};

} // namespace

TEST(SetupRun, ChecksInTheirOrderThenInstallsThePackage) {
    struct Case {
        const char* name;
        bool library;
        int answer; // to the missing-library question; 0: none expected
        bool root;
        bool pkexec;
        std::optional<int> installer;
        std::vector<std::string> messages; // titles
        std::vector<std::string> runs;
        int exitCode;
    };
    const std::string apt = "/usr/bin/apt-get install -y ./Install/Q7360R.deb";
    const Case cases[] = {
        {"all there, root", true, 0, true, false, 0, {}, {apt}, 0},
        {"installer fails", true, 0, true, false, 100, {}, {apt}, 100},
        {"library missing, go on",
         false,
         op::kAnswerNo,
         true,
         false,
         0,
         {kIoMissingTitle},
         {apt},
         0},
        {"library missing, cancel", false, op::kAnswerYes, true, true, 0, {kIoMissingTitle}, {}, 0},
        {"not root, pkexec asks", true, 0, false, true, 0, {}, {"/usr/bin/pkexec " + apt}, 0},
        {"not root, no pkexec", true, 0, false, false, 0, {kRightsTitle}, {}, 1},
        {"installer cannot start", true, 0, true, false, std::nullopt, {}, {apt}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op::ScriptedOperator scripted;
        op::ScopedOperator use(scripted);
        if (c.answer != 0) {
            scripted.AnswerMessage(c.answer);
        }
        if (std::find(c.messages.begin(), c.messages.end(), kRightsTitle) != c.messages.end()) {
            scripted.AnswerMessage(op::kAnswerOk);
        }
        ScriptedSystem system;
        system.libraryPresent = c.library;
        system.root = c.root;
        system.pkexec = c.pkexec;
        system.installerCode = c.installer;
        EXPECT_EQ(RunSetup(system), c.exitCode);
        std::vector<std::string> titles;
        for (const auto& m : scripted.Messages()) {
            titles.push_back(m.caption);
        }
        EXPECT_EQ(titles, c.messages);
        EXPECT_EQ(system.runs, c.runs);
        EXPECT_EQ(system.asked.front(), "exists /usr/lib/test-arch/libtirpc.so.3");
        // A cancelled installation asks nothing about rights.
        EXPECT_EQ(system.asked.size(), c.answer == op::kAnswerYes ? 1u : 2u);
        EXPECT_TRUE(scripted.Unscripted().empty());
        EXPECT_EQ(scripted.WaitCursorDepth(), 0);
    }
}

TEST(SetupRun, TheMessagesAreTheProgramsOwn) {
    op::ScriptedOperator scripted;
    op::ScopedOperator use(scripted);
    scripted.AnswerMessage(op::kAnswerNo);
    scripted.AnswerMessage(op::kAnswerOk);
    ScriptedSystem system;
    system.libraryPresent = false;
    system.root = false;
    RunSetup(system);
    ASSERT_EQ(scripted.Messages().size(), 2u);
    EXPECT_EQ(scripted.Messages()[0].text, kIoMissingText);
    EXPECT_EQ(scripted.Messages()[0].style & op::kButtonMask, op::kYesNo);
    EXPECT_EQ(scripted.Messages()[1].text,
              "You need to run this application using the \"Run as administrator\" option.");
    EXPECT_EQ(scripted.Messages()[1].style, op::kOk | op::kIconStop);
}

TEST(SetupRun, TheRealSystemLooksInTheMultiarchFolder) {
    RealSetupSystem system;
    EXPECT_TRUE(system.FileExists(system.LibraryFolder() + "/libc.so.6")) << system.LibraryFolder();
    EXPECT_FALSE(system.FileExists(system.LibraryFolder() + "/no-such-library.so"));
    EXPECT_EQ(system.Run("/nonexistent/apt-get", {}), std::nullopt);
    EXPECT_EQ(system.Run("/bin/sh", {"-c", "exit 42"}), std::optional<int>(42));
}
