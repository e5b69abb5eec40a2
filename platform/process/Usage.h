#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace velloran::process {

// The shell's status for a program called the wrong way.
inline constexpr int kUsageStatus = 2;

// Says which argument the program does not take and how it is called, on `err`; returns
// kUsageStatus for the program to end with.
int RefuseArgument(std::ostream& err, std::string_view program, std::string_view argument,
                   std::string_view usage);

// "--help" (the usage) and "--version" (the program's name and the suite's version), the two
// questions a desktop user asks every program: answered on `out`, which is standard output,
// with status 0. Nothing for any other argument.
std::optional<int> AnswerHelpOrVersion(std::ostream& out, std::string_view program,
                                       std::string_view argument, std::string_view usage);

// The same two answers read straight from the command line, before a window program starts
// its window system (which aborts without a display): `argv[1]` when it is the only argument.
// The program's name is the file name of `argv[0]`; `usage` gets it for its "%s".
std::optional<int> AnswerHelpOrVersionEarly(std::ostream& out, int argc, const char* const* argv,
                                            std::string_view usage);

// The suite's version, "0.1.0".
std::string_view SuiteVersion();

} // namespace velloran::process
