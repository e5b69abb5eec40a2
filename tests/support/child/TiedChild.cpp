#include "tests/support/child/TiedChild.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace velloran::testing {

void DieWithParent(pid_t parent) noexcept {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between fork and prctl; the child has then been handed to
    // another process already and no signal will come.
    if (::getppid() != parent) {
        ::_exit(kParentGoneExit);
    }
}

pid_t ForkTied() noexcept {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        DieWithParent(parent);
    }
    return pid;
}

} // namespace velloran::testing
