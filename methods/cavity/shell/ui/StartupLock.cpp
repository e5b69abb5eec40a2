#include "methods/cavity/shell/ui/StartupLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace cavity {

StartupLock::StartupLock(const std::string& name) {
    // The runtime folder is the user's own; the shared /tmp gets the user's number in the name.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        path_ = std::string(runtime) + "/" + name + ".lock";
    else
        path_ = "/tmp/" + name + "." + std::to_string(::getuid()) + ".lock";
}

StartupLock::~StartupLock() {
    Release();
    if (fd_ >= 0)
        ::close(fd_);
}

bool StartupLock::Acquire() {
    if (fd_ < 0)
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
