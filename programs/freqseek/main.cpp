// Freqseek: resonant frequencies of a split-cylinder resonator holding a sample of known
// permittivity, from "FreqseekInput.dat" to "FreqseekOutput.dat" in the current folder.
#include "platform/process/Usage.h"
#include "solvers/FreqseekProgram.h"

#include <iostream>

int main(int argc, char** argv) {
    const char* const usage = "usage: freqseek\n  reads FreqseekInput.dat and writes "
                              "FreqseekOutput.dat in the current folder";
    if (argc > 1) {
        if (argc == 2)
            if (const auto answered =
                    velloran::process::AnswerHelpOrVersion(std::cout, "freqseek", argv[1], usage))
                return *answered;
        return velloran::process::RefuseArgument(std::cerr, "freqseek", argv[1], usage);
    }
    return runFreqseek(std::cout, std::cerr);
}
