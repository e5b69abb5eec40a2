#include "solvers/AtomicTextFile.h"

#include "solvers/SolverError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

void writeTextFileAtomically(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw SolverError("cannot create a temporary file beside \"" + path +
                          "\": " + std::strerror(errno));
    const auto fail = [&](const char* step) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        std::remove(pattern.c_str());
        throw SolverError(std::string("cannot ") + step + " \"" + path + "\": " + reason);
    };
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write");
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        fail("write");
    // mkstemp creates the file for its owner only; a result file is as readable as any other.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0)
        fail("write");
    if (::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(pattern.c_str());
        throw SolverError("cannot write \"" + path + "\": " + reason);
    }
    if (std::rename(pattern.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(pattern.c_str());
        throw SolverError("cannot replace \"" + path + "\": " + reason);
    }
}
