/*
 * Checks how paths are told apart by file type at three levels: a yes-or-no question, a bounded
 * read and an open that hands back a descriptor. The tests build real objects in a FileTestFolder,
 * walk a table of paths and compare both the result and the exact wording of the refusal. Device
 * rows use nodes under /dev, and a missing path is a case of its own.
 */
#include "platform/file/RegularFile.h"

#include "tests/platform/file/FileTestFolder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using velloran::file::isRegularFile;

TEST(RegularFile, OnlyARegularFileIsOne) {
    FileTestFolder dir;
    FileTestFolder::write(dir / "plain", "x");
    std::filesystem::create_symlink(dir / "plain", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "sock").string();
    // sun_path is a short fixed array, so a long temporary directory could make the path too long
    // to bind. The socket part is then left out instead of failing. The strict comparison keeps
    // one byte for the terminating zero.
    const bool haveSocket = socketPath.size() < sizeof address.sun_path;
    if (haveSocket) {
        // string::copy adds no terminator; the zero-initialised address supplies it.
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    struct Case {
        std::filesystem::path path;
        bool regular;
        // A missing path is reported through this flag, which separates "not there" from "there,
        // but of the wrong kind". Both return false.
        bool missing;
        std::string why;
    } cases[] = {
        {dir / "plain", true, false, ""},
        {dir / "link", true, false, ""},
        {dir / "pipe", false, false, (dir / "pipe").string() + " is a named pipe, not a file"},
        {dir / "folder", false, false, (dir / "folder").string() + " is a folder, not a file"},
        {"/dev/null", false, false, "/dev/null is a device, not a file"},
        {dir / "none", false, true, ""},
    };
    for (const auto& c : cases) {
        std::string why;
        bool missing = false;
        EXPECT_EQ(isRegularFile(c.path, why, missing), c.regular) << c.path;
        EXPECT_EQ(missing, c.missing) << c.path;
        // Rows with an empty text leave the message unchecked, for example the missing path.
        if (!c.why.empty()) {
            EXPECT_EQ(why, c.why);
        }
    }
    if (haveSocket) {
        std::string why;
        bool missing = false;
        EXPECT_FALSE(isRegularFile(dir / "sock", why, missing));
        EXPECT_EQ(why, socketPath + " is a socket, not a file");
    }
    ::close(s);
}

// What a bounded reader takes: a regular file whole, nothing else, and no more than its
// limit; a FIFO without a writer answers at once.
TEST(RegularFile, ReadingTakesARegularFileWithinItsLimitAndRefusesTheRest) {
    using velloran::file::readRegularFile;
    FileTestFolder dir;
    // This text is exactly 12 bytes, the limit passed below, and must be read; the 13 bytes of the
    // next file are one too many and must be refused.
    FileTestFolder::write(dir / "plain", "twelve bytes");
    FileTestFolder::write(dir / "long", std::string(13, 'x'));
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::filesystem::path path;
        bool read;
        std::string why;
    } cases[] = {
        {dir / "plain", true, ""},
        {dir / "folder", false, (dir / "folder").string() + " is a folder, not a file"},
        {dir / "pipe", false, (dir / "pipe").string() + " is a named pipe, not a file"},
        {"/dev/zero", false, "/dev/zero is a device, not a file"},
        {dir / "long", false,
         (dir / "long").string() + " holds more than 12 bytes, more than such a file can hold"},
        {dir / "none", false, (dir / "none").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        // The starting value shows that a refused read leaves the caller's text alone: it must
        // still be "kept" after a failure.
        std::string text = "kept", why;
        EXPECT_EQ(readRegularFile(c.path, 12, text, why), c.read) << c.path;
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(text, c.read ? "twelve bytes" : "kept");
    }
}

// Opening for a reader of its own: the reason without the path, which the reader's error adds.
TEST(RegularFile, OpeningGivesADescriptorOnlyForARegularFile) {
    using velloran::file::openRegularFile;
    FileTestFolder dir;
    FileTestFolder::write(dir / "plain", "x");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::string reason; // empty: opened
    } cases[] = {
        {dir / "plain", ""},
        {dir / "pipe", "a named pipe, not a file"},
        {dir.path(), "a folder, not a file"},
        {"/dev/zero", "a device, not a file"},
        {dir / "none", "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string reason;
        const int fd = openRegularFile(c.path, reason);
        EXPECT_EQ(fd >= 0, c.reason.empty()) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        if (fd >= 0) {
            char byte = 0;
            // Reading the one byte that was written proves that the descriptor is open for reading
            // and still stands at the start of the file.
            EXPECT_EQ(::read(fd, &byte, 1), 1);
            ::close(fd);
        }
    }
}
