#pragma once

#include <string>

namespace velloran::process {

// The folder of the running program's executable with a trailing slash, as the suite's
// programs find each other; empty when it cannot be read.
std::string ProgramFolder();

} // namespace velloran::process
