#include "platform/process/ChildProcess.h"

#include "platform/process/ProgramFolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace velloran::process;

TEST(ChildProcess, ExitCodesAndProgramsThatCannotRun) {
    char plain[] = "/tmp/velloran-plain-XXXXXX"; // a file without execute permission
    const int fd = mkstemp(plain);
    ASSERT_GE(fd, 0);
    close(fd);
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        int error;    // of the start
        int exitCode; // when started
    };
    const Case cases[] = {
        {"exit code", "/bin/sh", {"-c", "exit 7"}, 0, 7},
        {"found on PATH", "sh", {"-c", "exit 0"}, 0, 0},
        {"killed", "/bin/sh", {"-c", "kill -9 $$"}, 0, -1},
        {"missing", "/nonexistent/program", {}, ENOENT, 0},
        {"not executable", plain, {}, EACCES, 0},
        {"a folder", "/tmp", {}, EACCES, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Started started = Start(c.program, c.arguments);
        EXPECT_EQ(started.error, c.error);
        if (started.ok()) {
            EXPECT_EQ(WaitForExit(started.pid), c.exitCode);
        } else {
            EXPECT_EQ(started.pid, -1);
        }
    }
    unlink(plain);
}

TEST(ChildProcess, NoDescriptorButTheStandardOnesReachesTheChild) {
    const int inherited = open("/dev/null", O_RDONLY); // without close-on-exec
    ASSERT_GE(inherited, 3);
    const std::string check = "test ! -e /proc/self/fd/" + std::to_string(inherited);
    const Started started = Start("/bin/sh", {"-c", check});
    ASSERT_TRUE(started.ok());
    EXPECT_EQ(WaitForExit(started.pid), 0);
    close(inherited);
}

TEST(ChildProcess, AGroupOrSessionOfItsOwn) {
    for (const Group group : {Group::Own, Group::Session}) {
        const std::string own = group == Group::Session ? "[ \"$(ps -o sid= -p $$)\" -eq $$ ]"
                                                        : "[ \"$(ps -o pgid= -p $$)\" -eq $$ ]";
        const Started started = Start("/bin/sh", {"-c", own}, group);
        ASSERT_TRUE(started.ok());
        EXPECT_EQ(WaitForExit(started.pid), 0);
    }
}

TEST(ChildProcess, AWaitWithALimitGivesUp) {
    const Started started = Start("/bin/sleep", {"5"});
    ASSERT_TRUE(started.ok());
    EXPECT_EQ(WaitForExit(started.pid, std::chrono::milliseconds(100)), std::nullopt);
    kill(started.pid, SIGKILL);
    EXPECT_EQ(WaitForExit(started.pid, std::chrono::seconds(5)), std::optional<int>(-1));
}

TEST(ProgramFolder, IsTheFolderOfThisTestProgram) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string expected(self);
    expected.erase(expected.rfind('/') + 1);
    EXPECT_EQ(ProgramFolder(), expected);
}
