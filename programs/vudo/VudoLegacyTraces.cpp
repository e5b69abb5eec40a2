#include "programs/vudo/VudoLegacyTraces.h"

#include "app/channelcmd/ChannelTraces.h"
#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"

#include <cstdio>

namespace vudo {

namespace {

using channelcmd::kFormatEps1;
using channelcmd::kMaterialResults;

std::string SlotName(const std::string& label) {
    const auto first = label.find_first_not_of("< ");
    return first == std::string::npos ? "" : label.substr(first);
}

// A container of the channel at its frequencies, stamped as the file's results.
void Stamp(CDataContainer& c, const CPortPair& ports, std::int64_t time) {
    c.id.ports = ports;
    c.timeStamp = time;
}

// The arrays of the set whose length is the sweep's: kind 3 the twelve error terms (types 9
// to 20), kind 5 the measured and kind 6 the working S-parameters (types 21 to 24).
void StoreChannelArrays(const CLine& line, const CPortPair& ports, std::int64_t time) {
    const int n = line.GetChannelNumber();
    const int points = line.sweep.frequencyList.GetSize();
    auto store = [&](int type, int kind, const CData& values) {
        if (values.GetSize() != points || points == 0)
            return;
        CDataContainer* c = GetActiveMeasMgr()->GetContainer(type, CMeasDataId(n, kind));
        Stamp(*c, ports, time);
        CopyArrayToContainer(&values, &line.sweep.frequencyList, c);
    };
    // Types 9..20 pair the terms by port: directivity, reflection tracking and source match
    // of ports 1 and 2, then transmission tracking, load match and crosstalk of 21 and 12.
    static constexpr int kTermOfType[12] = {0, 9, 1, 10, 2, 11, 4, 7, 5, 8, 3, 6};
    for (int t = 0; t < 12; ++t)
        store(9 + t, 3, line.calibration.errorTerms[kTermOfType[t]]);
    const auto measured = line.measured.All();
    const auto working = line.working.All();
    for (int p = 0; p < 4; ++p)
        store(21 + p, 5, *measured[static_cast<std::size_t>(p)]);
    for (int p = 0; p < 4; ++p)
        store(21 + p, 6, *working[static_cast<std::size_t>(p)]);
}

void BuildDataTrace(CNewView& view, CTamrixDoc& doc, const CLine& line, const CPortPair& ports) {
    const int n = line.GetChannelNumber();
    const int chart = view.GetActivePlotIndex();
    const CMyTrace& data = doc.legacyTraces[0];
    CDataContainer* results = GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(n, 0));
    Stamp(*results, ports, doc.legacyMeasurementTime);
    CopyTraceResults(&data, &line.sweep.frequencyList, results);

    CNewActiveTraceCommand make(&doc.channels, &view, "Data", CMeasDataId(n, 0), kMaterialResults,
                                kFormatEps1);
    make.Execute();
    CPlotModel* plot = view.GetPlot(chart);
    if (plot == nullptr || plot->GetTraceCount() == 0)
        return;
    CNewTrace* trace = plot->GetTrace(plot->GetTraceCount() - 1);
    if (!data.label.empty())
        view.SetTraceName(chart, trace->GetId(), SlotName(data.label), nullptr);

    // Memory k holds slot k: every slot gets a memory in turn, and the empty ones are taken
    // out again, so the indexes match the slots.
    const auto source = static_cast<std::uint16_t>(trace->GetDataContainer()->registryId);
    CDataMemoryMgr& memories = *GetDataMemoryMgr();
    for (int k = 1; k <= 3; ++k) {
        CDataContainer* copy = GetDataContainerArray()->Create();
        copy->AddRef();
        copy->type = kMaterialResults;
        copy->id = CMeasDataId(n, 0);
        Stamp(*copy, ports, doc.legacyMeasurementTime);
        if (doc.legacyTraces[k].hasData)
            CopyTraceResults(&doc.legacyTraces[k], &line.sweep.frequencyList, copy);
        memories.AddMemory(source, copy);
        copy->Release();
    }
    for (int k = 1; k <= 3; ++k) {
        if (!doc.legacyTraces[k].hasData)
            memories.TakeMemory(source, k, nullptr);
    }
    for (int k = 1; k <= 3; ++k) {
        if (!doc.IsTraceSlotShown(k))
            continue;
        std::unique_ptr<CNewTrace> memory(CreateMemoryTrace(memories, source, k));
        if (!memory)
            continue;
        std::string name = SlotName(doc.legacyTraces[k].label);
        if (name.empty()) {
            char text[48];
            std::snprintf(text, sizeof text, "MEM%d(Tr%d)", k, trace->GetNumber());
            name = text;
        }
        memory->SetName(name);
        view.InsertTrace(chart, -1, memory, true);
    }
}

} // namespace

void ConvertLegacyTraces(CNewView& view, CTamrixDoc& doc) {
    view.ResetView();
    const int chart = view.GetActivePlotIndex();
    view.SetPlotTitle(chart, doc.chartTitle, nullptr);
    view.SetPlotSubtitle(chart, doc.chartSubtitle, nullptr);
    const CLine* line = doc.channels.GetActiveChannel();
    if (line == nullptr)
        return;
    int port1 = 1, port2 = 2;
    doc.GetActivePorts(port1, port2);
    const CPortPair ports(port1, port2);
    if (doc.IsTraceSlotFilled(0))
        BuildDataTrace(view, doc, *line, ports);
    StoreChannelArrays(*line, ports, doc.legacyMeasurementTime);
    channelcmd::RefreshChannelTraces(&view, line->GetChannelNumber());
}

} // namespace vudo
