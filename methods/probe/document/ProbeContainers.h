#pragma once
// Which data set of the data managers holds which array of a probe channel: data type and
// kind of its measurement identifier, the "Measurements" tree's label and the trace's name.
// The results (type 8, kind 0, "ε", "Data") are the framework's and not listed.

#include "chart/results/MyTrace.h"
#include "methods/probe/channel/Probe.h"

#include <vector>

class CDataContainer;

namespace vovur {

// The kind of the sample reflection's set (type 21): it goes with the results.
inline constexpr int kSampleKind = 20;

struct ProbeArray {
    int type;
    int kind;
    const char* treeLabel;
    const char* traceName;
    CData CProbe::*array;
};

// In the order of the tree.
const std::vector<ProbeArray>& ProbeArrays();

// A result slot's permittivity into a type-8 container in place of what it held: key 2 at the
// frequencies, as many points as both hold, a NaN part as -1000000; the container is valid.
void CopySlotResults(const CMyTrace& slot, const CFreqList& frequencies, CDataContainer& container);

} // namespace vovur
