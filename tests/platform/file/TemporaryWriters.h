#pragma once

#include "platform/file/TemporaryName.h"

#include <filesystem>
#include <fstream>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Other processes that leave a temporary of a target behind, as a writer does when it is
// killed between writing and renaming.

// A writer process that has created its temporary and waits until told to end.
class LiveWriter {
public:
    explicit LiveWriter(const std::filesystem::path& target) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Without its own copy of the write end, the child sees the end of the pipe
            // when the parent closes it.
            ::close(ready[0]);
            ::close(release[1]);
            std::ofstream(velloran::file::temporaryName(target, ::getpid(), 0)) << "half";
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        release_ = release[1];
    }
    ~LiveWriter() { end(); }
    void end() {
        if (pid_ <= 0)
            return;
        ::close(release_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

// The pid of a writer that created its temporary and exited (and was reaped).
inline pid_t deadWriter(const std::filesystem::path& target) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ofstream(velloran::file::temporaryName(target, ::getpid(), 3)) << "half";
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    return pid;
}
