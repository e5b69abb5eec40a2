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
        return path == kPackagePath ? packagePresent : libraryPresent;
    }
    std::string CurrentFolder() const override { return "/media/cdrom"; }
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

    static constexpr const char* kPackagePath = "/media/cdrom/Install/Q7360R.deb";
    bool libraryPresent = true;
    bool packagePresent = true;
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
        bool package;
        bool root;
        bool pkexec;
        int goAhead; // to the install question; 0: none expected
        std::optional<int> installer;
        std::vector<std::string> messages; // titles
        std::vector<std::string> runs;
        std::vector<std::string> asked;    // of the system, in order
        int exitCode;
    };
    const std::string apt = "/usr/bin/apt-get install -y ./Install/Q7360R.deb";
    const std::string lib = "exists /usr/lib/test-arch/libtirpc.so.3";
    const std::string pkg = "exists /media/cdrom/Install/Q7360R.deb";
    const int yes = op::kAnswerYes;
    const int no = op::kAnswerNo;
    const Case cases[] = {
        {"all there, root", true, 0, true, true, false, yes, 0, {kInstallTitle}, {apt},
         {lib, pkg, "root?"}, 0},
        {"installer fails", true, 0, true, true, false, yes, 100, {kInstallTitle}, {apt},
         {lib, pkg, "root?"}, 100},
        {"library missing, go on", false, no, true, true, false, yes, 0,
         {kIoMissingTitle, kInstallTitle}, {apt}, {lib, pkg, "root?"}, 0},
        {"library missing, cancel", false, yes, true, true, true, 0, 0, {kIoMissingTitle}, {},
         {lib}, 0},
        {"not root, pkexec asks", true, 0, true, false, true, yes, 0, {kInstallTitle},
         {"/usr/bin/pkexec " + apt}, {lib, pkg, "root?"}, 0},
        {"not root, no pkexec", true, 0, true, false, false, 0, 0, {kRightsTitle}, {},
         {lib, pkg, "root?"}, 1},
        {"installer cannot start", true, 0, true, true, false, yes, std::nullopt,
         {kInstallTitle}, {apt}, {lib, pkg, "root?"}, 1},
        {"operator declines", true, 0, true, true, false, no, 0, {kInstallTitle}, {},
         {lib, pkg, "root?"}, 0},
        {"package missing", true, 0, false, true, false, 0, 0, {kPackageMissingTitle}, {},
         {lib, pkg}, 1},
        {"package and library missing", false, no, false, false, false, 0, 0,
         {kIoMissingTitle, kPackageMissingTitle}, {}, {lib, pkg}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op::ScriptedOperator scripted;
        op::ScopedOperator use(scripted);
        if (c.answer != 0) {
            scripted.AnswerMessage(c.answer);
        }
        for (const std::string& title : c.messages) {
            if (title == kRightsTitle || title == kPackageMissingTitle) {
                scripted.AnswerMessage(op::kAnswerOk);
            }
        }
        if (c.goAhead != 0) {
            scripted.AnswerMessage(c.goAhead);
        }
        ScriptedSystem system;
        system.libraryPresent = c.library;
        system.packagePresent = c.package;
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
        EXPECT_EQ(system.asked, c.asked);
        EXPECT_TRUE(scripted.Unscripted().empty());
        EXPECT_TRUE(scripted.ScriptErrors().empty());
        EXPECT_EQ(scripted.WaitCursorDepth(), 0);
    }
}

TEST(SetupRun, AMissingPackageIsNamedWithWhereItWasLookedFor) {
    op::ScriptedOperator scripted;
    op::ScopedOperator use(scripted);
    scripted.AnswerMessage(op::kAnswerOk);
    ScriptedSystem system;
    system.packagePresent = false;
    EXPECT_EQ(RunSetup(system), 1);
    ASSERT_EQ(scripted.Messages().size(), 1u);
    const std::string& text = scripted.Messages()[0].text;
    EXPECT_NE(text.find("Looked for: /media/cdrom/Install/Q7360R.deb"), std::string::npos) << text;
    EXPECT_EQ(scripted.Messages()[0].style, op::kOk | op::kIconStop);
    EXPECT_TRUE(system.runs.empty());
    // The question before installing names the package too, and No is its safe answer.
    EXPECT_EQ(InstallQuestion("/m/Install/Q7360R.deb"), "Install the Velloran suite from\n/m/Install/Q7360R.deb?");
    EXPECT_EQ(PackagePath("/"), "/Install/Q7360R.deb");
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
