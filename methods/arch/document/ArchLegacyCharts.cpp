/*
 * Rebuilds the charts of an old setup file from its four result slots. Slot 0 becomes the "Data"
 * trace on the active channel's result set, and slots 1 to 3 become memories of that set's
 * container. The data trace has to come first, since its container's id is the source under which
 * the memories are filed and its number goes into their default names. The titles are set even
 * when there is no result to draw.
 */
#include "methods/arch/document/ArchLegacyCharts.h"

#include "chart/document/ChartDocument.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"

#include <cstdio>
#include <memory>

namespace velloran::arch {

namespace {

// A slot's label without its "< " lead ("< Data" -> "Data").
std::string SlotName(const std::string& label) {
    // Strips any leading run of "<" and spaces. A label made of nothing else gives an empty name,
    // which the callers replace with a default.
    const auto first = label.find_first_not_of("< ");
    return first == std::string::npos ? "" : label.substr(first);
}

} // namespace

void ConvertLegacyCharts(CArchDoc& doc, CChartDocument& charts) {
    const int chart = charts.GetActivePlotIndex();
    charts.SetPlotTitle(chart, doc.settings.chartTitle, nullptr);
    charts.SetPlotSubtitle(chart, doc.settings.chartSubtitle, nullptr);
    const CArch* arch = doc.channels.GetActiveChannel();
    if (arch == nullptr || !doc.legacyTraces[0].hasData) {
        return;
    }
    const int n = arch->GetChannelNumber();
    std::unique_ptr<CNewTrace> data(
        CreateTrace(*GetActiveMeasMgr(), kResultType, CMeasDataId(n, 0)));
    if (!data) {
        return;
    }
    const std::string name = SlotName(doc.legacyTraces[0].label);
    data->SetName(name.empty() ? "Data" : name);
    data->SetPlotFormat(1);
    data->SetShown(true);
    // The chart takes the trace over in InsertTrace, so data must not be used after it. This plain
    // pointer still reaches the trace for its container and number.
    const CNewTrace* shown = data.get();
    charts.InsertTrace(chart, -1, data, true);

    // Memory k holds slot k: every slot gets a memory in turn and the empty ones are taken out
    // again, so that the indexes match the slots.
    const auto source = static_cast<std::uint16_t>(shown->GetDataContainer()->registryId);
    CDataMemoryMgr& memories = *GetDataMemoryMgr();
    for (int k = 1; k <= 3; ++k) {
        CDataContainer* copy = GetDataContainerArray()->Create();
        // This reference keeps the container alive while it is filled; it is released once
        // AddMemory has been given the container.
        copy->AddRef();
        copy->type = kResultType;
        copy->id = CMeasDataId(n, 0);
        copy->id.ports = CPortPair(arch->m_port1, arch->m_port2);
        copy->timeStamp = doc.settings.legacyMeasurementTime;
        if (doc.legacyTraces[k].hasData) {
            CopyRecordResults(*arch, doc.legacyTraces[k], *copy);
        }
        memories.AddMemory(source, copy);
        copy->Release();
    }
    // Counting down means that taking a memory out cannot disturb an index still to be visited.
    for (int k = 3; k >= 1; --k) {
        if (!doc.legacyTraces[k].hasData) {
            memories.TakeMemory(source, k, nullptr);
        }
    }
    for (int k = 1; k <= 3; ++k) {
        const CMyTrace& slot = doc.legacyTraces[k];
        // A slot with data that was not shown keeps its memory but gets no trace.
        if (!slot.hasData || !slot.shown) {
            continue;
        }
        std::unique_ptr<CNewTrace> memory(CreateMemoryTrace(memories, source, k));
        if (!memory) {
            continue;
        }
        std::string label = SlotName(slot.label);
        if (label.empty()) {
            char text[48];
            // Slot 2 beside data trace number 1 is named "MEM2(Tr1)".
            std::snprintf(text, sizeof text, "MEM%d(Tr%d)", k, shown->GetNumber());
            label = text;
        }
        memory->SetName(label);
        memory->SetPlotFormat(1);
        charts.InsertTrace(chart, -1, memory, true);
    }
}

} // namespace velloran::arch
