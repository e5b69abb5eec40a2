#pragma once
// Why an analyzer did not open, in the operator's words: the module only answers "failed",
// so after a failed open the address is looked at once more, briefly, from outside the module.

#include <chrono>
#include <string>

namespace velloran::document {

// How long the module waits for an analyzer to open (the VISA open time-out), in the words
// the cause uses.
inline constexpr std::chrono::milliseconds kModuleOpenTimeout{30000};
// How long the second look waits for a connection.
inline constexpr std::chrono::milliseconds kProbeTimeout{3000};

// The cause of a failed open of `address` (a VISA resource text). `reply` is the
// identification the module read, empty when none came. Blocks at most `probeTimeout`;
// run it off the UI thread.
std::string DiagnoseOpenFailure(const std::string& address, const std::string& reply,
                                std::chrono::milliseconds probeTimeout = kProbeTimeout);

// The warning after a failed connection: the established sentence, then the address and
// the cause on lines of their own.
std::string OpenFailureMessage(const std::string& address, const std::string& cause);

// The warning when the connection to an analyzer was lost during `activity`.
std::string LostAnalyzerMessage(const std::string& address, const std::string& activity);

} // namespace velloran::document
