// Moderun: permittivity and loss tangent of a sample in a split-cylinder resonator,
// from "ModerunInput.dat" to "ModerunOutput.dat" in the current folder.
#include "solvers/ModerunProgram.h"

#include <iostream>

int main() {
    return runModerun(std::cout, std::cerr);
}
