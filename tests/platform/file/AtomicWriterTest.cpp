#include "platform/file/AtomicWriter.h"

#include "tests/platform/file/FileTestFolder.h"
#include "tests/platform/file/ReplacementChecks.h"
#include "tests/support/child/TiedChild.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using velloran::file::AtomicWriter;
using velloran::file::WriteResult;

namespace {

// The bytes written in pieces of `piece` bytes, then committed.
WriteResult writeInPieces(const std::filesystem::path& target, const std::string& bytes,
                          std::size_t piece) {
    AtomicWriter file(target);
    for (std::size_t done = 0; done < bytes.size(); done += piece)
        if (!file.write(bytes.data() + done, std::min(piece, bytes.size() - done)))
            break;
    return file.commit();
}

} // namespace

// Pieces in order, pieces out of order over a gap, and a header completed last all give the
// file the bytes say, and only it.
TEST(AtomicWriter, PiecesAtAnyOffsetMakeTheWholeFile) {
    FileTestFolder dir;
    const auto target = dir / "setup.tst";
    FileTestFolder::write(target, "an older and longer file than any of the new ones");
    struct Piece {
        std::uint64_t at;
        std::string bytes;
    };
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string expected;
    } cases[] = {
        {"in order", {{0, "head"}, {4, "-body"}, {9, "-tail"}}, "head-body-tail"},
        {"header last", {{0, "????"}, {4, "body"}, {0, "HEAD"}}, "HEADbody"},
        {"gap", {{6, "end"}, {0, "ab"}}, std::string("ab\0\0\0\0end", 9)},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AtomicWriter file(target);
        for (const Piece& p : c.pieces)
            ASSERT_TRUE(file.writeAt(p.at, p.bytes.data(), p.bytes.size()));
        const WriteResult r = file.commit();
        ASSERT_TRUE(r.ok()) << r.what;
        EXPECT_TRUE(r.replaced);
        EXPECT_EQ(FileTestFolder::read(target), c.expected);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"setup.tst"});
    }
    // write() goes on where the last write ended.
    AtomicWriter file(target);
    ASSERT_TRUE(file.writeAt(3, "def", 3));
    ASSERT_TRUE(file.write("gh", 2));
    ASSERT_TRUE(file.writeAt(0, "abc", 3));
    ASSERT_TRUE(file.write("DEF", 3));
    ASSERT_TRUE(file.commit().ok());
    EXPECT_EQ(FileTestFolder::read(target), "abcDEFgh");
}

// A writer given up before commit, or destroyed, leaves the old file whole and no temporary.
TEST(AtomicWriter, AWriterNotCommittedLeavesTheOldFile) {
    FileTestFolder dir;
    const auto target = dir / "data.prn";
    FileTestFolder::write(target, "old");
    {
        AtomicWriter file(target);
        ASSERT_TRUE(file.ok()) << file.failure().what;
        ASSERT_TRUE(file.write("new bytes", 9));
    }
    EXPECT_EQ(FileTestFolder::read(target), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.prn"});
}

TEST(AtomicWriter, AReplacedFileKeepsItsPermissions) {
    velloran::testing::expectPermissionsKept(
        [](const auto& target, const std::string& bytes) {
            return writeInPieces(target, bytes, 2);
        },
        {0600, 0640, 0755, 0444});
}

// The failure of the opening, of a piece or of the rename is what commit() answers; the
// target stays as it was and nothing is left.
TEST(AtomicWriter, AFailureIsReportedByCommitAndTheTargetStays) {
    FileTestFolder dir;
    std::filesystem::create_directories(dir / "folder");
    FileTestFolder::write(dir / "kept.txt", "kept");
    struct Case {
        const char* what;
        std::filesystem::path target;
        int error;
        const char* step;
    } cases[] = {
        {"missing folder", dir / "no-such-folder" / "x.tst", ENOENT, "cannot create"},
        {"target is a folder", dir / "folder", EISDIR, "cannot replace"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AtomicWriter file(c.target);
        file.write("new", 3);
        const WriteResult r = file.commit();
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.replaced);
        EXPECT_EQ(r.error, c.error) << r.what;
        EXPECT_EQ(r.what.rfind(c.step, 0), 0u) << r.what;
        EXPECT_FALSE(file.ok());
        EXPECT_FALSE(file.write("more", 4)); // nothing more after a failure
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder", "kept.txt"}));
    EXPECT_EQ(FileTestFolder::read(dir / "kept.txt"), "kept");
}

// What exists and is no regular file is never replaced: the pipe stays a pipe, the device a
// device, and the refusal names it. Nothing is opened in the device's folder.
TEST(AtomicWriter, APipeOrADeviceIsRefusedByItsName) {
    FileTestFolder dir;
    const auto pipe = dir / "pipe.tst";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::filesystem::path target;
        const char* kind;
        bool (*still)(mode_t);
    } cases[] = {
        {pipe, "a named pipe", [](mode_t m) { return S_ISFIFO(m); }},
        {"/dev/null", "a device", [](mode_t m) { return S_ISCHR(m); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        AtomicWriter file(c.target);
        EXPECT_FALSE(file.ok());
        EXPECT_FALSE(file.write("new", 3));
        const WriteResult r = file.commit();
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.replaced);
        EXPECT_EQ(r.cause, c.target.string() + " is " + c.kind + ", not a file");
        EXPECT_EQ(velloran::file::describeFailure(c.target, r), c.target.string() + ": " + r.cause);
        struct stat st {};
        ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
        EXPECT_TRUE(c.still(st.st_mode));
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"pipe.tst"});
}

// A save through a symbolic link, or a chain of them, replaces the file at its end and keeps
// the links; a link to a file not yet there makes that file.
TEST(AtomicWriter, ASymbolicLinkIsWrittenThroughToItsTarget) {
    FileTestFolder dir;
    std::filesystem::create_directories(dir / "data");
    FileTestFolder::write(dir / "data" / "real.tst", "old");
    std::filesystem::create_symlink("data/real.tst", dir / "link.tst");
    std::filesystem::create_symlink(dir / "link.tst", dir / "chain.tst");
    std::filesystem::create_symlink("data/later.tst", dir / "dangling.tst");
    const struct {
        const char* link;
        std::filesystem::path end;
        const char* bytes;
    } cases[] = {
        {"link.tst", dir / "data" / "real.tst", "through one link"},
        {"chain.tst", dir / "data" / "real.tst", "through two links"},
        {"dangling.tst", dir / "data" / "later.tst", "a new file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const WriteResult r = writeInPieces(dir / c.link, c.bytes, 4);
        ASSERT_TRUE(r.ok()) << r.what;
        EXPECT_TRUE(std::filesystem::is_symlink(dir / c.link));
        EXPECT_EQ(FileTestFolder::read(c.end), c.bytes);
    }
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"chain.tst", "dangling.tst", "data", "link.tst"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "data"),
                            std::filesystem::directory_iterator()),
              2);
}

// A piece cut short by the file size limit ends the write: the later pieces do nothing, the
// failure names the write, and the old file stays.
TEST(AtomicWriter, APieceCutShortEndsTheWriteAndKeepsTheOldFile) {
    FileTestFolder dir;
    const auto target = dir / "settings.txt";
    FileTestFolder::write(target, "old content");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{6, 6};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(2);
        AtomicWriter file(target);
        const bool first = file.write("1234", 4);
        const bool second = file.write("5678", 4);
        const bool third = file.write("9", 1);
        const WriteResult r = file.commit();
        const bool right = first && !second && !third && !r.ok() && !r.replaced &&
                           r.error == EFBIG && r.what.rfind("cannot write", 0) == 0;
        ::_exit(right ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileTestFolder::read(target), "old content");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"settings.txt"});
}

TEST(AtomicWriter, OnAFullDiskTheOldFileStaysAndNothingIsLeft) {
    const int code =
        velloran::testing::replaceOnAFullDisk([](const auto& target, const std::string& bytes) {
            return writeInPieces(target, bytes, 1 << 14);
        });
    if (code == velloran::testing::kNoSmallDisk)
        GTEST_SKIP() << "no mount namespace for a small tmpfs";
    EXPECT_EQ(code, 0);
}

// SIGKILL between two pieces: the old file stays whole and no temporary is left.
TEST(AtomicWriter, AWriterKilledBetweenPiecesLeavesNoTemporary) {
    FileTestFolder dir;
    const auto target = dir / "data.prn";
    FileTestFolder::write(target, "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Tied: it waits to be killed, on this test's output.
    const pid_t pid = velloran::testing::ForkTied();
    if (pid == 0) {
        ::close(ready[0]);
        AtomicWriter file(target);
        const std::string piece(1 << 20, 'b');
        file.write(piece.data(), piece.size());
        char c = file.ok() ? 1 : 0;
        (void)!::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 1) << "the first piece was not written";
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(FileTestFolder::read(target), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.prn"});
}

namespace {

// The bytes written by another writer that takes only a file name (stdio here), then committed;
// that writer answers for its own writes, as the contract says.
WriteResult fillThroughItsName(const std::filesystem::path& target, const std::string& bytes) {
    AtomicWriter file(target);
    const std::filesystem::path name = file.fillName();
    if (name.empty())
        return file.commit();
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr)
        return {errno, false, "cannot open " + name.string(), ""};
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const int err = errno;
    if (std::fclose(out) != 0 || !written)
        return {written ? errno : err, false, "cannot write",
                (written ? errno : err) == ENOSPC ? "the disk is full" : ""};
    return file.commit();
}

} // namespace

// A temporary filled through its name replaces the file as write() does: the new bytes, the
// old permissions (a read-only file too, though the filler had to open it for writing), and
// nothing left beside it; given up, it leaves the old file whole.
TEST(AtomicWriter, ATemporaryFilledThroughItsNameReplacesTheFile) {
    velloran::testing::expectPermissionsKept(fillThroughItsName, {0600, 0640, 0444, 0400});
    FileTestFolder dir;
    const auto target = dir / "report.pdf";
    FileTestFolder::write(target, "old");
    {
        AtomicWriter file(target);
        std::FILE* out = std::fopen(file.fillName().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("not committed", out);
        std::fclose(out);
    }
    EXPECT_EQ(FileTestFolder::read(target), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"report.pdf"});
    const int full = velloran::testing::replaceOnAFullDisk(fillThroughItsName);
    if (full != velloran::testing::kNoSmallDisk) {
        EXPECT_EQ(full, 0);
    }
}
