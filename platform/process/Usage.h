#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A window program's own arguments, argv[1] on, read before it starts its window system so
// that one it does not take is refused even where no display can be reached: the options
// that the Qt toolkit takes itself (its documented ones, "-platform offscreen", "-style=fusion",
// "-reverse", with one or two leading dashes) are left out, for the toolkit to take from argv.
std::vector<std::string> OwnArguments(int argc, const char* const* argv);

// The file name of argv[0], the program's name in its messages.
std::string ProgramName(const char* argv0);

// An argument without the blanks around it.
std::string TrimmedArgument(std::string_view argument);

// The name of a switch, "-Embedding" or "/embedding", in lower case; empty for an argument that
// is no switch.
std::string SwitchName(std::string_view trimmed);

// The suite's version, "0.1.0".
std::string_view SuiteVersion();

} // namespace velloran::process
