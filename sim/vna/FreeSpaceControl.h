#pragma once
// The operator at the free-space fixture, as lines of text: vna-sim reads them on its
// standard input, in-process tests pass them here. Lines (case-insensitive):
//   freespace load sample|plate|empty
//   freespace state?
// The answer is "OK", the standard ("plate"), or "ERROR <reason>" for a line it does not
// know or an analyzer without the fixture; nothing changes then.

#include "sim/vna/Analyzer.h"

#include <string>
#include <string_view>

namespace velloran::sim {

// Carries out one control line on the analyzer; the caller holds the analyzer's mutex.
std::string freeSpaceControl(Analyzer& analyzer, std::string_view line);

} // namespace velloran::sim
