/*
 * Regular files are told apart from pipes, devices and folders, and opened or read whole.
 * isRegularFile judges by path without opening; the two functions that open go through
 * OpenRegular, which checks the descriptor it holds, so the file tested is the file read. Its
 * errno carries the verdict: nonzero is a system error, 0 means the wrong kind, which fileKind
 * then words from the mode.
 */
#include "platform/file/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran::file {

const char* fileKind(mode_t mode) {
    return S_ISFIFO(mode)                   ? "a named pipe"
           : S_ISDIR(mode)                  ? "a folder"
           : S_ISSOCK(mode)                 ? "a socket"
           : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                            : "of another kind";
}

std::string notAFile(const std::filesystem::path& path, mode_t mode) {
    return path.string() + " is " + fileKind(mode) + ", not a file";
}

bool isRegularFile(const std::filesystem::path& path, std::string& why, bool& missing) {
    missing = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR counts as missing too: a file stands where the path needs a folder. A refusal
        // such as EACCES does not.
        missing = errno == ENOENT || errno == ENOTDIR;
        why = path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    why = notAFile(path, st.st_mode);
    return false;
}

namespace {

// The descriptor, or -1 with errno set (0 when the path is no regular file: `mode` tells).
int OpenRegular(const std::filesystem::path& path, mode_t& mode) {
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved at once, because close() may change errno.
        const int error = errno;
        mode = st.st_mode;
        ::close(fd);
        // st starts zeroed, so mode 0 means that fstat failed and its error is kept; a folder has
        // a nonzero mode and gives 0.
        errno = S_ISREG(st.st_mode) || st.st_mode == 0 ? error : 0;
        return -1;
    }
    // Only the open had to be non-blocking; later reads wait as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

int openRegularFile(const std::filesystem::path& path, std::string& reason) {
    mode_t mode = 0;
    const int fd = OpenRegular(path, mode);
    if (fd < 0) {
        reason = errno != 0 ? std::string(std::strerror(errno))
                            : std::string(fileKind(mode)) + ", not a file";
    }
    return fd;
}

bool readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text,
                     std::string& why) {
    mode_t mode = 0;
    const int fd = OpenRegular(path, mode);
    if (fd < 0) {
        why = errno != 0 ? path.string() + ": " + std::strerror(errno) : notAFile(path, mode);
        return false;
    }
    // Closes the descriptor on every way out, an exception from the string included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = path.string() + ": " + std::strerror(errno);
        return false;
    }
    const auto tooLong = [&] {
        why = path.string() + " holds more than " + std::to_string(maxBytes) +
              " bytes, more than such a file can hold";
        return false;
    };
    // Tested before the reserve, so an oversized file costs no memory.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return tooLong();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    // Reads until the end rather than up to st_size, which may be outdated by now.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = path.string() + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // With maxBytes 100, a file of 100 bytes passes and one of 101 is refused.
        if (bytes.size() > maxBytes)
            return tooLong(); // it grew while it was read
    }
    text = std::move(bytes);
    return true;
}

} // namespace velloran::file
