// A test process that aborts while a program it started shares its output: with the child
// tied, the output reaches its end and the child is gone; untied, both outlive it. Every wait
// is bounded, so a child that lives on fails the test instead of hanging it.

#include "tests/support/child/TiedChild.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using velloran::testing::DieWithParent;
using velloran::testing::ForkTied;
using velloran::testing::kParentGoneExit;
using Clock = std::chrono::steady_clock;

// A program whose standard output and error are one pipe that only this test reads.
class Started {
public:
    Started(const char* program, const char* argument) {
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ForkTied();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::execl(program, program, argument, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        out_ = out[0];
        in_ = in[1];
    }
    ~Started() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {out_, in_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool Running() const { return pid_ > 0 && out_ >= 0; }
    void Tell(const std::string& line) const { (void)!::write(in_, line.data(), line.size()); }

    // The next line of output, unless none comes within `limit`.
    std::optional<std::string> Line(Clock::duration limit) {
        const auto end = Clock::now() + limit;
        for (;;) {
            if (const auto newline = text_.find('\n'); newline != std::string::npos) {
                std::string line = text_.substr(0, newline);
                text_.erase(0, newline + 1);
                return line;
            }
            if (!More(end)) {
                return std::nullopt;
            }
        }
    }
    // Whether every writer of the output has closed it within `limit`.
    bool EndOfOutput(Clock::duration limit) {
        const auto end = Clock::now() + limit;
        while (More(end)) {
        }
        return ended_;
    }
    // How the program ended, unless it still runs after `limit`.
    std::optional<int> Status(Clock::duration limit) {
        const auto end = Clock::now() + limit;
        while (!status_ && Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        return status_;
    }

private:
    // Reads what there is before `end`; false at the end of output or of the time.
    bool More(Clock::time_point end) {
        if (ended_) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{out_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[512];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            ended_ = n == 0 || errno != EINTR;
            return !ended_;
        }
        text_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
    std::string text_;
    bool ended_ = false;
    std::optional<int> status_;
};

// The program `pid` runs, or "" when there is no such process or it has ended (a zombie runs
// nothing, and its reaper is not ours).
std::string ProgramOf(pid_t pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string program;
    std::getline(cmdline, program, '\0');
    return program;
}

bool GoneWithin(pid_t pid, Clock::duration limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        if (ProgramOf(pid).empty()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

bool RunsWithin(pid_t pid, const std::string& program, Clock::duration limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        if (ProgramOf(pid) == program) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(TiedChild, AChildSharingTheOutputOfATestThatAbortsEndsWithIt) {
    struct Case {
        const char* name;
        const char* program;
        const char* how;
        bool tied;
    };
    std::vector<Case> cases{
        {"fork", ABORTING_PARENT, "tied", true},
        {"plain fork", ABORTING_PARENT, "untied", false},
    };
#ifdef ABORTING_QT_PARENT
    cases.push_back({"QProcess", ABORTING_QT_PARENT, "tied", true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started test(c.program, c.how);
        ASSERT_TRUE(test.Running());
        const std::optional<std::string> said = test.Line(20s);
        ASSERT_TRUE(said && said->rfind("child ", 0) == 0) << said.value_or("(nothing)");
        const pid_t child = static_cast<pid_t>(std::stol(said->substr(6)));
        ASSERT_GT(child, 0);
        // Tied, it still runs as long as its parent does.
        ASSERT_TRUE(RunsWithin(child, "/bin/sleep", 10s));
        test.Tell("abort\n");
        const std::optional<int> status = test.Status(20s);
        ASSERT_TRUE(status) << "the test did not abort";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT) << *status;
        if (c.tied) {
            EXPECT_TRUE(test.EndOfOutput(10s)) << "the output is still open";
            if (!GoneWithin(child, 10s)) {
                ADD_FAILURE() << "the child runs on";
                ::kill(child, SIGKILL);
            }
        } else {
            // The fault the helper mends, seen by the same checks.
            EXPECT_FALSE(test.EndOfOutput(2s)) << "the untied child closed the output";
            EXPECT_EQ(ProgramOf(child), "/bin/sleep");
            ::kill(child, SIGKILL);
            EXPECT_TRUE(test.EndOfOutput(10s));
            EXPECT_TRUE(GoneWithin(child, 10s));
        }
    }
}

// Waits for `pid` at most `limit`; its exit code, or -1 when it was killed or did not end.
int ExitCodeWithin(pid_t pid, Clock::duration limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// The parent ends before the child ties itself: the signal would never come, so the child
// must not run on. Its orphan is adopted by a stand-in for the test, which reports how the
// orphan ended.
TEST(TiedChild, AChildWhoseParentHasAlreadyGoneEndsAtOnce) {
    const pid_t adopter = ForkTied();
    ASSERT_GE(adopter, 0);
    if (adopter == 0) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t parent = ::fork();
        if (parent == 0) {
            const pid_t self = ::getpid();
            if (::fork() == 0) {
                for (int i = 0; i < 1000 && ::getppid() == self; ++i) {
                    ::usleep(10000);
                }
                DieWithParent(self);
                ::_exit(0);
            }
            ::_exit(0);
        }
        ::waitpid(parent, nullptr, 0);
        int status = 0;
        const pid_t orphan = ::waitpid(-1, &status, 0);
        ::_exit(orphan > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    EXPECT_EQ(ExitCodeWithin(adopter, 30s), kParentGoneExit);
}

} // namespace
