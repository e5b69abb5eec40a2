#include "platform/file/TemporaryFile.h"

#include "platform/file/TemporaryName.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velloran::file::detail {
namespace {

// What the operator is told for an errno, in words of the file and its folder.
std::string plainCause(int err, const std::filesystem::path& target) {
    const std::string folder = folderOf(target).string();
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return "the folder " + folder + " does not exist";
    case EACCES:
    case EPERM:
        return "no permission to write in the folder " + folder;
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EFBIG:
        return "the file is too large for this disk or this process's file size limit";
    case EROFS:
        return "the disk is read-only";
    case EISDIR:
        return target.filename().string() + " is a folder";
    default:
        return std::strerror(err);
    }
}

// Errors of O_TMPFILE that mean only "this file system (or kernel) has no unnamed files".
bool noUnnamedFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

std::atomic<unsigned> g_counter{0};

// A named temporary, created empty; -1 with `err` set when none could be made.
int createNamed(const std::filesystem::path& target, std::filesystem::path& temp, int& err) {
    // A name left by a dead writer that had our pid is skipped, never reused.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = temporaryName(target, static_cast<long>(::getpid()), g_counter++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = errno;
        if (fd >= 0 || err != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

WriteResult failure(int err, const std::string& step, const std::filesystem::path& target) {
    WriteResult r;
    r.error = err;
    r.what = step + ": " + std::strerror(err);
    r.cause = plainCause(err, target);
    return r;
}

int writeAllAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

int flushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    // A folder that cannot be synchronised at all (EINVAL: some network and FUSE file
    // systems) has nothing more to give; that is no failure.
    if (::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    ::close(fd);
    return err;
}

std::filesystem::path linkUnnamed(int fd, const std::filesystem::path& target, int& err) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path temp =
            temporaryName(target, static_cast<long>(::getpid()), g_counter++);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return temp;
        err = errno;
        if (err != EEXIST)
            break;
    }
    return {};
}

int openTemporary(const std::filesystem::path& target, mode_t mode, std::filesystem::path& temp,
                  WriteResult& failed) {
    const std::filesystem::path folder = folderOf(target);
    temp.clear();
    // Linking an unnamed file in goes through /proc (AT_EMPTY_PATH needs a capability).
    const bool unnamed = ::access("/proc/self/fd", X_OK) == 0;
    int fd = unnamed ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1;
    if (fd >= 0)
        return fd;
    int err = unnamed ? errno : EOPNOTSUPP;
    if (!noUnnamedFiles(err)) {
        failed = failure(err, "cannot create the temporary file in " + folder.string(), target);
        return -1;
    }
    fd = createNamed(target, temp, err);
    if (fd < 0)
        failed =
            failure(err, "cannot create the temporary file " + temp.filename().string(), target);
    return fd;
}

} // namespace velloran::file::detail
