#pragma once

#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

// A full disk without root: a child process in mount (and, unprivileged, user) namespaces of
// its own mounts a tiny tmpfs over a folder and runs the test's body there. The mount is
// private to that child and ends with it.
namespace velloran::testing {

inline constexpr int kNoSmallDisk = 77; // the child could not mount: the test skips

namespace detail {
inline bool writeTo(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}
} // namespace detail

// Runs `body` in a child with a tmpfs of `bytes` mounted on `folder` and returns its exit
// code; kNoSmallDisk when no namespace or mount could be had.
template <class Body>
int onSmallDisk(const std::filesystem::path& folder, std::size_t bytes, Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            detail::writeTo("/proc/self/setgroups", "deny");
            if (!detail::writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !detail::writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                ::_exit(kNoSmallDisk);
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(kNoSmallDisk);
        }
        // Nothing mounted here may reach the parent's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kNoSmallDisk);
        const std::string size = "size=" + std::to_string(bytes);
        if (::mount("velloran-small-disk", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            ::_exit(kNoSmallDisk);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace velloran::testing
