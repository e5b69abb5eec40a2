// The traces that the data managers make. They live with the chart traces so that the data
// model below never depends on the chart.
#include "chart/trace/NewTrace.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"

namespace {
CNewTrace* MakeTrace(const char* name, int type, CDataContainer* container) {
    auto* trace = new CNewTrace();
    trace->SetName(name);
    trace->SetDataKind(GetDataTypeFamily(container->type));
    trace->SetType(type);
    trace->SetDataContainer(container);
    trace->SetDefaultPlotFormat();
    return trace;
}
} // namespace

CNewTrace* CActiveMeasMgr::CreateTrace(int type, const CMeasDataId& id) {
    if (!HasData(type, id))
        return nullptr;
    return MakeTrace("Default", CNewTrace::kTypeData, GetContainer(type, id));
}

CNewTrace* CDataMemoryMgr::CreateTrace(std::uint16_t source, int index) const {
    if (index < 1)
        return nullptr;
    CDataContainer* memory = GetMemory(source, index);
    if (memory == nullptr)
        return nullptr;
    return MakeTrace("MEM", CNewTrace::kTypeMemory, memory);
}
