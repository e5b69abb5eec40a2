#pragma once

#include <string>
#include <string_view>

namespace velloran::process {

// The suite's programs find each other beside themselves, as an installation puts them. The
// build tree keeps each program in a folder of its own (<build>/programs/<folder>/<program>)
// and writes where they are into kBuildProgramList, above the programs' folders: a program
// started from the build tree finds the others there.
inline constexpr std::string_view kBuildProgramList = "share/velloran/programs.txt";

// The program `name` of the suite for a program in `folder` (with its trailing slash): the
// file beside it, else the one the build tree's list names; empty when neither is there.
// The list holds one "name=path" line a program.
std::string FindSuiteProgram(const std::string& folder, std::string_view name);

// The suite's launcher for a program in `folder`: FindSuiteProgram's, else the path beside the
// program where an installation puts it (for the message that it could not be started).
std::string SuiteLauncherPath(const std::string& folder);

} // namespace velloran::process
