#pragma once
// The start-up lock of the Cavity program in place of the platform's named mutex: an
// exclusive advisory lock on a file named for the mutex in the user's runtime folder (without
// one, in a folder of the user's alone, "/tmp/velloran-<uid>"), so one user's instances never
// wait for another user's. A starting instance holds it from before it looks for a running one
// until its document is registered, so a second instance always finds the first one's
// document.

#include <string>

namespace cavity {

class StartupLock {
public:
    explicit StartupLock(const std::string& name);
    ~StartupLock();
    StartupLock(const StartupLock&) = delete;
    StartupLock& operator=(const StartupLock&) = delete;

    // Waits without time-out; false when the lock file cannot be opened, or is no regular file
    // of this user's in a folder of this user's (then nothing is serialised and start-up goes
    // on).
    bool Acquire();
    void Release();
    const std::string& Path() const { return path_; }

private:
    std::string folder_, path_;
    bool checkFolder_ = false; // the fallback folder is made and checked before use
    int fd_ = -1;
    bool held_ = false;
};

} // namespace cavity
