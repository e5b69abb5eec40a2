#pragma once

#include <iosfwd>

// The Moderun program: reads "ModerunInput.dat" in the current folder, writes the
// permittivity, its uncertainty, the loss tangent and its uncertainty to
// "ModerunOutput.dat" there (one F15.7 value a line). Returns the exit status: 0 on
// success; 1 with a message, and no output file written, when the input cannot be read
// or the model gives no result it can stand behind (a search that does not converge, a
// negative loss tangent, a value too large for its output field).
int runModerun(std::ostream& console, std::ostream& errors);
