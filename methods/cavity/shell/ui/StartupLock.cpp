#include "methods/cavity/shell/ui/StartupLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cavity {
namespace {

// A folder of this user's alone: the shared temporary folder is everybody's, and a lock file
// another user made there (or a link in its place) would hold or redirect this user's start.
bool PrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

StartupLock::StartupLock(const std::string& name) {
    // The runtime folder is the user's own; without one, a folder of the user's own in /tmp.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        folder_ = runtime;
    } else {
        folder_ = "/tmp/velloran-" + std::to_string(::geteuid());
        checkFolder_ = true;
    }
    path_ = folder_ + "/" + name + ".lock";
}

StartupLock::~StartupLock() {
    Release();
    if (fd_ >= 0)
        ::close(fd_);
}

bool StartupLock::Acquire() {
    if (fd_ < 0) {
        if (checkFolder_ && !PrivateFolder(folder_))
            return false;
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
                         st.st_uid != ::geteuid())) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0)
        return false;
    int r = 0;
    do {
        r = ::flock(fd_, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    held_ = r == 0;
    return held_;
}

void StartupLock::Release() {
    if (held_ && fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        held_ = false;
    }
}

} // namespace cavity
