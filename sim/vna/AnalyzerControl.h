#pragma once
// The operator at the analyzer's front panel, as a line of text on vna-sim's standard input:
//   analyzer calibrate
// stands for a full two-port calibration made at the front panel over the present sweep: the
// correction of exactly the analyzer's own raw error terms, collected and turned on, as a
// controller finds it in the analyzer's language (SENS:CORR:USER:STAT? answers 1; in the
// mnemonic language "CALI?;" answers "FULL 2-PORT"). A preset (*RST, SYST:PRES, PRES;)
// clears it, as it clears a calibration made at the panel. The answer is "OK", or
// "ERROR <reason>" for a line it does not know.
//   analyzer correction?
// answers "on" while a correction corrects the analyzer's data and "off" otherwise, as the
// operator reads it off the panel.

#include "sim/vna/Analyzer.h"
#include "sim/vna/Personality.h"

#include <string>
#include <string_view>

namespace velloran::sim {

// Carries out one control line on the analyzer that `personality` serves; the caller holds
// the analyzer's mutex.
std::string analyzerControl(Personality& personality, Analyzer& analyzer, std::string_view line);

} // namespace velloran::sim
