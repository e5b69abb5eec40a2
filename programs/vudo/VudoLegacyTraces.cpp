#include "programs/vudo/VudoLegacyTraces.h"

#include "app/channelcmd/ChannelTraces.h"
#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/LegacyCharts.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

namespace vudo {

namespace {

// The arrays of the set whose length is the sweep's: kind 3 the twelve error terms (types 9
// to 20), kind 5 the measured and kind 6 the working S-parameters (types 21 to 24).
void StoreChannelArrays(const CLine& line, const CPortPair& ports, std::int64_t time) {
    const int n = line.GetChannelNumber();
    const int points = line.sweep.frequencyList.GetSize();
    auto store = [&](int type, int kind, const CData& values) {
        if (values.GetSize() != points || points == 0)
            return;
        CDataContainer* c = GetActiveMeasMgr()->GetContainer(type, CMeasDataId(n, kind));
        c->id.ports = ports;
        c->timeStamp = time;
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

} // namespace

void ConvertLegacyTraces(CNewView& view, CTamrixDoc& doc) {
    const CLine* line = doc.channels.GetActiveChannel();
    int port1 = 1, port2 = 2;
    if (line != nullptr)
        doc.GetActivePorts(port1, port2);
    const CPortPair ports(port1, port2);
    LegacyChartSource source;
    for (std::size_t k = 0; k < 4; ++k)
        source.resultSlots[k] = &doc.legacyTraces[k];
    source.title = doc.chartTitle;
    source.subtitle = doc.chartSubtitle;
    source.channel = line != nullptr ? line->GetChannelNumber() : -1;
    source.ports = ports;
    source.timeStamp = doc.legacyMeasurementTime;
    source.channels = &doc.channels;
    source.copyResults = [line](const CMyTrace& slot, CDataContainer& c) {
        CopyTraceResults(&slot, &line->sweep.frequencyList, &c);
    };
    ::ConvertLegacyTraces(view.GetDocument(), source);
    if (line == nullptr)
        return;
    StoreChannelArrays(*line, ports, doc.legacyMeasurementTime);
    channelcmd::RefreshChannelTraces(&view, line->GetChannelNumber());
}

} // namespace vudo
