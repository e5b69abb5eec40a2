/*
 * Checks writeFileAtomically from outside: the tests compare the returned WriteResult, the
 * target's bytes or mode, and the names left in the folder with what a whole replacement or a
 * clean failure must give. An expected failure is told by its errno value and by the first words
 * of its message, which name the step that failed. The file size limit and SIGKILL cases write in
 * a forked child while the parent judges the files, so the test process keeps its own limits and
 * life. The umask and the working folder are changed in the test process itself and put back
 * straight after the call.
 */
#include "platform/file/AtomicFile.h"

#include "tests/platform/file/FileTestFolder.h"
#include "tests/platform/file/ReplacementChecks.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using velloran::file::writeFileAtomically;
using velloran::file::WriteResult;

namespace {

// Runs `body` in a child process and returns its exit code (-1 when it did not exit).
template <class Body> int inChild(Body body) {
    // The child works on a copy of the memory, so what the body finds out reaches the parent only
    // through the exit code; a gtest failure recorded in the child would be lost.
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and leaves alone the stdio buffers copied from the parent,
    // which could otherwise be printed twice.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    // A failed fork is tested first because waitpid(-1) would wait for any child at all.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
    FileTestFolder dir;
    const auto target = dir / "out.txt";
    // The order matters, as each step replaces the file of the one before: "y" after 100001 bytes
    // shows that no old tail survives, and the empty step that zero bytes still count as a
    // replacement.
    struct Step {
        const char* what;
        std::string bytes;
    } steps[] = {
        {"new file", "first\r\n"},
        {"longer", std::string(100000, 'x') + "\n"},
        {"shorter", "y"},
        {"empty", ""},
    };
    for (const auto& s : steps) {
        const WriteResult r = writeFileAtomically(target, s.bytes);
        ASSERT_TRUE(r.ok()) << s.what << ": " << r.what;
        EXPECT_TRUE(r.replaced) << s.what;
        EXPECT_EQ(FileTestFolder::read(target), s.bytes) << s.what;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"out.txt"}) << s.what;
    }
}

TEST(AtomicFile, WritesAFileNamedWithoutFolderIntoTheWorkingFolder) {
    FileTestFolder dir;
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const WriteResult r = writeFileAtomically("plain.dat", "1.0\n");
    // Put back before the first ASSERT, which returns from the test on failure and would leave
    // later tests in this folder.
    std::filesystem::current_path(saved);
    ASSERT_TRUE(r.ok()) << r.what;
    EXPECT_EQ(FileTestFolder::read(dir / "plain.dat"), "1.0\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plain.dat"});
}

TEST(AtomicFile, NewFileIsAsReadableAsTheUmaskAllows) {
    FileTestFolder dir;
    // Each mode is 0666 without the umask's bits: 0666 & ~022 = 0644, 0666 & ~077 = 0600, 0666 &
    // ~002 = 0664.
    struct Case {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        // A file that exists keeps its own mode; this is about new ones.
        std::filesystem::remove(dir / "result.dat");
        const mode_t saved = ::umask(c.umask);
        const WriteResult r = writeFileAtomically(dir / "result.dat", "x");
        ::umask(saved);
        ASSERT_TRUE(r.ok()) << r.what;
        struct stat st {};
        ASSERT_EQ(::stat((dir / "result.dat").c_str(), &st), 0);
        // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so
        // these must be clear too.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.umask;
    }
}

TEST(AtomicFile, FailureIsReportedAndTheTargetStaysAsItWas) {
    FileTestFolder dir;
    std::filesystem::create_directories(dir / "folder" / "inside");
    FileTestFolder::write(dir / "folder" / "inside" / "kept", "kept");
    struct Case {
        const char* what;
        std::filesystem::path target;
        int error;
        const char* step;
    } cases[] = {
        {"missing folder", dir / "no-such-folder" / "x.txt", ENOENT, "cannot create"},
        {"target is a folder", dir / "folder", EISDIR, "cannot replace"},
    };
    for (const auto& c : cases) {
        const WriteResult r = writeFileAtomically(c.target, "new bytes");
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.replaced) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.what;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(r.what.rfind(c.step, 0), 0u) << c.what << ": " << r.what;
    }
    EXPECT_EQ(FileTestFolder::read(dir / "folder" / "inside" / "kept"), "kept");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
}

TEST(AtomicFile, WriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
    FileTestFolder dir;
    const auto target = dir / "settings.txt";
    FileTestFolder::write(target, "old content");
    // The limit stops the write after 4 bytes, as a full disk would.
    const int code = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The hard limit is lowered too, which an unprivileged process cannot undo, hence the
        // child. With SIGXFSZ ignored, writing past the limit fails with EFBIG instead of ending
        // the process.
        const rlimit limit{4, 4};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        const WriteResult r = writeFileAtomically(target, std::string(64, 'n'));
        // The exit code tells the parent what went wrong: 2 no limit set, 3 success or replacement
        // claimed, 4 wrong error or step.
        if (r.ok() || r.replaced)
            return 3;
        return r.error == EFBIG && r.what.rfind("cannot write", 0) == 0 ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FileTestFolder::read(target), "old content");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"settings.txt"});
}

TEST(AtomicFile, ReadersSeeTheOldOrTheNewFileWhole) {
    FileTestFolder dir;
    const auto target = dir / "shared.txt";
    constexpr int kWriters = 3, kEach = 20;
    // Each writer has its own letter, so a mix of two writes shows as a second letter and a
    // partial one as a wrong size.
    auto contents = [](int w) { return std::string(200000, static_cast<char>('a' + w)); };
    // The file must exist before the reader starts, or a missing file would count as torn.
    ASSERT_TRUE(writeFileAtomically(target, contents(0)).ok());
    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, torn{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i)
                if (!writeFileAtomically(target, contents(w)).ok())
                    ++failures;
        });
    std::thread reader([&] {
        while (!done) {
            const std::string seen = FileTestFolder::read(target);
            // The size is tested first, which also keeps front() off an empty string.
            if (seen.size() != 200000 || seen.find_first_not_of(seen.front()) != std::string::npos)
                ++torn;
        }
    });
    for (auto& t : writers)
        t.join();
    // Set only after the writers are joined, so the reader keeps looking through all 3 * 20
    // replacements.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"shared.txt"});
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissions) {
    velloran::testing::expectPermissionsKept(writeFileAtomically, {0600, 0640, 0660, 0755, 0444});
}

// What the operator is told names the file and says why in plain words.
TEST(AtomicFile, AFailureSaysItsCauseInPlainWords) {
    FileTestFolder dir;
    const auto missing = dir / "no-such-folder" / "x.tst";
    const WriteResult r = writeFileAtomically(missing, "bytes");
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(velloran::file::describeFailure(missing, r), missing.string() + ": the folder " +
                                                               (dir / "no-such-folder").string() +
                                                               " does not exist");

    std::filesystem::create_directories(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    const auto locked = dir / "locked" / "x.tst";
    const WriteResult refused = writeFileAtomically(locked, "bytes");
    ::chmod((dir / "locked").c_str(), 0700);
    // Root passes the permission bits, so the 0500 folder need not refuse it and there is nothing
    // to compare.
    if (::geteuid() != 0) {
        EXPECT_EQ(refused.error, EACCES);
        EXPECT_EQ(refused.cause,
                  "no permission to write in the folder " + (dir / "locked").string());
    }
}

TEST(AtomicFile, OnAFullDiskTheOldFileStaysAndNothingIsLeft) {
    const int code = velloran::testing::replaceOnAFullDisk(writeFileAtomically);
    if (code == velloran::testing::kNoSmallDisk)
        GTEST_SKIP() << "no mount namespace for a small tmpfs";
    EXPECT_EQ(code, 0);
}

namespace {
// Whether the process has a file open in the folder (an unnamed one shows as "#<n> (deleted)").
bool writesInto(pid_t pid, const std::filesystem::path& folder) {
    std::error_code ec;
    // The closing slash keeps a sibling such as "/tmp/ab" from matching the folder "/tmp/a".
    const std::string prefix = folder.string() + "/";
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const auto target = std::filesystem::read_symlink(fd.path(), ec);
        // A descriptor closed between the listing and the reading of its link gives an error here
        // and is passed over.
        if (!ec && target.string().rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}
} // namespace

// SIGKILL while the new bytes are being written or flushed: the old file stays whole and no
// temporary is left in the folder.
TEST(AtomicFile, AWriterKilledMidWriteLeavesNoTemporary) {
    FileTestFolder dir;
    const auto target = dir / "data.prn";
    FileTestFolder::write(target, "old");
    // 96 MiB, to keep the child writing long enough for the polling below to find its open file.
    const std::string bytes(96 << 20, 'b');
    int caught = 0;
    for (int round = 0; round < 5; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            writeFileAtomically(target, bytes);
            ::_exit(0);
        }
        bool open = false;
        // Gives up after 20000 sleeps of 50 microseconds, at least one second, so a child that is
        // never seen cannot hang the test.
        for (int poll = 0; poll < 20000 && !open; ++poll) {
            open = writesInto(pid, dir.path());
            if (!open)
                ::usleep(50);
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that finished before the signal exits normally and is not counted.
        if (WIFSIGNALED(status))
            ++caught;
        const std::string now = FileTestFolder::read(target);
        // Both contents are right, since the kill may land before or after the replacement.
        EXPECT_TRUE(now == "old" || now == bytes) << "torn file of " << now.size() << " bytes";
        EXPECT_EQ(dir.names(), std::vector<std::string>{"data.prn"}) << "round " << round;
        // A round that completed leaves the new bytes, so the next one needs the old content
        // again.
        FileTestFolder::write(target, "old");
    }
    EXPECT_GT(caught, 0) << "no writer was caught mid-write";
}
