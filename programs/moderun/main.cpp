// Moderun: permittivity and loss tangent of a sample in a split-cylinder resonator,
// from "ModerunInput.dat" to "ModerunOutput.dat" in the current folder.
#include "platform/process/Usage.h"
#include "solvers/ModerunProgram.h"

#include <iostream>

int main(int argc, char** argv) {
    const char* const usage = "usage: moderun\n  reads ModerunInput.dat and writes "
                              "ModerunOutput.dat in the current folder";
    if (argc > 1) {
        if (argc == 2)
            if (const auto answered =
                    velloran::process::AnswerHelpOrVersion(std::cout, "moderun", argv[1], usage))
                return *answered;
        return velloran::process::RefuseArgument(std::cerr, "moderun", argv[1], usage);
    }
    return runModerun(std::cout, std::cerr);
}
