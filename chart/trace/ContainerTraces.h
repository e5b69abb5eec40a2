#pragma once
// The traces that show the data managers' containers. They live with the chart traces so that
// the data model below never depends on the chart.

#include "model/data/MeasDataId.h"

#include <cstdint>

class CActiveMeasMgr;
class CDataMemoryMgr;
class CNewTrace;

// A new trace named "Default" (data trace, kind of the type's family, default plot format of
// that family) bound to current's container of the type and identifier; null when current
// has no data for them. The caller owns it.
CNewTrace* CreateTrace(CActiveMeasMgr& current, int type, const CMeasDataId& id);
// A new memory trace named "MEM" (kind of the stored container's type family, default plot
// format of that family) bound to the memory; null for index 0, a bad index or a free slot.
// The caller owns it.
CNewTrace* CreateMemoryTrace(const CDataMemoryMgr& memories, std::uint16_t source, int index);
