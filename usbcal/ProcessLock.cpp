/*
 * Keeps callers apart in two stages: a gate among this process's threads, then an exclusive flock
 * against other processes. Both locking methods take the gate first, and Unlock gives the two back
 * in reverse order.
 */
#include "usbcal/ProcessLock.h"

#include "usbcal/WaitCancel.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace velloran::usbcal {

std::string FileLock::pathFor(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable is treated like an unset one.
    if (runtime && *runtime)
        return std::string(runtime) + "/" + name + ".lock";
    return "/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock";
}

FileLock::FileLock(const std::string& name) : path_(pathFor(name)) {
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, and with
    // it the lock.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

void FileLock::Lock() {
    // The gate is needed because flock belongs to the open file, which all threads here share: a
    // second thread's flock on fd_ would succeed at once.
    threads_.acquire();
    if (fd_ < 0)
        return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool FileLock::LockUnlessCancelled() {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    // The time counts from the start of the call, across both waits.
    const auto waited = [&] { return duration_cast<milliseconds>(steady_clock::now() - start); };
    while (!threads_.try_acquire_for(kCancelSlice))
        if (waitCancelled(waited()))
            return false;
    if (fd_ < 0)
        return true;
    // Another process's hold is asked for a few times each slice: flock has no wait with an end.
    constexpr auto kRetry = milliseconds(5);
    for (auto asked = steady_clock::now();;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true; // as Lock: only the threads of this process are kept apart then
        if (steady_clock::now() - asked >= kCancelSlice) {
            asked = steady_clock::now();
            if (waitCancelled(waited())) {
                // The gate is already taken here and must be given back, since false means nothing
                // is held.
                threads_.release();
                return false;
            }
        }
        std::this_thread::sleep_for(kRetry);
    }
}

void FileLock::Unlock() {
    // The file goes first: were the gate freed earlier, the next thread could enter and then lose
    // its file lock to this call.
    if (fd_ >= 0)
        ::flock(fd_, LOCK_UN);
    threads_.release();
}

} // namespace velloran::usbcal
