#pragma once
// The operator changing the sample of the bare slab, the line holder or the free-space
// fixture, as lines of text: vna-sim reads them on its standard input, in-process tests pass
// them here. Lines (case-insensitive, blanks between words):
//   sample epsilon RE,IM                  sample mu RE,IM
//   sample epsilon debye ES,EINF,TAU      sample mu debye US,UINF,TAU
//   sample epsilon lorentz ES,EINF,F0,WIDTH   sample mu lorentz US,UINF,F0,WIDTH
// The forms are those of Dispersion.h. The answer is "OK", or "ERROR <reason>" for a line it
// does not know, a value it cannot use or a fixture whose sample is not a slab (probe, arch,
// resonators); nothing changes then.

#include "sim/vna/Analyzer.h"

#include <string>
#include <string_view>

namespace velloran::sim {

// Carries out one control line on the analyzer; the caller holds the analyzer's mutex.
std::string sampleControl(Analyzer& analyzer, std::string_view line);

} // namespace velloran::sim
