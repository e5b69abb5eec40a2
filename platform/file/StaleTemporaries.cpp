/*
 * Leftover temporaries of a target are found by the writer's pid in their names and removed once
 * that process is gone.
 */
#include "platform/file/StaleTemporaries.h"

#include "platform/file/TemporaryName.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>

namespace velloran::file {

bool processExists(long pid) {
    // kill() takes 0 and negative numbers as process groups, and 4294967297 would be cut down to
    // pid 1.
    if (pid <= 0 || static_cast<long>(static_cast<pid_t>(pid)) != pid)
        return false;
    // EPERM: it exists and belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::size_t removeStaleTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    std::size_t removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const auto pid = temporaryWriter(target, it->path().filename().string());
        if (!pid || processExists(*pid))
            continue;
        // A separate error code, so that one failed removal does not end the loop.
        std::error_code gone;
        if (std::filesystem::remove(it->path(), gone))
            ++removed;
    }
    return removed;
}

} // namespace velloran::file
