#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velloran::process {

// How a child is detached from its parent.
enum class Group {
    Own,     // a process group of its own (the parent's session, still tied to its terminal)
    Session, // a session of its own: it outlives the parent and its terminal
};

struct Started {
    pid_t pid = -1; // the child, once its program runs
    int error = 0;  // errno of the failed fork or exec; 0 when the program runs
    bool ok() const { return error == 0; }
};

// Starts program (a path; not looked up on PATH unless it has no slash) with argv[0] set to
// it and `arguments` after it, in the current folder and environment. No descriptor but
// standard input, output and error reaches the child. Returns only after the child has
// either run the program or failed to, so a missing or unrunnable program is an error here,
// never a child that exits with 127 later.
Started Start(const std::string& program, const std::vector<std::string>& arguments,
              Group group = Group::Own);

// Waits for the child to end: its exit code, or -1 when a signal ended it.
int WaitForExit(pid_t pid);
// As WaitForExit, but gives up after `limit`: nothing when the child still runs.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit);

} // namespace velloran::process
