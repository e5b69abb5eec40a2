// The Cavity program's start-up lock: a file in the user's runtime folder, or without one in a
// folder of the user's alone, held exclusively; a link in the lock file's place is not followed.
#include "methods/cavity/shell/ui/StartupLock.h"

#include "tests/platform/registry/TempDir.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kName = "Corvane Resonant Cavity Method";

// XDG_RUNTIME_DIR as a test sets it, put back afterwards.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeFolder() {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> saved_;
};

// Whether another open of the file would have to wait for the lock.
bool HeldByAnother(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

TEST(StartupLock, IsHeldInTheUsersOwnFolder) {
    TempDir runtime;
    struct Case {
        std::optional<std::string> runtime;
        std::string folder;
    };
    for (const Case& c :
         {Case{runtime.path().string(), runtime.path().string()},
          Case{std::nullopt, "/tmp/velloran-" + std::to_string(::geteuid())}}) {
        SCOPED_TRACE(c.folder);
        RuntimeFolder use(c.runtime);
        cavity::StartupLock lock(kName);
        EXPECT_EQ(lock.Path(), c.folder + "/" + kName + ".lock");
        ASSERT_TRUE(lock.Acquire());
        EXPECT_TRUE(HeldByAnother(lock.Path()));
        struct stat st {};
        ASSERT_EQ(::stat(c.folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
        if (!c.runtime) {
            EXPECT_EQ(st.st_mode & 077, 0u);
        }
        lock.Release();
        EXPECT_FALSE(HeldByAnother(lock.Path()));
    }
}

TEST(StartupLock, ALinkInTheLockFilesPlaceIsNotFollowed) {
    TempDir runtime;
    RuntimeFolder use(runtime.path().string());
    const auto target = runtime.path() / "elsewhere";
    std::ofstream(target) << "kept";
    std::filesystem::create_symlink(target, runtime.path() / (std::string(kName) + ".lock"));
    cavity::StartupLock lock(kName);
    EXPECT_FALSE(lock.Acquire());
    EXPECT_FALSE(HeldByAnother(target.string()));
}

} // namespace
