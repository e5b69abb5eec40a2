#pragma once
// Children of a test that end when the test ends. A test that aborts (a failed check in a
// child of its own, a sanitizer report) leaves the programs it started running, and those
// that share its standard output and error keep ctest's pipe open: ctest then waits for the
// end of output with no test running. A tied child is killed by the kernel instead.
//
// The kernel signals the child when the *thread* that forked it ends, not the process: start
// tied children from a thread that lives as long as they should, the test's main thread.

#include <sys/types.h>

namespace velloran::testing {

// The exit code of a child whose parent had already gone by the time it was tied.
inline constexpr int kParentGoneExit = 125;

// In a child just forked from `parent` (its pid, taken before the fork): SIGKILL when the
// forking thread of the parent ends; _exit(kParentGoneExit) at once when the parent has gone
// already, since the signal would then never come. Only async-signal-safe calls: it runs
// between fork and exec of a multithreaded program.
void DieWithParent(pid_t parent) noexcept;

// fork(), the child tied as DieWithParent says. Returns what fork() returns.
pid_t ForkTied() noexcept;

} // namespace velloran::testing
