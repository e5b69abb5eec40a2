#pragma once

#include <iosfwd>
#include <string_view>

namespace velloran::process {

// The shell's status for a program called the wrong way.
inline constexpr int kUsageStatus = 2;

// Says which argument the program does not take and how it is called, on `err`; returns
// kUsageStatus for the program to end with.
int RefuseArgument(std::ostream& err, std::string_view program, std::string_view argument,
                   std::string_view usage);

} // namespace velloran::process
