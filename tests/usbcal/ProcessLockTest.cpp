// The process lock between real processes.
#include "usbcal/ProcessLock.h"

#include "tests/support/child/TiedChild.h"
#include "tests/usbcal/UsbcalPeer.h"
#include "usbcal/vexlink.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>

// Checks the lock file from outside the process that holds it. spawn() runs the LOCK_HOLDER
// program as a child, which either holds the lock until killed or writes begin and end lines
// inside locked sections; the tests then probe the file with lockIsFree() or read the log.
// Children get this process's environment, because the lock's path depends on XDG_RUNTIME_DIR and
// both sides must arrive at the same file.
extern char** environ;

using namespace usbcaltest;
using velloran::usbcal::FileLock;

namespace {

// Returns the child's pid, which the caller has to reap. With stdoutPipe set, the caller also gets
// the read end of the child's output and must close it.
pid_t spawn(std::vector<std::string> args, int* stdoutPipe = nullptr) {
    args.insert(args.begin(), LOCK_HOLDER);
    // Points into the strings of args, which therefore must not change from here to execve. It is
    // built before the fork, so the child has nothing to allocate.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (stdoutPipe) {
        EXPECT_EQ(::pipe(fds), 0);
    }
    // Tied: a holder waits to be killed, on this test's standard error.
    const pid_t pid = velloran::testing::ForkTied();
    EXPECT_GE(pid, 0);
    if (pid == 0) {
        if (stdoutPipe) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
        }
        ::execve(LOCK_HOLDER, argv.data(), environ);
        ::_exit(127);
    }
    // The parent's copy of the write end must go, or readLine() would never see the end of file if
    // the child died without printing.
    if (stdoutPipe) {
        ::close(fds[1]);
        *stdoutPipe = fds[0];
    }
    return pid;
}

std::string readLine(int fd) {
    std::string line;
    char c;
    // One byte at a time, so nothing after the newline is consumed. End of file or an error
    // returns what has arrived so far.
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    return line;
}

// Whether another open file description could take the lock now, without waiting.
bool lockIsFree(const std::string& path) {
    // A separate open gives a separate file description, so flock conflicts even with a lock held
    // by this same process. Without O_CREAT a missing file counts as not free.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(ProcessLock, LivesInTheRuntimeFolderOfTheLogin) {
    RuntimeFolder runtime;
    FileLock lock;
    EXPECT_TRUE(lock.crossProcess());
    EXPECT_EQ(lock.path(), runtime.path + "/CVexadrvrAppSemaphore.lock");
}

TEST(ProcessLock, AHolderKilledWithSigkillDoesNotBlockTheNext) {
    RuntimeFolder runtime;
    int out = -1;
    const pid_t holder = spawn({"hold"}, &out);
    // The holder prints this only after Lock() returned, so the probe below cannot run too early.
    ASSERT_EQ(readLine(out), "held");
    ::close(out);
    const std::string path = FileLock::pathFor("CVexadrvrAppSemaphore");
    EXPECT_FALSE(lockIsFree(path)) << "held by the other process";
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    // Once the child is reaped its descriptors are closed, and the kernel has dropped its lock.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(lockIsFree(path));
    FileLock lock;
    lock.Lock();
    EXPECT_FALSE(lockIsFree(path));
    lock.Unlock();
    EXPECT_TRUE(lockIsFree(path));
}

TEST(ProcessLock, SectionsOfSeveralProcessesNeverInterleave) {
    RuntimeFolder runtime;
    const std::string log = runtime.path + "/sections.log";
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(spawn({"sections", log, "15"}));
    for (const pid_t c : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(c, &status, 0), c);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::ifstream in(log);
    std::string mark, pid, endMark, endPid;
    int sections = 0;
    // Takes two lines per round. If sections overlapped, a pair would mix two pids or two equal
    // marks.
    while (in >> mark >> pid) {
        ASSERT_TRUE(in >> endMark >> endPid);
        EXPECT_EQ(mark, "begin");
        EXPECT_EQ(endMark, "end");
        EXPECT_EQ(pid, endPid) << "another process ran inside a section";
        ++sections;
    }
    // 4 processes * 15 sections.
    EXPECT_EQ(sections, 60);
}

TEST(ProcessLock, ThreadsOfOneProcessAreSerialisedToo) {
    RuntimeFolder runtime;
    FileLock lock;
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                velloran::usbcal::Hold hold(lock);
                // Gives 1 when the thread is alone in the section and 2 or more when the lock let
                // another in.
                const int now = ++inside;
                most = std::max(most.load(), now);
                --inside;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(most, 1);
}

TEST(ProcessLock, WithoutARuntimeFolderAPerUserFileServes) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // A copy, since unsetenv may invalidate the pointer from getenv.
    const std::string keep = saved ? saved : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(FileLock::pathFor("X"), "/tmp/X-" + std::to_string(::getuid()) + ".lock");
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

// The caller's cancel check ends a call that waits for another process's hold of the lock,
// and the call after the holder is gone runs.
TEST(ProcessLock, TheCallersCheckEndsTheWaitForAnotherProcesssHold) {
    UsbcalPeer p;
    sim::CalibrationModule* module = p.plug(levelThree());
    p.start();
    int out = -1;
    const pid_t holder = spawn({"hold"}, &out);
    ASSERT_EQ(readLine(out), "held");
    ::close(out);
    CancelAt cancel;
    SetWaitCancelCheck(&CancelAt::check, &cancel);
    const auto t0 = std::chrono::steady_clock::now();
    cancel.at = t0 + std::chrono::milliseconds(400);
    EXPECT_EQ(SetState(0x0002, 0, 0), 1024);
    // The 400 ms until the cancel plus one second of margin.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1400));
    EXPECT_GE(cancel.asked, 3);
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "SN000001"), -1) << "cancelled at once";
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    // A time that is never reached, so the check stays installed but no longer cancels.
    cancel.at = std::chrono::steady_clock::time_point::max();
    EXPECT_EQ(SetState(0x0002, 0, 0), 0);
    EXPECT_EQ(module->switchState(), 0x0002);
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "SN000001"), 0);
    // The check holds a pointer to the local cancel, so it is removed before that goes out of
    // scope.
    SetWaitCancelCheck(nullptr, nullptr);
}

} // namespace
