/*
 * Rebuilds one chart from four result slots. The arguments are checked first, then the view is
 * reset and titled; with a channel and data in slot 0, the channel's results container is filled
 * and a data trace is made of it. That container's registry id then keys the memories made from
 * slots 1 to 3, so the data trace must exist before them.
 */
#include "chart/viewcmd/LegacyCharts.h"

#include "chart/document/ChartDocument.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kMaterialResults = 8;
constexpr int kFormatEps1 = 1;

// A slot's label without its "< " lead ("< Data" -> "Data").
std::string SlotName(const std::string& label) {
    // Strips any leading run of '<' and blanks, not just one exact lead: "<< Data" also gives
    // "Data". A label of nothing else gives an empty string, which the callers replace or ignore.
    const auto first = label.find_first_not_of("< ");
    return first == std::string::npos ? "" : label.substr(first);
}

void Stamp(CDataContainer& c, const LegacyChartSource& s) {
    c.id.ports = s.ports;
    c.timeStamp = s.timeStamp;
}

void BuildDataTrace(CChartDocument& charts, const LegacyChartSource& s) {
    const int n = s.channel;
    const int chart = charts.GetActivePlotIndex();
    const CMyTrace& data = *s.resultSlots[0];
    // The container is filled before the trace command runs, so the command finds its frequencies
    // and does not initialise it over the results.
    CDataContainer* results = GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(n, 0));
    Stamp(*results, s);
    s.copyResults(data, *results);

    CNewActiveTraceCommand make(s.channels, &charts, "Data", CMeasDataId(n, 0), kMaterialResults,
                                kFormatEps1);
    // The command is a local used just to build the trace; the chart owns the trace once it is
    // inserted, so it outlives the command.
    make.Execute();
    CPlotModel* plot = charts.GetPlot(chart);
    if (plot == nullptr || plot->GetTraceCount() == 0)
        return;
    // The new trace was inserted at position -1, the end of the list, so it is the last one.
    CNewTrace* trace = plot->GetTrace(plot->GetTraceCount() - 1);
    // A label of nothing but the lead keeps the trace's own name.
    const std::string name = SlotName(data.label);
    if (!name.empty())
        charts.SetTraceName(chart, trace->GetId(), name, nullptr);

    // Memory k holds slot k: every slot gets a memory in turn, and the empty ones are taken
    // out again, so the indexes match the slots.
    const auto source = static_cast<std::uint16_t>(trace->GetDataContainer()->registryId);
    CDataMemoryMgr& memories = *GetDataMemoryMgr();
    for (int k = 1; k <= 3; ++k) {
        CDataContainer* copy = GetDataContainerArray()->Create();
        // This reference keeps the container alive while it is filled and handed to the store; the
        // Release below balances it.
        copy->AddRef();
        copy->type = kMaterialResults;
        copy->id = CMeasDataId(n, 0);
        Stamp(*copy, s);
        if (s.resultSlots[static_cast<std::size_t>(k)]->hasData)
            s.copyResults(*s.resultSlots[static_cast<std::size_t>(k)], *copy);
        memories.AddMemory(source, copy);
        copy->Release();
    }
    // A separate pass, so that no index is freed while memories are still being added. With slot 2
    // empty, memories 1, 2 and 3 are added and 2 is taken out, leaving slot 3 at index 3.
    for (int k = 1; k <= 3; ++k) {
        if (!s.resultSlots[static_cast<std::size_t>(k)]->hasData)
            memories.TakeMemory(source, k, nullptr);
    }
    for (int k = 1; k <= 3; ++k) {
        const CMyTrace& slot = *s.resultSlots[static_cast<std::size_t>(k)];
        // hasData decided whether the memory exists; IsFilled decides whether it gets a trace.
        if (!slot.IsFilled())
            continue;
        std::unique_ptr<CNewTrace> memory(CreateMemoryTrace(memories, source, k));
        if (!memory)
            continue;
        std::string label = SlotName(slot.label);
        if (label.empty()) {
            char text[48];
            // For example "MEM2(Tr1)" for slot 2 when the data trace has number 1.
            std::snprintf(text, sizeof text, "MEM%d(Tr%d)", k, trace->GetNumber());
            label = text;
        }
        memory->SetName(label);
        charts.InsertTrace(chart, -1, memory, true);
    }
}

} // namespace

void ConvertLegacyTraces(CChartDocument& charts, const LegacyChartSource& source) {
    // All checks come before ResetView, so a bad source throws while the existing charts are still
    // untouched.
    for (const CMyTrace* slot : source.resultSlots)
        if (slot == nullptr)
            throw std::invalid_argument("a result slot is missing");
    if (!source.copyResults)
        throw std::invalid_argument("no copy of a slot's results");
    charts.ResetView();
    const int chart = charts.GetActivePlotIndex();
    charts.SetPlotTitle(chart, source.title, nullptr);
    charts.SetPlotSubtitle(chart, source.subtitle, nullptr);
    // Here the chart keeps its titles but gets no traces, even if a memory slot holds data.
    if (source.channel < 1 || !source.resultSlots[0]->hasData)
        return;
    BuildDataTrace(charts, source);
}
