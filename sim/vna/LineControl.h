#pragma once
// The operator at the transmission-line holder, as lines of text: vna-sim reads them on its
// standard input, in-process tests pass them here. Lines (case-insensitive, blanks between
// words):
//   line load sample|backing|stack|stack-dielectric|second|empty
//   line end match|short
//   line distance M
//   line state?
// The answer is "OK", the state ("sample short 0.01": load, end, distance in m), or
// "ERROR <reason>" for a line it does not know, a load that does not fit or an analyzer
// without the holder; nothing changes then.

#include "sim/vna/Analyzer.h"

#include <string>
#include <string_view>

namespace velloran::sim {

// Carries out one control line on the analyzer; the caller holds the analyzer's mutex.
std::string lineControl(Analyzer& analyzer, std::string_view line);

} // namespace velloran::sim
