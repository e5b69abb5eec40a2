#pragma once
// Which data set of the data managers holds which array of a probe channel: data type and
// kind of its measurement identifier, the "Measurements" tree's label and the trace's name.
// The results (type 8, kind 0, "ε", "Data") are the framework's and not listed.

#include "methods/probe/channel/Probe.h"

#include <vector>

namespace vovur {

struct ProbeArray {
    int type;
    int kind;
    const char* treeLabel;
    const char* traceName;
    CData CProbe::*array;
};

// In the order of the tree.
const std::vector<ProbeArray>& ProbeArrays();

} // namespace vovur
