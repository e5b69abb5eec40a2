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
    const bool haveSocket = socketPath.size() < sizeof address.sun_path;
    if (haveSocket) {
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    struct Case {
        std::filesystem::path path;
        bool regular;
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
