#include "platform/file/AtomicFile.h"

#include "platform/file/TemporaryName.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velloran::file {
namespace {

WriteResult failure(int err, const std::string& step) {
    WriteResult r;
    r.error = err;
    r.what = step + ": " + std::strerror(err);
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

} // namespace

WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    // A name left by a dead writer that had our pid is skipped, never reused.
    std::filesystem::path temp;
    int fd = -1, err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = temporaryName(target, static_cast<long>(::getpid()), counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = errno;
        if (fd >= 0 || err != EEXIST)
            break;
    }
    const std::string name = temp.filename().string();
    if (fd < 0)
        return failure(err, "cannot create the temporary file " + name);

    const auto abandon = [&](int cause, const char* step) {
        ::unlink(temp.c_str());
        return failure(cause, std::string(step) + " (temporary file " + name + ")");
    };
    const char* step = "cannot write";
    err = writeAll(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0) {
        err = errno;
        step = "cannot flush";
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
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    WriteResult result;
    if (err = flushFolder(folder); err != 0)
        result = failure(err, "replaced, but cannot flush the folder " + folder.string());
    result.replaced = true;
    return result;
}

} // namespace velloran::file
