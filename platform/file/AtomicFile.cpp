/*
 * One function replaces a file through AtomicWriter, another tries the same steps on a temporary
 * it discards, and the last words a failure for the operator.
 */
#include "platform/file/AtomicFile.h"

#include "platform/file/AtomicWriter.h"
#include "platform/file/TemporaryFile.h"

#include <cerrno>
#include <unistd.h>

namespace velloran::file {

WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    AtomicWriter file(target);
    // The result may be ignored here: after a failed write, commit() returns that failure.
    file.write(bytes.data(), bytes.size());
    return file.commit();
}

WriteResult probeReplacement(const std::filesystem::path& target, std::size_t bytes) {
    std::filesystem::path temp;
    WriteResult failed;
    const int fd = detail::openTemporary(target, 0600, temp, failed);
    if (fd < 0)
        return failed;
    const std::string zeros(65536, '\0');
    int err = 0;
    for (std::size_t done = 0; err == 0 && done < bytes;) {
        // For 150000 bytes the pieces are 65536, 65536 and 18928.
        const std::size_t piece = bytes - done < zeros.size() ? bytes - done : zeros.size();
        err = detail::writeAllAt(fd, zeros.data(), piece, done);
        done += piece;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    // An unnamed file vanishes with its last descriptor; only a named one needs unlinking.
    if (!temp.empty())
        ::unlink(temp.c_str());
    return err == 0 ? WriteResult{} : detail::failure(err, "cannot write", target);
}

std::string describeFailure(const std::filesystem::path& target, const WriteResult& result) {
    return target.string() + ": " + (result.cause.empty() ? result.what : result.cause);
}

} // namespace velloran::file
