#pragma once

#include "sim/vna/ArchFixture.h"
#include "sim/vna/Dispersion.h"
#include "sim/vna/ErrorTerms.h"
#include "sim/vna/Fixture.h"
#include "sim/vna/LineFixture.h"
#include "sim/vna/ProbeFixture.h"
#include "sim/vna/Resonator.h"
#include "sim/vna/Slab.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace velloran::sim {

// A stored instrument state the analyzer lists in its file catalogue; recalling it restores
// the sweep and, with `userCorrection`, a correction made of the true raw error terms.
struct StateFile {
    std::string name; // e.g. "cal1.sta"
    bool userCorrection = true;
};

// Everything that makes one simulated analyzer: identity, ranges, the sample in the fixture
// and the analyzer's own raw error terms.
struct AnalyzerConfig {
    std::string identification = "Trekla,T4428W,SIM0001,1.0";
    std::string options = "122";
    int ports = 2;
    double minFrequency = 30e3, maxFrequency = 6e9; // Hz
    // Hz; above 0 the analyzer's highest frequency whatever the fixture (SampleOptions.h)
    double headMaxFrequency = 0.0;
    int minPoints = 2, maxPoints = 1601;
    double minIfBandwidth = 10, maxIfBandwidth = 100e3; // Hz
    double minPower = -45, maxPower = 3;                // dBm
    double maxLeveledPower = 0; // dBm; sweeping above it queues "Source Unlevel"
    std::chrono::nanoseconds sweepTimePerPoint{std::chrono::microseconds(50)}; // virtual
    // The input buffer: the longest message taken, in bytes. The longest a controller sends
    // is an array of 32001 points as text, two "%.11e" numbers a point (about 1.3 MB); the
    // buffer holds three times that.
    std::size_t maxMessageBytes = std::size_t(4) << 20;
    Slab slab;
    // When not constant, the forms the slab's epsilon and mu follow over frequency (the bare
    // slab's, the line holder's and the free-space fixture's sample).
    SampleDispersion dispersion;
    Fixture fixture; // when fitted, between the analyzer's ports and the slab
    // When fitted, the transmission-line holder replaces the bare slab; the slab is its sample.
    LineFixture line;
    // When it is a cavity or a split post, it replaces the slab and the fixture; the slab's
    // epsilon is its sample.
    Resonator resonator;
    // When fitted, the arch replaces the slab and the fixture; the slab is its sample.
    ArchFixture arch;
    // When fitted, the coaxial probe replaces all of these: a one-port (ProbeFixture.h).
    ProbeFixture probe;
    ErrorModel raw;
    std::vector<StateFile> stateFiles;
};

} // namespace velloran::sim
