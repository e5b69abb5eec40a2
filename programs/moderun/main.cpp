// Moderun: permittivity and loss tangent of a sample in a split-cylinder resonator,
// from "ModerunInput.dat" to "ModerunOutput.dat" in the current folder.
#include "platform/process/Usage.h"
#include "solvers/ModerunProgram.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1)
        return velloran::process::RefuseArgument(
            std::cerr, "moderun", argv[1],
            "usage: moderun\n  reads ModerunInput.dat and writes ModerunOutput.dat in the "
            "current folder");
    return runModerun(std::cout, std::cerr);
}
