// Freqseek: resonant frequencies of a split-cylinder resonator holding a sample of known
// permittivity, from "FreqseekInput.dat" to "FreqseekOutput.dat" in the current folder.
#include "solvers/FreqseekProgram.h"

#include <iostream>

int main() {
    return runFreqseek(std::cout, std::cerr);
}
