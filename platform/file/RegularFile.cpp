#include "platform/file/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran::file {
namespace {

std::string NotAFile(const std::filesystem::path& path, mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? "a named pipe"
                       : S_ISDIR(mode)  ? "a folder"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "of another kind";
    return path.string() + " is " + kind + ", not a file";
}

} // namespace

bool isRegularFile(const std::filesystem::path& path, std::string& why, bool& missing) {
    missing = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        why = path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    why = NotAFile(path, st.st_mode);
    return false;
}

bool readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text,
                     std::string& why) {
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = NotAFile(path, st.st_mode);
        return false;
    }
    const auto tooLong = [&] {
        why = path.string() + " holds more than " + std::to_string(maxBytes) +
              " bytes, more than such a file can hold";
        return false;
    };
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return tooLong();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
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
        if (bytes.size() > maxBytes)
            return tooLong(); // it grew while it was read
    }
    text = std::move(bytes);
    return true;
}

} // namespace velloran::file
