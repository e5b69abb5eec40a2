#include "platform/file/AtomicFile.h"

#include "platform/file/TemporaryName.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran::file {
namespace {

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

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

WriteResult failure(int err, const std::string& step, const std::filesystem::path& target) {
    WriteResult r;
    r.error = err;
    r.what = step + ": " + std::strerror(err);
    r.cause = plainCause(err, target);
    return r;
}

// 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Makes the rename itself durable. A folder that cannot be synchronised at all (EINVAL:
// some network and FUSE file systems) has nothing more to give; that is no failure.
int flushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    ::close(fd);
    return err;
}

// Errors of O_TMPFILE that mean only "this file system (or kernel) has no unnamed files".
bool noUnnamedFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

std::atomic<unsigned> g_counter{0};

// Links the unnamed file under a free temporary name; the name, or empty with `err` set.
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

// An unnamed file in the target's folder, or, on a file system without them, a named
// temporary created empty (its name in `temp`, which stays empty otherwise); -1 with the
// failure in `failed` when neither could be made.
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

} // namespace

WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path folder = folderOf(target);
    // The permissions the operator gave the old file survive its replacement.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::filesystem::path temp; // empty while the file has no name
    WriteResult failed;
    const int fd = openTemporary(target, 0666, temp, failed);
    if (fd < 0)
        return failed;
    int err = 0;

    const auto abandon = [&](int cause, const std::string& step) {
        if (!temp.empty())
            ::unlink(temp.c_str());
        const std::string name =
            temp.empty() ? std::string("unnamed") : temp.filename().string();
        return failure(cause, step + " (temporary file " + name + ")", target);
    };
    // Narrowed before the first byte, so a named temporary never shows the bytes wider.
    std::string step = "cannot keep the file's permissions";
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        err = errno;
    if (err == 0) {
        err = writeAll(fd, bytes);
        step = "cannot write";
    }
    if (err == 0 && ::fsync(fd) != 0) {
        err = errno;
        step = "cannot flush";
    }
    if (err == 0 && temp.empty()) {
        temp = linkUnnamed(fd, target, err);
        step = "cannot name the temporary file";
    }
    if (err != 0) {
        ::close(fd);
        return abandon(err, step);
    }
    // close() reports late write errors of some file systems (NFS): that is a failure too.
    if (::close(fd) != 0)
        return abandon(errno, "cannot close");
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return abandon(errno, "cannot replace");
    WriteResult result;
    if (err = flushFolder(folder); err != 0)
        result = failure(err, "replaced, but cannot flush the folder " + folder.string(), target);
    result.replaced = true;
    return result;
}

WriteResult probeReplacement(const std::filesystem::path& target, std::size_t bytes) {
    std::filesystem::path temp;
    WriteResult failed;
    const int fd = openTemporary(target, 0600, temp, failed);
    if (fd < 0)
        return failed;
    const std::string zeros(65536, '\0');
    int err = 0;
    for (std::size_t left = bytes; err == 0 && left > 0;) {
        const std::size_t piece = left < zeros.size() ? left : zeros.size();
        err = writeAll(fd, std::string_view(zeros).substr(0, piece));
        left -= piece;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    if (!temp.empty())
        ::unlink(temp.c_str());
    return err == 0 ? WriteResult{} : failure(err, "cannot write", target);
}

std::string describeFailure(const std::filesystem::path& target, const WriteResult& result) {
    return target.string() + ": " + (result.cause.empty() ? result.what : result.cause);
}

} // namespace velloran::file
