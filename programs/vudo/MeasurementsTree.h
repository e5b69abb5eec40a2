#pragma once
// The transmission-line application's fill of the "Measurements" tree: every data set a
// channel can have (results, error terms, two-port, one-port and stack measurements), each
// leaf available when the current-measurement registry holds its data for the channel's
// present ports.

#include "app/frame/MeasurementsTree.h"

#include <vector>

class CActiveMeasMgr;

namespace vudo::tree {

// The channel's tree for its ports p1 and p2 (availability updated). Leaves (type 8 results,
// 9-20 error terms, 21-24 S11 S21 S12 S22) are available when the registry holds data of their
// type and identifier (channel, kind) measured with the ports (p1, p2); "e" and "u" whenever
// the registry reports results for kind 0.
std::vector<frame::tree::Node> BuildTree(int channel, int p1, int p2,
                                         const CActiveMeasMgr& registry);

} // namespace vudo::tree
