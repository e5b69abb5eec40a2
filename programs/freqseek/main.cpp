// Freqseek: resonant frequencies of a split-cylinder resonator holding a sample of known
// permittivity, from "FreqseekInput.dat" to "FreqseekOutput.dat" in the current folder.
#include "platform/process/Usage.h"
#include "solvers/FreqseekProgram.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1)
        return velloran::process::RefuseArgument(
            std::cerr, "freqseek", argv[1],
            "usage: freqseek\n  reads FreqseekInput.dat and writes FreqseekOutput.dat in the "
            "current folder");
    return runFreqseek(std::cout, std::cerr);
}
