/*
 * Builds traces on the data managers' containers: the container is looked up first, so a failed
 * lookup returns null before a trace is allocated.
 */
#include "chart/trace/ContainerTraces.h"

#include "chart/trace/NewTrace.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"

namespace {
CNewTrace* MakeTrace(const char* name, int type, CDataContainer* container) {
    auto* trace = new CNewTrace();
    trace->SetName(name);
    // Kind and type go in before the calls that recompute the values: SetDefaultPlotFormat picks
    // format 9 or 1 from the kind, and the container is read only for a data or memory type.
    trace->SetDataKind(GetDataTypeFamily(container->type));
    trace->SetType(type);
    trace->SetDataContainer(container);
    trace->SetDefaultPlotFormat();
    return trace;
}
} // namespace

CNewTrace* CreateTrace(CActiveMeasMgr& current, int type, const CMeasDataId& id) {
    if (!current.HasData(type, id))
        return nullptr;
    return MakeTrace("Default", CNewTrace::kTypeData, current.GetContainer(type, id));
}

CNewTrace* CreateMemoryTrace(const CDataMemoryMgr& memories, std::uint16_t source, int index) {
    if (index < 1)
        return nullptr;
    CDataContainer* memory = memories.GetMemory(source, index);
    if (memory == nullptr)
        return nullptr;
    return MakeTrace("MEM", CNewTrace::kTypeMemory, memory);
}
