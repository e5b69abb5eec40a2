#pragma once

#include <iosfwd>
#include <vector>

struct FreqseekInput;

// The lowest resonant frequencies (Hz) of the Freqseek model of a checked input: sample
// region of radius 1.1 a, air of 1.0005, 10 cavity-region terms; a first pass with 10
// sample-region terms, then the count chosen at the lowest resonance, a second pass.
std::vector<double> solveFreqseek(const FreqseekInput& input);

// The Freqseek program: reads "FreqseekInput.dat" in the current folder and writes the
// resonant frequencies in GHz to "FreqseekOutput.dat" there (one G15.6 value a line).
// Returns the exit status: 0 on success, 1 with a message on errors and no output
// file written.
int runFreqseek(std::ostream& console, std::ostream& errors);
