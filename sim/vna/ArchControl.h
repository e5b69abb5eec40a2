#pragma once
// The operator at the arch fixture, as lines of text: vna-sim reads them on its standard
// input, in-process tests pass them here. Lines (case-insensitive, blanks between words):
//   arch position te|tm
//   arch load empty|plate|sample
//   arch state?
// The answer is "OK", the state ("te sample"), or "ERROR <reason>" for a line it does not
// know or an analyzer without the arch; nothing changes then.

#include "sim/vna/Analyzer.h"

#include <string>
#include <string_view>

namespace velloran::sim {

// Carries out one control line on the analyzer; the caller holds the analyzer's mutex.
std::string archControl(Analyzer& analyzer, std::string_view line);

} // namespace velloran::sim
