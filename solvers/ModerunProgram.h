#pragma once

#include <iosfwd>

// The Moderun program: reads "ModerunInput.dat" in the current folder, writes the
// permittivity, its uncertainty, the loss tangent and its uncertainty to
// "ModerunOutput.dat" there (one F15.7 value a line). Returns the exit status: 0 on
// success, 1 with a message on errors and no output file written.
int runModerun(std::ostream& console, std::ostream& errors);
