#pragma once

#include "sim/vna/Analyzer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::sim {

// A command language of the simulated analyzer: a parser over the shared Analyzer. To add
// one (the mnemonic set, say), implement this class and hand it to the Server.
// Calls come with the analyzer's mutex held.
class Personality {
public:
    virtual ~Personality() = default;

    // One complete message from the controller: on a raw socket without its newline, over
    // HiSLIP the bytes up to END exactly (a trailing newline included, binary data intact).
    // Returns the response message, terminator included, or nothing when nothing is asked.
    virtual std::optional<std::string> handle(std::string_view message, Analyzer& analyzer) = 0;

    // The status byte as a serial poll or status query reads it.
    virtual std::uint8_t statusByte(const Analyzer& analyzer) const = 0;

    // Device clear: input and output queues are dropped; the state stays.
    virtual void deviceClear(Analyzer& analyzer) { (void)analyzer; }

    // The operator's full two-port calibration at the front panel over the present sweep
    // (the control line "analyzer calibrate"): the correction of exactly the analyzer's raw
    // error terms, turned on. A language that keeps calibrations of its own (cal sets,
    // coefficient arrays) records it there too, so that its queries report it.
    virtual void calibrateAtPanel(Analyzer& analyzer) { analyzer.setTrueCorrection(); }
};

} // namespace velloran::sim
